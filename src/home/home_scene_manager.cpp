/*
 * Runs the home screen: it builds the stage catalogue from saved records and content files, feeds
 * it to a recycling list, and turns button presses into calls on the menu, mission and badge
 * components or into a scene change. Awake loads the thumbnail package before Start builds the
 * catalogue, because the picture checks look into the loaded packages. The flag _isAvailableTouch
 * gates the button handlers and StartStage: it opens half a second after Start and closes when a
 * scene change begins. List rows point into _data, so each rebuild or sort of it is followed by a
 * reload.
 */
#include "home/home_scene_manager.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "constants/app_property.h"
#include "home/stage_select_cell_view.h"
#include "platform/asset_package.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "platform/tween.h"
#include "presentation/sound_manager.h"
#include "progress/badge_collection.h"
#include "progress/daily_login.h"
#include "progress/global_records.h"
#include "progress/mission_controller.h"
#include "stage/stage_hooks.h"
#include "toolkit/mot_fader.h"
#include "toolkit/mot_scene_load_manager.h"
#include "toolkit/mot_tween.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(HomeSceneManager)
KESTROVA_COMPONENT_FIELDS(HomeSwitchImage)
KESTROVA_COMPONENT_FIELDS(HomeButton)
namespace {

constexpr const char* kLog = "home";

std::shared_ptr<MotTweenType> LinearCurve() { return std::make_shared<MotTweenType>(MotTweenCurve::LinearTween); }

// Both are named from the cover's side: FadeIn brings it over the screen, FadeOut takes it away
// and shows the scene.
void FadeIn(float duration) { MotFadeInEvent::Trigger(duration, LinearCurve()); }
void FadeOut(float duration) { MotFadeOutEvent::Trigger(duration, LinearCurve()); }

// An unset reference is ignored, and SetActive is called only on a real change, so repeated
// refreshes do not switch an object to the state it already has.
void SetShown(const platform::ObjectRef& ref, bool shown) {
  if (platform::GameObject* object = ref.Get(); object && object->ActiveSelf() != shown) object->SetActive(shown);
}

// These names must match the comparisons in HomeButton::OnPointerClick. A name found only here
// passes the check in Awake and then does nothing when clicked.
constexpr std::string_view kActions[] = {"Menu", "Mission", "BadgeCollection", "SortSeries", "Series", "MiniGame"};

}  // namespace

// ---- switch picture -------------------------------------------------------------

void HomeSwitchImage::SetSelected(bool selected) {
  // The state is kept even when the object has no Image. An empty sprite name leaves the current
  // picture in place, so such a button shows its state by colour alone.
  _selected = selected;
  if (platform::Image* image = GetComponent<platform::Image>()) {
    const std::string& sprite = selected ? selectedSprite : unselectedSprite;
    if (!sprite.empty()) image->sprite = sprite;
    image->color = selected ? selectedColor : unselectedColor;
  }
}

// ---- buttons --------------------------------------------------------------------

bool HomeButton::IsKnownAction(const std::string& name) {
  for (std::string_view known : kActions) {
    if (known == name) return true;
  }
  return false;
}

void HomeButton::Awake() {
  // Checked on waking, so a misspelt action in a scene shows in the log before anyone clicks the
  // button. The button itself stays and its clicks do nothing.
  if (!IsKnownAction(action)) KLOG_WARN(kLog, "{}: unknown home button action \"{}\"", GetGameObject().Path(), action);
}

void HomeButton::OnPointerClick(const platform::PointerEvent&) {
  // Looked up anew on each click, so the button holds no pointer to a manager that may have gone.
  HomeSceneManager* home = HomeSceneManager::Instance(GetEngine());
  if (!home) return;
  if (action == "Menu") home->ButtonClickForMenu();
  if (action == "Mission") home->ButtonClickForMission();
  if (action == "BadgeCollection") home->ButtonClickForBadgeCollection();
  if (action == "SortSeries") home->ButtonClickForSortSeries();
  if (action == "Series") home->ButtonClickForSeries();
  if (action == "MiniGame") home->ButtonClickForMiniGame();
}

// ---- the controller -------------------------------------------------------------

HomeSceneManager::HomeSceneManager()
    : _adSlot(std::make_unique<RewardedAdSlot>(
          *this, [this](MovieAdsRequestType requestType) { RewardForMovieAds(requestType); },
          [this] { return _dialogOkController.Get(); })) {}
HomeSceneManager::~HomeSceneManager() = default;

