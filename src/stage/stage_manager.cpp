// Stage lifecycle: start-up, starting or resuming a game, leaving the stage,
// the touch gate and the stage's timed delays.
#include "stage/stage_manager.h"

#include <vector>

#include "constants/app_property.h"
#include "home/asset_bundle_manager.h"
#include "platform/bounded_json.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "progress/save_data_controller.h"
#include "stage/stage_hooks.h"
#include "toolkit/mot_fader.h"
#include "toolkit/mot_scene_load_manager.h"
#include "toolkit/mot_tween.h"
#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"
#include "ui/result_controller.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(StageManager)

namespace {

std::shared_ptr<MotTweenType> LinearCurve() { return std::make_shared<MotTweenType>(MotTweenCurve::LinearTween); }

// Gives null both when the reference names no object and when the object lacks the interface, so
// callers need one test to skip the step.
template <class Hook>
Hook* HookOn(const platform::ObjectRef& ref) {
  platform::GameObject* object = ref.Get();
  return object ? object->GetComponent<Hook>() : nullptr;
}

void SetCanvasEnabled(const platform::ComponentRef<platform::Canvas>& canvas, bool enabled) {
  if (platform::Canvas* c = canvas.Get(); c && c->IsEnabled() != enabled) c->SetEnabled(enabled);
}

}  // namespace

// For this fader "in" means that the cover comes in: `FadeIn` hides the scene and `FadeOut`
// reveals it. A duration of 0 covers at once.
void StageManager::FadeIn(float duration) { MotFadeInEvent::Trigger(duration, LinearCurve()); }
void StageManager::FadeOut(float duration) { MotFadeOutEvent::Trigger(duration, LinearCurve()); }

void StageManager::PlaySE(const std::string& name) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(name);
}

StageManager::StageManager()
    : _adSlot(std::make_unique<RewardedAdSlot>(
          *this, [this](MovieAdsRequestType requestType) { RewardForMovieAds(requestType); },
          [this] { return _dialogOkController.Get(); })) {}
StageManager::~StageManager() = default;

void StageManager::Awake() {
  SceneSingleton<StageManager>::Awake();
  // The base's `Awake` can leave this object marked for destruction. Going on would load progress
  // and a package for a manager about to vanish.
  if (IsDestroying()) return;
  RefreshRoomAndGuideList();
  // The progress lists are loaded while the scene wakes, so that every
  // object-state refresher that starts with the scene already sees them.
  _isAvailableTouch = false;
  InitProcess();
  // The content-package registry, emptied of what a previous stage left,
  // then this stage's package, loaded at once so item icons resolve at start.
  InitializeAssetBundleManager(GetEngine());
  // Has to stay ahead of `LoadStagePackage`, or it would drop the package just loaded.
  UnloadAssetBundle();
  LoadStagePackage(GetEngine(), _seriesAndStageId);
  LoadProcess();
}

void StageManager::Start() { StartUp(); }

void StageManager::Update() { ReportSaveProblem(); }

namespace {
constexpr const char* kSaveProblemTitleEN = "CONFIRM";
constexpr const char* kSaveProblemMessageEN = "Your progress could not be saved.\nPlease check the free space on your device.";
constexpr const char* kSaveProblemTitleJP = "確認";
constexpr const char* kSaveProblemMessageJP = "進行状況を保存できませんでした\n端末の空き容量をご確認ください";
}  // namespace

// Runs every frame from `Update`, and relies on `TakeWriteProblem` handing a problem out once;
// otherwise the dialog would be opened again each frame. The problem is logged before the dialog
// is looked up, so a scene without one still leaves a trace.
void StageManager::ReportSaveProblem() {
  platform::SaveStore& store = GetEngine().Saves();
  const std::string problem = store.TakeWriteProblem();
  if (problem.empty()) return;
  KLOG_ERROR("stage", "progress could not be saved: {}", problem);
  DialogOkController* ok = _dialogOkController.Get();
  if (!ok) return;
  const bool english = IsEnglish(store);
  ok->ShowDialog(english ? kSaveProblemTitleEN : kSaveProblemTitleJP,
                 english ? kSaveProblemMessageEN : kSaveProblemMessageJP, nullptr);
}

void StageManager::OnDestroy() {
  // The slot's callbacks capture this manager, so it is released before the base's teardown.
  _adSlot->Release();
  SceneSingleton<StageManager>::OnDestroy();
}

