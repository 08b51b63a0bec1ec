/*
 * Runs an overlay menu whose operations load the saved settings or system record, change it, write
 * it back and then update the pictures, sliders, marks and sound to match. Start hooks the sliders
 * before filling the controls from the record, and OnDestroy unhooks them. MenuButton turns an
 * action string from the scene into a call on the controller. Operations that depend on where the
 * menu is shown ask IsHomeScene first and go either to the home scene's objects or to the
 * StageManager. The free-coin path runs from the button through the select dialog to a rewarded
 * video, and GetFreeCoin then books the payout and may offer the next video.
 */
#include "ui/menu_controller.h"

#include "platform/fields.h"
#include <array>
#include <optional>
#include <string_view>

#include "coins/coin_rules.h"
#include "constants/app_property.h"
#include "home/home_scene_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"
#include "toolkit/mot_utility.h"
#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(MenuController)
KESTROVA_COMPONENT_FIELDS(MenuButton)
namespace {

constexpr const char* kClickSound = "button_switch12";

void PlaySE(const char* name) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(name);
}

// Picture 1 is on and picture 0 is off. An image the scene leaves unset is skipped, so a scene may
// bind just some of the switches.
void ShowSwitch(const platform::ComponentRef<SwitchImage>& image, bool on) {
  if (SwitchImage* s = image.Get()) s->ChangeImage(on ? 1 : 0);
}

// Enables or disables a mark only when its state changes.
void SetMark(const platform::ComponentRef<platform::Image>& mark, bool shown) {
  if (platform::Image* image = mark.Get(); image && image->IsEnabled() != shown) image->SetEnabled(shown);
}

// Gives null both when the reference is unset and when its object has no such component, so
// callers need a single test.
template <class Hook>
Hook* HookOn(const platform::ObjectRef& ref) {
  platform::GameObject* object = ref.Get();
  return object ? object->GetComponent<Hook>() : nullptr;
}

}  // namespace

// Defined here, where the headers of the two dialog controllers are included; the class's own
// header has just forward declarations of them.
MenuController::MenuController() = default;
MenuController::~MenuController() = default;

void MenuController::Start() {
  ListenToSliders();
  InitProcess();
  LoadProcess();
}

void MenuController::OnDestroy() { UnlistenSliders(); }

// Unlistening first keeps a repeated call from leaving two listeners on one slider. The lambdas
// hold a plain `this`, so they must be removed before the controller goes away, which OnDestroy
// does.
void MenuController::ListenToSliders() {
  UnlistenSliders();
  if (platform::Slider* bgm = _bgmSlider.Get()) {
    _listenedBgm = platform::Weak<platform::Slider>(bgm);
    _bgmListener = bgm->onValueChanged.AddListener([this](float) { OnChangedValueForBgmSlider(); });
  }
  if (platform::Slider* se = _seSlider.Get()) {
    _listenedSe = platform::Weak<platform::Slider>(se);
    _seListener = se->onValueChanged.AddListener([this](float) { OnChangedValueForSeSlider(); });
  }
}

// Works on the sliders remembered when listening began, not on the scene references, because a
// listener id belongs to the slider that issued it. The weak handles cover a slider destroyed
// earlier, and clearing them makes a second call do nothing.
void MenuController::UnlistenSliders() {
  if (platform::Slider* bgm = _listenedBgm.Get()) bgm->onValueChanged.RemoveListener(_bgmListener);
  if (platform::Slider* se = _listenedSe.Get()) se->onValueChanged.RemoveListener(_seListener);
  _listenedBgm = {};
  _listenedSe = {};
}

bool MenuController::IsHomeScene() const { return GetEngine().ActiveSceneName() == AppProperty::SN::SN_SCENE_HOME; }