void HomeSceneManager::Awake() {
  SceneSingleton<HomeSceneManager>::Awake();
  // The base call can leave this object marked for destruction; it must then stop before it
  // changes engine settings or loads a package.
  if (IsDestroying()) return;
  platform::log::Trace("HomeSceneManager", "Awake");
  // With vsync off, the pace is set by this target, about 33 ms a frame, and not by the display's
  // refresh.
  GetEngine().SetTargetFrameRate(30);
  GetEngine().SetVSync(false);
  LoadThumbnailPackage();
}

void HomeSceneManager::LoadThumbnailPackage() {
  platform::AssetPackages& packages = GetEngine().Packages();
  // A package still loaded from an earlier visit is used again instead of being read a second
  // time.
  if (packages.Find(kThumbnailPackageName) != nullptr) return;
  const std::filesystem::path file =
      GetEngine().PackagedDataFolder() / AppProperty::AB::STREAMING_ASSETS_SUB_DIR / kThumbnailPackageName;
  std::error_code ec;
  // With the error code overload a failed file check does not throw; it counts as a missing file.
  if (!std::filesystem::is_regular_file(file, ec)) {
    // Without it every stage shows a plain cell.
    KLOG_WARN(kLog, "{}: no catalogue thumbnails", file.string());
    return;
  }
  packages.Load(std::string(kThumbnailPackageName), file);
}

void HomeSceneManager::OnDestroy() {
  // The list holds a plain pointer to its delegate. It is cleared only while it still points here,
  // so a delegate set by someone else since then is left alone.
  if (platform::RecyclingListView* list = _masterListView.Get(); list && list->Delegate() == this) {
    list->SetDelegate(nullptr);
  }
  // The slot's callbacks capture this object, so it is released before the rest of the teardown.
  _adSlot->Release();
  SceneSingleton<HomeSceneManager>::OnDestroy();
}

void HomeSceneManager::Start() {
  platform::log::Trace("HomeSceneManager", "Start");
  platform::Engine& engine = GetEngine();
  platform::SaveStore& store = engine.Saves();

  if (platform::Image* fader = _faderImage.Get()) {
    // Only the colour is replaced, with a pale blue of about (0.91, 0.93, 0.98). The alpha is kept
    // because it says how far the screen is covered.
    fader->color = glm::vec4(232.0f / 255.0f, 238.0f / 255.0f, 249.0f / 255.0f, fader->color.a);
  }
  // Both records are ensured before anything below reads them; LoadConfig can still come back
  // empty, and the code after it allows for that.
  EnsureSystemRecord(store);
  EnsureConfigRecord(store, engine.Device());
  if (platform::Canvas* developer = _developerCanvas.Get(); developer && developer->IsEnabled()) {
    developer->SetEnabled(false);
  }
  if (platform::Text* version = _versionText.Get()) version->text = "V" + engine.Device().AppVersion();

  // LoadData takes its records from this copy, so it must be filled before the catalogue is built.
  _saveRecordList = LoadRecordList(store);
  _isAvailableTouch = false;

  const std::optional<SaveConfig> config = LoadConfig(store);
  if (platform::RectTransform* scroller = MasterScrollerRect.Get()) {
    // Only the lower edge is set to 0; the left offset keeps the value from the scene.
    scroller->SetOffsetMin(glm::vec2(scroller->OffsetMin().x, 0.0f));
  }
  // Without a config this is false, which agrees with LoadData falling back to newest first.
  const bool oldestFirst = config && config->configSortOldestSeries == SeriesSortValue::OLDEST;
  if (HomeSwitchImage* sort = _sortSwitchImage.Get()) sort->SetSelected(oldestFirst);
  if (HomeSwitchImage* series = _seriesSwitchImage.Get()) series->SetSelected(true);
  if (HomeSwitchImage* miniGame = _miniGameSwitchImage.Get()) miniGame->SetSelected(false);

  if (SoundManager* sound = SoundManager::Instance) {
    // The saved volumes are applied before the music starts, so the track does not begin at
    // another level. Without a config the current levels stay.
    if (config) {
      sound->ChangeBGMVolume(config->configBgmVolume);
      sound->ChangeSEVolume(config->configSeVolume);
    }
    sound->PlayBGM("bgm_home", true);
    sound->FadeBGM(true, 1.0f);
  }

  // Set before LoadData, whose reload makes the list ask its delegate for rows.
  if (platform::RecyclingListView* list = _masterListView.Get()) list->SetDelegate(this);
  SetupAdArea();

  // Covered at once; the player is let in as the screen is revealed.
  FadeIn(0.0f);
  // The call returns at once and the rest of Start runs under the cover. Presses count from 0.5 s,
  // while the reveal lasts until about 1.0 s.
  DelayMethod(0.5f, [this] {
    _isAvailableTouch = true;
    FadeOut(0.5f);
  });
  LoadData();
  RefreshHeaderInfo();
  // The reset is handed the mission component and may change it, so the unread marks are worked
  // out afterwards.
  CheckAndResetDailyLoginBonusAndDate();
  RefreshUnreadIconState();
  ApplyOutsideSafeAreaImage();
}