// Brings the stage up behind a cover, with the touch gate shut since `Awake`. A pending restart
// request goes straight into `StartGame`; otherwise the title is shown, if the scene has one.
// Sound, the daily check and the tutorial follow in both cases.
void StageManager::StartUp() {
  platform::log::Trace("StageManager", "Start");
  if (platform::Canvas* developer = _developerUICanvas.Get(); developer && developer->IsEnabled()) {
    developer->SetEnabled(false);
  }
  InitMarkPositionListForHint();
  SetupAdArea();

  // Cover at once, reveal after half a second, let the player in after one.
  FadeIn(0.0f);
  DelayMethod(0.5f, [] { FadeOut(0.5f); });
  // The reveal starts at 0.5 s and lasts 0.5 s, so the gate opens as the picture becomes clear.
  DelayMethod(1.0f, [this] { _isAvailableTouch = true; });

  for (const auto* ref : {&DynamicHeaderRect, &PreDynamicHeaderRect, &StaticHeaderRect}) {
    if (platform::RectTransform* rect = ref->Get()) {
      glm::vec2 p = rect->anchoredPosition;
      p.y = -110.0f;
      rect->SetAnchoredPosition(p);
    }
  }

  platform::SaveStore& store = GetEngine().Saves();
  SaveSystem system = LoadSystem(store);
  if (system.systemRequestRestartForStageTitle) {
    // Cleared and saved before the game starts, so one request causes one restart and the next
    // entry shows the title again.
    system.systemRequestRestartForStageTitle = false;
    SaveSystemRecord(store, system);
    // The cover and reveal above are already under way; this makes `StartGame` skip its own pair
    // and open the gate directly.
    _cancelFadeForRestart = true;
    StartGame();
  } else if (StageTitleHook* title = HookOn<StageTitleHook>(_stageTitleController)) {
    title->ShowStageTitle();
  }

  // The volumes are set before the music starts, so it begins at the player's level. Without a
  // settings record no music is started here.
  if (std::optional<SaveConfig> config = LoadConfig(store)) {
    if (SoundManager* sound = SoundManager::Instance) {
      sound->ChangeBGMVolume(config->configBgmVolume);
      sound->ChangeSEVolume(config->configSeVolume);
      sound->PlayBGM(_stageBgmGame, true);
    }
  }
  CheckAndResetDailyLoginBonusAndDate();
  CheckAndShowStageTutorial();
}

void StageManager::OnApplicationFocus(bool hasFocus) {
  // The player may come back on a later day, so the daily check is repeated, but only while this
  // stage's scene is the active one.
  if (hasFocus && GetEngine().ActiveSceneName() == _seriesAndStageId) CheckAndResetDailyLoginBonusAndDate();
}

void StageManager::StartGame() {
  platform::log::Trace("StageManager", "StartGame");
  // Asked before the start room is shown, so that nothing saved during the start can make a new
  // game look resumed to the listeners.
  const bool newGame = !IsSaveDataExist();
  _isAvailableTouch = false;
  if (StageTitleHook* title = HookOn<StageTitleHook>(_stageTitleController)) title->HideStageTitle();

  // The default room gives way to the saved room if that exists, and the saved room to its proxy
  // if that exists. With default "A", saved "B" and proxy "C" the game opens in "C"; without a
  // room "C" it opens in "B", and without "B" in "A".
  std::string startRoom = _defaultRoomId;
  if (std::optional<std::string> saved = LoadSavedRoomId()) {
    if (const Room* room = FindRoom(*saved)) {
      startRoom = *saved;
      RoomInfo* info = room->roomInfo.Get();
      if (info && info->useProxyRoomId && !info->proxyRoomId.empty()) {
        if (FindRoom(info->proxyRoomId)) {
          startRoom = info->proxyRoomId;
        } else {
          KLOG_WARN("stage", "room \"{}\" stands in for \"{}\" but does not exist; starting in \"{}\"",
                    info->proxyRoomId, *saved, *saved);
        }
      }
    } else {
      // Without a room the camera has nowhere to go and no arrow works.
      KLOG_WARN("stage", "the saved room \"{}\" does not exist; starting in the start room \"{}\"",
                platform::Excerpt(*saved), _defaultRoomId);
    }
  }
  RefreshMainCameraAndRoom(startRoom, false, MoveRoomType::MOVE_NULL, false, "", false, true);
  RefreshMoveGuideImage();
  RefreshBadgeArea();

  if (_cancelFadeForRestart) {
    _isAvailableTouch = true;
  } else {
    FadeIn(0.0f);
    // Covered until 0.1 s, then a reveal of 0.5 s: the gate opens at 0.6 s, when it ends. Change
    // the three values together.
    DelayMethod(0.1f, [] { FadeOut(0.5f); });
    DelayMethod(0.6f, [this] { _isAvailableTouch = true; });
  }
  EnsureSystemRecord(GetEngine().Saves());

  // The start count, once per stage until the stats service accepts it.
  CreateSendData(_seriesAndStageId);
  // Nothing is queued while offline; a later start with a network tries again as long as no count
  // was accepted.
  if (IsNetworkReachable()) {
    StatsUploadHook* uploader = HookOn<StatsUploadHook>(_uploader);
    if (uploader && !uploader->IsSendStartCompletedForDataServer(_seriesAndStageId)) uploader->SendPlayCount();
  }

  // Scene-bound reactions to the start (the opening story of a new game).
  std::vector<GameStartListener*> listeners;
  for (const auto& root : GetEngine().Roots()) root->GetComponentsInChildren(listeners);
  for (GameStartListener* listener : listeners) listener->OnGameStarted(newGame);
}