void MenuController::InitProcess() {
  // The label is replaced only for English with a readable record; otherwise the text set in the
  // scene stays.
  if (LoadConfigLanguage(GetEngine().Saves()) == LanguageValue::EN && LoadConfig(GetEngine().Saves())) {
    if (platform::Text* label = _officialText.Get()) label->text = "Official SNS";
  }
  if (platform::RectTransform* scroller = _scrollerRectTransform.Get()) {
    // Changes only the vertical part of the offset and keeps the horizontal one as the scene laid
    // it out.
    scroller->SetOffsetMax({scroller->OffsetMax().x, 0.0f});
  }
}

void MenuController::LoadProcess() {
  const std::optional<SaveConfig> config = LoadConfig(GetEngine().Saves());
  if (!config) return;
  ShowSwitch(_bgmSwitchImage, config->configBgm);
  ShowSwitch(_bgmFillSwitchImage, config->configBgm);
  ShowSwitch(_seSwitchImage, config->configSe);
  ShowSwitch(_seFillSwitchImage, config->configSe);
  // Set through the change path: equal to the record, so nothing is written.
  if (platform::Slider* bgm = _bgmSlider.Get()) {
    bgm->SetValue(config->configBgmVolume);
    bgm->SetInteractable(config->configBgm);
  }
  if (platform::Slider* se = _seSlider.Get()) {
    se->SetValue(config->configSeVolume);
    se->SetInteractable(config->configSe);
  }
  ShowSwitch(_selectLanguageSwitchImage, config->configLanguage == LanguageValue::JP);
}

// ---- sound ----

void MenuController::ButtonClickForBgm() {
  platform::SaveStore& store = GetEngine().Saves();
  std::optional<SaveConfig> config = LoadConfig(store);
  if (!config) return;
  if (config->configBgm) {
    config->configBgm = false;
    ShowSwitch(_bgmSwitchImage, false);
    ShowSwitch(_bgmFillSwitchImage, false);
    if (SoundManager* sound = SoundManager::Instance) sound->StopBGM();
  } else {
    config->configBgm = true;
    ShowSwitch(_bgmSwitchImage, true);
    ShowSwitch(_bgmFillSwitchImage, true);
    PlaySE(kClickSound);
    if (SoundManager* sound = SoundManager::Instance) sound->ResumeBGM(true);
  }
  SaveConfigRecord(store, *config);
  // Has to follow the save: RefreshBgmSlider loads the record again and would otherwise bring back
  // the old state.
  RefreshBgmSlider();
}

void MenuController::ButtonClickForSe() {
  platform::SaveStore& store = GetEngine().Saves();
  std::optional<SaveConfig> config = LoadConfig(store);
  if (!config) return;
  // Unlike the music switch, both directions share the picture update; only the sound calls
  // differ, with StopSE before the save and the click after it.
  config->configSe = !config->configSe;
  ShowSwitch(_seSwitchImage, config->configSe);
  ShowSwitch(_seFillSwitchImage, config->configSe);
  if (!config->configSe) {
    if (SoundManager* sound = SoundManager::Instance) sound->StopSE();
  }
  SaveConfigRecord(store, *config);
  // Played after the save: the effect confirms that effects are on again.
  if (config->configSe) PlaySE(kClickSound);
  RefreshSeSlider();
}

void MenuController::RefreshBgmSlider() {
  const std::optional<SaveConfig> config = LoadConfig(GetEngine().Saves());
  if (!config) return;
  platform::Slider* slider = _bgmSlider.Get();
  if (slider) slider->SetInteractable(config->configBgm);
  // The fill picture follows the slider's own flag when there is a slider and falls back to the
  // saved switch when there is none.
  ShowSwitch(_bgmFillSwitchImage, slider ? slider->interactable : config->configBgm);
}

void MenuController::RefreshSeSlider() {
  const std::optional<SaveConfig> config = LoadConfig(GetEngine().Saves());
  if (!config) return;
  platform::Slider* slider = _seSlider.Get();
  if (slider) slider->SetInteractable(config->configSe);
  ShowSwitch(_seFillSwitchImage, slider ? slider->interactable : config->configSe);
}