void HomeSceneManager::OnApplicationFocus(bool hasFocus) {
  // The date may have changed while the app was in the background, so the daily check is repeated
  // on return, but only while home is the active scene.
  if (!hasFocus || GetEngine().ActiveSceneName() != AppProperty::SN::SN_SCENE_HOME) return;
  CheckAndResetDailyLoginBonusAndDate();
  RefreshUnreadIconState();
}

void HomeSceneManager::DelayMethod(float waitTime, std::function<void()> action) {
  StartTask(platform::DelayByFrameTime(Time(), waitTime, std::move(action)));
}

void HomeSceneManager::PlaySE(const char* name) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(name);
}

void HomeSceneManager::RefreshHeaderInfo() {
  const SaveSystem system = LoadSystem(GetEngine().Saves());
  if (platform::Text* coins = _coinText.Get()) coins->text = std::to_string(system.systemMyCoins);
}

void HomeSceneManager::RefreshUnreadIconState() {
  platform::GameObject* missionObject = _missionController.Get();
  const MissionController* missions = missionObject ? missionObject->GetComponent<MissionController>() : nullptr;
  // A missing controller object or component hides the mark instead of leaving its last state; the
  // badge mark below follows the same rule.
  SetShown(_missionUnreadIcon, missions && missions->CheckReceiveItemExistInMissionItems());
  platform::GameObject* badgeObject = _badgeCollectionController.Get();
  BadgeCollectionController* badges = badgeObject ? badgeObject->GetComponent<BadgeCollectionController>() : nullptr;
  SetShown(_badgeCollectionUnreadIcon, badges && badges->CheckNewItemExistInBadgeCollectionItems());
}

void HomeSceneManager::RefreshForChangeLanguage() {
  // Closed first, so that no button can act during the half second before the scene is loaded
  // again. The wait equals the fade's length, so the change happens under a full cover.
  _isAvailableTouch = false;
  FadeIn(0.5f);
  DelayMethod(0.5f, [this] { LoadSceneAfterCover(std::string(AppProperty::SN::SN_SCENE_HOME)); });
}

void HomeSceneManager::ChangeFaderColor() {
  // The alpha is kept, so changing the colour does not itself cover or uncover the screen.
  if (platform::Image* fader = _faderImage.Get()) fader->color = glm::vec4(0.0f, 0.0f, 0.0f, fader->color.a);
}

void HomeSceneManager::ButtonClickForMenu() {
  // A press while touch is closed is dropped before the sound; the other button handlers begin
  // with the same check.
  if (!_isAvailableTouch) return;
  PlaySE("button_switch12");
  platform::GameObject* object = _menuController.Get();
  if (MenuHook* menu = object ? object->GetComponent<MenuHook>() : nullptr) menu->OpenMenu();
}

void HomeSceneManager::ButtonClickForMission() {
  if (!_isAvailableTouch) return;
  PlaySE("button_switch12");
  platform::GameObject* object = _missionController.Get();
  if (MissionController* missions = object ? object->GetComponent<MissionController>() : nullptr) missions->ShowMission();
}

void HomeSceneManager::ButtonClickForBadgeCollection() {
  if (!_isAvailableTouch) return;
  PlaySE("button_switch12");
  platform::GameObject* object = _badgeCollectionController.Get();
  if (auto* badges = object ? object->GetComponent<BadgeCollectionController>() : nullptr) badges->ShowBadgeCollection();
}

void HomeSceneManager::ButtonClickForSortSeries() {
  if (!_isAvailableTouch) return;
  PlaySE("button_switch12");
  platform::SaveStore& store = GetEngine().Saves();
  std::optional<SaveConfig> config = LoadConfig(store);
  if (!config) return;
  // Newest turns to oldest, and any other stored value turns to newest, so an unexpected value is
  // put right by one press.
  const bool toNewest = config->configSortOldestSeries != SeriesSortValue::NEWEST;
  config->configSortOldestSeries = toNewest ? SeriesSortValue::NEWEST : SeriesSortValue::OLDEST;
  // The selected picture stands for oldest first, as in Start, hence the negation.
  if (HomeSwitchImage* sort = _sortSwitchImage.Get()) sort->SetSelected(!toNewest);
  SaveConfigRecord(store, *config);
  // The rows are sorted in place with no new look at files or saves. Visible cells point into this
  // vector, so the reload below must follow to give them their new rows.
  if (toNewest) {
    SortBySeriesIdDescending(_data);
  } else {
    SortBySeriesIdAscending(_data);
  }
  ReloadMasterList();
}