bool StageManager::CheckAndShowStageTutorial() {
  TutorialHook* tutorial = HookOn<TutorialHook>(_tutorialController);
  if (!tutorial) return false;  // the once-only flag stays for a scene that can show it
  platform::SaveStore& store = GetEngine().Saves();
  SaveSystem system = LoadSystem(store);
  if (system.systemConfirmforStageTitleTutorial) return false;
  tutorial->ShowTutorial(false);
  // Saved as soon as the tutorial is shown, not when it closes, so leaving halfway does not bring
  // it back.
  system.systemConfirmforStageTitleTutorial = true;
  SaveSystemRecord(store, system);
  return true;
}

void StageManager::ShowStaticAndDynamicUI() {
  SetCanvasEnabled(_staticUICanvas, true);
  SetCanvasEnabled(_preDynamicUICanvas, true);
  SetCanvasEnabled(_dynamicUICanvas, true);
}

void StageManager::HideStaticAndDynamicUI() {
  SetCanvasEnabled(_staticUICanvas, false);
  SetCanvasEnabled(_preDynamicUICanvas, false);
  SetCanvasEnabled(_dynamicUICanvas, false);
}

bool StageManager::IsStageTitleActive() const {
  const StageTitleHook* title = HookOn<StageTitleHook>(_stageTitleController);
  return title && title->IsStageTitleActive();
}

bool StageManager::IsMenuActive() const {
  const MenuHook* menu = HookOn<MenuHook>(_menuController);
  return menu && menu->IsMenuActive();
}

void StageManager::RefreshMenuState() {
  if (MenuHook* menu = HookOn<MenuHook>(_menuController)) menu->RefreshMenuState();
}

void StageManager::RefreshUnreadIconState() {
  if (MenuHook* menu = HookOn<MenuHook>(_menuController)) menu->RefreshUnreadIconState();
}

bool StageManager::IsSaveDataExist() const {
  const SaveDataController* controller = _saveDataController.Get();
  return controller && controller->IsSaveDataExist(_seriesAndStageId);
}

bool StageManager::IsSaveDataDamaged() const {
  return GetEngine().Saves().FileDamaged(StageSaveFileName(_seriesAndStageId));
}

void StageManager::DeleteSaveData() {
  if (SaveDataController* controller = _saveDataController.Get()) controller->ResetSaveData(_seriesAndStageId);
}

void StageManager::ButtonClickForHome() {
  // `ExitHome` shuts the gate, so a second tap during the fade stops here.
  if (!_isAvailableTouch) return;
  PlaySE("button_switch12");
  ExitHome();
}

void StageManager::ButtonClickForMenu() {
  if (!_isAvailableTouch) return;
  PlaySE("button_switch12");
  if (MenuHook* menu = HookOn<MenuHook>(_menuController)) menu->OpenMenu();
}

void StageManager::ExitHome() {
  platform::log::Trace("StageManager", "ExitHome");
  HideItemCamera();
  HideRoomEventsCanvas();
  HideMoveButtons();
  _isAvailableTouch = false;
  ChangeFaderColor();
  FadeIn(0.5f);
  // Waits exactly as long as the fade, so the scene changes once it is fully covered. A shorter
  // delay would show the switch.
  DelayMethod(0.5f, [this] { MotSceneLoadManager::Of(GetEngine()).LoadSceneWithLoading(AppProperty::SN::SN_SCENE_HOME); });
}

// Leaves the way `ExitHome` does, but keeps the fader's colour and loads this stage's own scene
// again.
void StageManager::ExitStageTitle() {
  platform::log::Trace("StageManager", "ExitStageTitle");
  HideItemCamera();
  HideRoomEventsCanvas();
  HideMoveButtons();
  _isAvailableTouch = false;
  FadeIn(0.5f);
  const std::string stage = _seriesAndStageId;
  DelayMethod(0.5f, [this, stage] { MotSceneLoadManager::Of(GetEngine()).LoadSceneWithLoading(stage); });
}

platform::TaskId StageManager::DelayMethod(float waitTime, std::function<void()> action) {
  return StartTask(platform::DelayByFrameTime(Time(), waitTime, std::move(action)));
}

void StageManager::ChangeFaderColor() {
  if (platform::Image* fader = _faderImage.Get()) {
    // Channels run from 0 to 1, so this is 232, 238, 249 on a scale of 255, a pale blue-grey. The
    // alpha is carried over because it decides how much the fader covers at this moment.
    fader->color = glm::vec4(0.9098039f, 0.9333333f, 0.9764706f, fader->color.a);
  }
}

void StageManager::OutputDeveloperUIText(const std::string& text) {
  if (platform::Text* panel = _developerUIText.Get()) panel->text += text + "\n";
}

void StageManager::ClearOutputDeveloperUIText() {
  if (platform::Text* panel = _developerUIText.Get()) panel->text.clear();
}

}  // namespace kestrova