// Receives user drags as well as the value LoadProcess sets, and reads the slider itself because
// the listener drops the value it is passed.
void MenuController::OnChangedValueForBgmSlider() {
  platform::log::Trace("MenuController", "OnChangedValueForBgmSlider");
  platform::SaveStore& store = GetEngine().Saves();
  std::optional<SaveConfig> config = LoadConfig(store);
  const platform::Slider* slider = _bgmSlider.Get();
  if (!config || !slider) return;
  const float value = slider->Value();
  // The exact comparison is what keeps LoadProcess from writing. With 0.5 saved, setting 0.5
  // returns here; moving to 0.6 saves 0.6 and passes it to the sound manager.
  if (value == config->configBgmVolume) return;
  config->configBgmVolume = value;
  SaveConfigRecord(store, *config);
  if (SoundManager* sound = SoundManager::Instance) sound->ChangeBGMVolume(value);
}

void MenuController::OnChangedValueForSeSlider() {
  platform::log::Trace("MenuController", "OnChangedValueForSeSlider");
  platform::SaveStore& store = GetEngine().Saves();
  std::optional<SaveConfig> config = LoadConfig(store);
  const platform::Slider* slider = _seSlider.Get();
  if (!config || !slider) return;
  const float value = slider->Value();
  // Same guard as for the music volume: a value equal to the saved one neither writes the record
  // nor reaches the sound manager.
  if (value == config->configSeVolume) return;
  config->configSeVolume = value;
  SaveConfigRecord(store, *config);
  if (SoundManager* sound = SoundManager::Instance) sound->ChangeSEVolume(value);
}

void MenuController::OnPointerDownForBgmSlider() { platform::log::Trace("MenuController", "OnPointerDownForBgmSlider"); }

void MenuController::OnPointerDownForSeSlider() { platform::log::Trace("MenuController", "OnPointerDownForSeSlider"); }

// ---- language ----

void MenuController::ButtonClickForSelectLanguage() {
  // The touch check comes before the click sound, so a refused press is silent. When the home hook
  // or the stage manager isn't found, nothing blocks the press and it goes ahead.
  if (IsHomeScene()) {
    const HomeMenuHook* home = GetEngine().FindObjectOfType<HomeMenuHook>();
    if (home && !home->IsAvailableTouch()) return;
  } else if (const StageManager* stage = StageManager::Instance(GetEngine()); stage && !stage->IsAvailableTouch()) {
    return;
  }
  PlaySE(kClickSound);
  platform::SaveStore& store = GetEngine().Saves();
  std::optional<SaveConfig> config = LoadConfig(store);
  if (!config) return;
  // A two-way switch in which any saved value other than EN turns into EN.
  if (config->configLanguage == LanguageValue::EN) {
    config->configLanguage = LanguageValue::JP;
    ShowSwitch(_selectLanguageSwitchImage, true);
  } else {
    config->configLanguage = LanguageValue::EN;
    ShowSwitch(_selectLanguageSwitchImage, false);
  }
  SaveConfigRecord(store, *config);
  // Comes after the save, so that a rebuild reading the language from the record finds the new
  // one.
  RefreshForChangeLanguage();
}

void MenuController::RefreshForChangeLanguage() {
  if (IsHomeScene()) {
    if (HomeMenuHook* home = GetEngine().FindObjectOfType<HomeMenuHook>()) home->RefreshForChangeLanguage();
  } else if (StageManager* stage = StageManager::Instance(GetEngine())) {
    stage->ExitStageTitle();
  }
}

void MenuController::ButtonClickForPushNotification() {
  PlaySE(kClickSound);
  KLOG_INFO("ui", "MenuController: this platform has no notification settings page to open");
}

// ---- coins, missions, marks ----