void HomeSceneManager::ButtonClickForSeries() {
  if (!_isAvailableTouch) return;
  PlaySE("button_switch12");
}

void HomeSceneManager::ButtonClickForMiniGame() {
  if (!_isAvailableTouch) return;
  PlaySE("button_switch12");
}

void HomeSceneManager::StartStage(const std::string& sceneName) {
  if (!_isAvailableTouch) return;
  PlaySE("suzu2");
  // Closed before the wait, so a second tap cannot replace the requested scene or start another
  // load.
  _isAvailableTouch = false;
  ChangeFaderColor();
  FadeIn(0.5f);
  // An empty name leads back to the home scene. The name is kept in a member because the delayed
  // action reads it half a second later.
  _requestedScene = sceneName.empty() ? std::string(AppProperty::SN::SN_SCENE_HOME) : sceneName;
  DelayMethod(0.5f, [this] { LoadSceneAfterCover(_requestedScene); });
}

void HomeSceneManager::LoadSceneAfterCover(std::string sceneName) {
  // Through the loading scene; a scene that does not load brings the player
  // back here with a dialog from there.
  MotSceneLoadManager::Of(GetEngine()).LoadSceneWithLoading(sceneName);
}

// ---- catalogue --------------------------------------------------------------------

bool HomeSceneManager::SceneExists(const std::string& sceneName) const {
  // The name is checked before it becomes part of a path; a refused name counts as a scene that
  // does not exist.
  if (sceneName.empty() || !IsSafeStageId(sceneName)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(GetEngine().ScenePath(sceneName), ec);
}

bool HomeSceneManager::PictureExists(const std::string& pictureName) const {
  if (pictureName.empty()) return false;
  platform::AssetPackages& packages = GetEngine().Packages();
  // "package/asset": that package only.
  if (const std::size_t slash = pictureName.find('/'); slash != std::string::npos) {
    // The split is at the first slash: "a/b/c" asks package "a" for the texture "b/c". A miss ends
    // here, without trying other packages or loose files.
    const platform::AssetPackage* package = packages.Find(std::string_view(pictureName).substr(0, slash));
    return package && package->HasAsset(std::string_view(pictureName).substr(slash + 1), platform::AssetKind::Texture);
  }
  for (const std::string& name : packages.LoadedNames()) {
    if (const platform::AssetPackage* package = packages.Find(name);
        package && package->HasAsset(pictureName, platform::AssetKind::Texture)) {
      return true;
    }
  }
  // A loose picture of the content folder.
  if (pictureName.find("..") != std::string::npos || pictureName.find('\\') != std::string::npos) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(GetEngine().ContentFolder() / "textures" / (pictureName + ".png"), ec);
}

void HomeSceneManager::LoadData() {
  platform::SaveStore& store = GetEngine().Saves();
  const std::optional<SaveConfig> config = LoadConfig(store);
  CatalogueSources sources;
  sources.records = _saveRecordList;
  // English is also the choice when there is no config.
  sources.english = !config || config->configLanguage == LanguageValue::EN;
  sources.isSaveDataExist = [this, &store](const std::string& stageId) {
    // The scene's save controller answers when there is one; otherwise the store is asked
    // directly.
    if (const SaveDataController* saves = _saveDataController.Get()) return saves->IsSaveDataExist(stageId);
    return IsStageSaveDataExist(store, stageId);
  };
  sources.sceneExists = [this](const std::string& sceneName) { return SceneExists(sceneName); };
  sources.pictureExists = [this](const std::string& pictureName) { return PictureExists(pictureName); };
  // This replaces the rows that visible cells point to, so the reload comes straight after.
  _data = BuildCatalogue(SeriesAndStageItemList, sources,
                         config ? config->configSortOldestSeries : SeriesSortValue::NEWEST);
  ReloadMasterList();
}

void HomeSceneManager::ReloadMasterList() {
  if (platform::RecyclingListView* list = _masterListView.Get()) list->ReloadData(0.0f);
}

int HomeSceneManager::GetNumberOfCells(platform::RecyclingListView&) { return static_cast<int>(_data.size()); }

float HomeSceneManager::GetCellViewSize(platform::RecyclingListView&, int) {
  return AppProperty::Define::MIN_HEIGHT_FOR_THUMBNAIL;
}

platform::GameObject* HomeSceneManager::GetCellView(platform::RecyclingListView& list, int dataIndex, int cellIndex) {
  platform::GameObject* rowTemplate = _masterCellTemplate.Get();
  // With five rows only the indices 0 to 4 pass; a missing template or an index outside the data
  // gives no cell.
  if (!rowTemplate || dataIndex < 0 || static_cast<std::size_t>(dataIndex) >= _data.size()) return nullptr;
  platform::GameObject* row = list.GetCellViewFromPool(*rowTemplate);
  if (!row) return nullptr;
  // A pooled row may have shown another index before, so its name, data and background are set on
  // each use.
  row->SetName("Master Cell " + std::to_string(dataIndex));
  if (auto* view = row->GetComponent<StageSelectMasterCellView>()) {
    // The view gets a pointer into _data, not a row of its own, so _data must not change without a
    // reload.
    view->SetData(&_data[static_cast<std::size_t>(dataIndex)]);
    view->SetBackgroundColorForPosition(cellIndex);
  }
  return row;
}

std::vector<StageSelectMasterCellView*> HomeSceneManager::MasterCells() const {
  std::vector<StageSelectMasterCellView*> rows;
  const platform::RecyclingListView* list = _masterListView.Get();
  if (!list) return rows;
  // Covers only the rows the list reports as visible, so FindStageCell returns null for a stage
  // that is scrolled out of view.
  for (const int index : list->VisibleDataIndices()) {
    platform::GameObject* object = list->GetCellViewAtDataIndex(index);
    if (auto* row = object ? object->GetComponent<StageSelectMasterCellView>() : nullptr) rows.push_back(row);
  }
  return rows;
}

StageSelectDetailCellView* HomeSceneManager::FindStageCell(const std::string& stageId) const {
  for (const StageSelectMasterCellView* row : MasterCells()) {
    for (StageSelectDetailCellView* cell : row->DetailCells()) {
      if (cell->SceneToLoad() == stageId) return cell;
    }
  }
  return nullptr;
}

void HomeSceneManager::ApplyOutsideSafeAreaImage() {
  platform::RectTransform* bar = OutsideSafeAreaImage.Get();
  if (!bar) {
    KLOG_WARN(kLog, "OutsideSafeAreaImage が設定されていません。");
    return;
  }
  // The desktop's safe area is the whole screen: its top edge is the
  // screen's, so the bar sits just above the screen.
  const float y = 1.0f;
  // Both anchors lie on the top edge over the full width. The offsets 0 and OutsideImageHeight
  // then make the bar reach that far upwards from the edge.
  bar->SetAnchors(glm::vec2(0.0f, y), glm::vec2(1.0f, y));
  bar->SetOffsetMin(glm::vec2(0.0f, 0.0f));
  bar->SetOffsetMax(glm::vec2(0.0f, static_cast<float>(OutsideImageHeight)));
}

bool IsHomeSettled(platform::Engine& engine) {
  const HomeSceneManager* home = engine.FindObjectOfType<HomeSceneManager>();
  // Open touch alone is not enough, since it comes when the reveal starts. Running tweens and a
  // fader that is fading or still covering also count as unsettled; having no fader does not.
  if (!home || !home->IsAvailableTouch()) return false;
  if (engine.Tweens().ActiveCount() > 0) return false;
  if (const MotFader* fader = engine.FindObjectOfType<MotFader>(); fader && (fader->IsFading() || fader->CoversScreen())) {
    return false;
  }
  return true;
}

void HomeSceneManager::CheckAndResetDailyLoginBonusAndDate() {
  platform::GameObject* missions = _missionController.Get();
  // The check runs even without a mission component, which is then passed as null.
  CheckAndResetDailyLoginBonus(GetEngine().Saves(), GetEngine().WallClock(),
                               missions ? missions->GetComponent<MissionHook>() : nullptr);
}

void HomeSceneManager::RewardForMovieAds(MovieAdsRequestType requestType) {
  // Other request types earn nothing here and leave the header as it is.
  if (requestType != MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN) return;
  platform::GameObject* menu = _menuController.Get();
  if (FreeCoinRewardHook* grant = menu ? menu->GetComponent<FreeCoinRewardHook>() : nullptr) {
    grant->GetFreeCoin(AppProperty::NUMBER_OF_COIN::GET_FREE_COIN_1DAY_NUMBER);
  }
  // The home menu shows no balance: the header does, so the coin just paid
  // shows there at once rather than after the next scene start.
  RefreshHeaderInfo();
}

}  // namespace kestrova