void MenuController::RefreshMenuState() {
  if (platform::Text* text = _myCoinText.Get()) {
    text->text = std::to_string(LoadSystem(GetEngine().Saves()).systemMyCoins);
  }
}

void MenuController::ButtonClickForMission() {
  PlaySE(kClickSound);
  if (MissionMenuHook* missions = HookOn<MissionMenuHook>(_missionController)) missions->ShowMission();
}

// Keeps the date stamp and the day's count in step by saving both in one write. On an unchanged
// date it returns without writing. The count is a running total until this clears it, so code that
// judges the daily limit should call this first.
void MenuController::CheckAndResetGetFreeCoinCountAndDate() {
  platform::SaveStore& store = GetEngine().Saves();
  SaveSystem system = LoadSystem(store);
  if (!MotUtility::IsDateChanged(system.systemGetFreeCoinSavedTime, GetEngine().WallClock())) return;
  system.systemGetFreeCoinSavedTime = MotUtility::GetLocalDateTimeNow(GetEngine().WallClock());
  system.systemGetFreeCoinCount = 0;
  SaveSystemRecord(store, system);
}

// ---- free coins ----

void MenuController::ButtonClickForGetFreeCoin() {
  PlaySE(kClickSound);
  // Must run before the count is read, or the first press of a new day would be measured against
  // yesterday's count.
  CheckAndResetGetFreeCoinCountAndDate();
  const bool english = IsEnglish(GetEngine().Saves());
  const int count = LoadSystem(GetEngine().Saves()).systemGetFreeCoinCount;
  // At or above the limit the notice is shown instead of the offer, with no callback since there
  // is nothing to choose.
  if (count >= AppProperty::NUMBER_OF_COIN::MAX_LIMIT_GET_FREE_COIN_1DAY) {
    if (DialogOkController* ok = _dialogOkController.Get()) {
      ok->ShowDialog(coin_text::ConfirmTitle(english),
                     coin_text::FreeCoinLimitLine(english) + coin_text::FreeCoinCountLine(count, english), nullptr);
    }
    return;
  }
  ShowFreeCoinOffer(coin_text::FreeCoinOfferMessage(english) + coin_text::FreeCoinCountLine(count, english));
}

void MenuController::ShowFreeCoinOffer(const std::string& message) {
  DialogSelectController* select = _dialogSelectController.Get();
  if (!select) return;
  // The dialog keeps the callback and may still hold it after the menu is destroyed; the weak
  // handle then yields null and the answer is dropped.
  const platform::Weak<MenuController> self = this;
  select->ShowDialog(coin_text::FreeCoinTitle(IsEnglish(GetEngine().Saves())), message,
                     [self](DialogSelectCallbackItem result) {
                       if (MenuController* menu = self.Get()) menu->DialogCallbackForGetFreeCoin(result);
                     });
}

void MenuController::DialogCallbackForGetFreeCoin(DialogSelectCallbackItem result) {
  KLOG_DEBUG("ui", "DialogCallbackForGetFreeCoin:{}", static_cast<int>(result));
  // Any answer other than the video button ends here, without a request or a message.
  if (result != DialogSelectCallbackItem::MOVIE_ADS) return;
  // Stays false when no scene manager is found, so that case ends in the same error notice as a
  // video that didn't start.
  bool started = false;
  if (IsHomeScene()) {
    if (HomeSceneManager* home = GetEngine().FindObjectOfType<HomeSceneManager>()) {
      started = home->ShowRewardedAd(MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN);
    }
  } else if (StageManager* stage = StageManager::Instance(GetEngine())) {
    started = stage->ShowRewardedAd(MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN);
  }
  if (started) {
    // Closed only once the video has started; on failure the offer is not hidden here and the
    // error notice is shown as well.
    if (DialogSelectController* select = _dialogSelectController.Get()) select->HideDialog();
    return;
  }
  if (DialogOkController* ok = _dialogOkController.Get()) {
    const bool english = IsEnglish(GetEngine().Saves());
    ok->ShowDialog(coin_text::ConfirmTitle(english), coin_text::AdErrorMessage(english), nullptr);
  }
}

void MenuController::GetFreeCoin(int coinValue) {
  KLOG_INFO("ui", "MenuController:GetFreeCoin:{}", coinValue);
  const bool inStage = !IsHomeScene();
  // No payout: the count and the balance stay untouched, and only a stage has its marks brought up
  // to date.
  if (coinValue <= 0) {
    if (inStage) RefreshUnreadIconState();
    return;
  }
  platform::SaveStore& store = GetEngine().Saves();
  int count = 0;
  // Count and coins change in one update, so a payout can't be stored without using up one of the
  // day's coins. For example, count 0 and balance 120 with a payout of 50 become count 1 and
  // balance 170. The new count is copied out for the limit test and the message below.
  UpdateSystem(store, [&](SaveSystem& system) {
    system.systemGetFreeCoinCount += 1;
    system.systemMyCoins += coinValue;
    count = system.systemGetFreeCoinCount;
  });
  if (inStage) RefreshMenuState();
  const bool english = IsEnglish(store);
  const bool limitReached = count >= AppProperty::NUMBER_OF_COIN::MAX_LIMIT_GET_FREE_COIN_1DAY;
  const std::string message = coin_text::FreeCoinReceivedLine(coinValue, english) +
                              (limitReached ? coin_text::FreeCoinLimitLine(english) : coin_text::FreeCoinAgainLine(english)) +
                              coin_text::FreeCoinCountLine(count, english);
  // At the limit the plain notice ends the chain; below it the same message goes into a new offer,
  // whose video button leads back through DialogCallbackForGetFreeCoin.
  if (limitReached) {
    if (DialogOkController* ok = _dialogOkController.Get()) ok->ShowDialog(coin_text::FreeCoinTitle(english), message, nullptr);
  } else {
    ShowFreeCoinOffer(message);
  }
  if (inStage) RefreshUnreadIconState();
}

void MenuController::RefreshUnreadIconState() {
  // Compares with the limit of 2 declared in this class: counts 0 and 1 show the marks, 2 hides
  // them. It trusts the stored count, so ShowMenu and OnApplicationFocus run the date check first.
  const bool freeCoinsLeft = LoadSystem(GetEngine().Saves()).systemGetFreeCoinCount < MAX_LIMIT_GET_FREE_COIN_1DAY;
  SetMark(_getFreeCoinUnreadIconImage1, freeCoinsLeft);
  SetMark(_getFreeCoinUnreadIconImage2, freeCoinsLeft);
  if (IsHomeScene()) return;  // the home scene shows its own mission marks
  const MissionMenuHook* missions = HookOn<MissionMenuHook>(_missionController);
  // Without a mission object or its hook this is false, which turns the mission marks off.
  const bool rewardWaiting = missions && missions->CheckReceiveItemExistInMissionItems();
  SetMark(_missionUnreadIconImage1, rewardWaiting);
  SetMark(_missionUnreadIconImage2, rewardWaiting);
}

// ---- leaving and the panel ----

void MenuController::ButtonClickForHome() {
  PlaySE(kClickSound);
  HideMenu();
  if (StageManager* stage = StageManager::Instance(GetEngine())) stage->ExitHome();
}

// Leaves the menu panel open, unlike the home and stage title buttons, which hide it before they
// leave.
void MenuController::ButtonClickForTutorial() {
  PlaySE(kClickSound);
  if (TutorialHook* tutorial = HookOn<TutorialHook>(_tutorialController)) tutorial->ShowTutorial(true);
}

void MenuController::ButtonClickForStageTitle() {
  PlaySE(kClickSound);
  HideMenu();
  StageManager* stage = StageManager::Instance(GetEngine());
  // Skipped while the title is already active, so the press then just closes the menu.
  if (stage && !stage->IsStageTitleActive()) stage->ExitStageTitle();
}

void MenuController::ButtonClickForClose() {
  PlaySE(kClickSound);
  HideMenu();
}

bool MenuController::IsMenuActive() const {
  const platform::Canvas* panel = _menuCanvas.Get();
  return panel && panel->IsEnabled();
}

void MenuController::ShowMenu() {
  platform::log::Trace("MenuController", "ShowMenu");
  // An open menu returns before the date check and the refreshes below, so they run once per
  // opening.
  if (IsMenuActive()) return;
  if (platform::Canvas* panel = _menuCanvas.Get()) panel->SetEnabled(true);
  CheckAndResetGetFreeCoinCountAndDate();
  RefreshUnreadIconState();
  if (!IsHomeScene()) RefreshMenuState();
}

// Runs whether or not the panel is open. Losing focus is ignored; on return the date check
// precedes the marks, because midnight may have passed in the background.
void MenuController::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) return;
  CheckAndResetGetFreeCoinCountAndDate();
  RefreshUnreadIconState();
}

void MenuController::HideMenu() {
  platform::log::Trace("MenuController", "HideMenu");
  if (platform::Canvas* panel = _menuCanvas.Get(); panel && panel->IsEnabled()) panel->SetEnabled(false);
}

// ---- MenuButton ----

namespace {

// Used only to validate names at start-up; the handlers below compare strings themselves. A new
// action needs an entry here and a branch in a handler. The array size must match the entries,
// since a spare slot would be an empty name and an empty action would pass as known.
constexpr std::array<std::string_view, 12> kMenuActions = {
    "Bgm",  "Se",       "SelectLanguage", "PushNotification", "Mission",       "Home",
    "Tutorial", "StageTitle", "Close",    "BgmSliderDown",    "SeSliderDown", "GetFreeCoin"};

}  // namespace

// The match is exact, including upper and lower case: "Bgm" is known, "bgm" is not.
bool MenuButton::IsKnownAction(const std::string& name) {
  for (std::string_view a : kMenuActions) {
    if (a == name) return true;
  }
  return false;
}

void MenuButton::Start() {
  if (!IsKnownAction(action)) {
    // Reports a wrong name once, with the object's path, because the handlers ignore an unmatched
    // action without a word.
    KLOG_ERROR("ui", "{}: MenuButton has an unknown action \"{}\"; it does nothing", GetGameObject().Path(), action);
  }
}

// Handles just the two slider names; a button's action matches neither, so its press does nothing
// until the click arrives.
void MenuButton::OnPointerDown(const platform::PointerEvent&) {
  MenuController* menu = _menuController.Get();
  if (!menu) return;
  if (action == "BgmSliderDown") {
    menu->OnPointerDownForBgmSlider();
  } else if (action == "SeSliderDown") {
    menu->OnPointerDownForSeSlider();
  }
}

// The counterpart for clicks: the slider names have no branch here, so a click on a slider is
// ignored.
void MenuButton::OnPointerClick(const platform::PointerEvent&) {
  MenuController* menu = _menuController.Get();
  if (!menu) return;
  if (action == "Bgm") {
    menu->ButtonClickForBgm();
  } else if (action == "Se") {
    menu->ButtonClickForSe();
  } else if (action == "SelectLanguage") {
    menu->ButtonClickForSelectLanguage();
  } else if (action == "PushNotification") {
    menu->ButtonClickForPushNotification();
  } else if (action == "Mission") {
    menu->ButtonClickForMission();
  } else if (action == "GetFreeCoin") {
    menu->ButtonClickForGetFreeCoin();
  } else if (action == "Home") {
    menu->ButtonClickForHome();
  } else if (action == "Tutorial") {
    menu->ButtonClickForTutorial();
  } else if (action == "StageTitle") {
    menu->ButtonClickForStageTitle();
  } else if (action == "Close") {
    menu->ButtonClickForClose();
  }
}

}  // namespace kestrova
