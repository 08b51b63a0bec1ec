/*
 * Runs the loading screen as a chain of coroutines. Start takes the target name from
 * MotSceneLoadManager, shows a tip and hands the name to LoadSceneTask, which moves the bar and
 * holds back activation until the bar has stood full for a moment. A failed target passes to
 * LoadHomeAfterFailure, which requests the home scene at most once and reports through
 * ShowLoadError. The tip's position is kept in the system record, so the rotation continues across
 * loading screens.
 */
#include "home/loading_controller.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "constants/app_property.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "platform/weak.h"
#include "platform/text_layout.h"
#include "progress/global_records.h"
#include "toolkit/mot_scene_load_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(LoadingController)
namespace {

constexpr const char* kLog = "home";

// The notice when a scene does not load, in both languages.
constexpr const char* kLoadErrorTitleJP = "エラー";
constexpr const char* kLoadErrorTitleEN = "Error";
constexpr const char* kLoadErrorGoingHomeJP = "シーンを読み込めませんでした。\nホーム画面に戻ります。";
constexpr const char* kLoadErrorGoingHomeEN = "The scene could not be loaded. Returning to the home screen.";
constexpr const char* kLoadErrorNoHomeJP = "ホーム画面を読み込めませんでした。\nアプリを再起動してください。";
constexpr const char* kLoadErrorNoHomeEN = "The home screen could not be loaded. Please restart the app.";


}  // namespace

// The saved rotation index is a position in this list, not an id, so inserting or reordering tips
// changes which one comes next. The ids have gaps (no 003 or 006) and the rotation does not read
// them.
std::vector<LoadingMessageItem> DefaultLoadingMessages() {
  return {
      {"lodmes001", "ケストローヴァは\n更新型の脱出ゲームです。\n<size=26>※コンテンツは随時追加されます</size>",
       "Kestrova is an evolving escape game. New content will be added regularly."},
      {"lodmes002", "１日１回ログインすると\n無料で1コインがもらえます。\n<size=26>※コインはミッション画面で受け取れます</size>",
       "Log in once a day to get 1 coin for free. You can receive them on the \"MISSION\" screen."},
      {"lodmes004", "ゲームは自動的にセーブされます。", "The game is saved automatically."},
      {"lodmes005",
       "不具合を見つけた場合は、\n『不具合報告』からご連絡ください。\n<size=26>※「不具合報告」ボタンはメニュー画面にあります</size>",
       "If you find a bug, please report it from the \"REPORT\" section."},
      {"lodmes007", "ミッションを達成すると\n無料でコインが貰えます。\n<size=26>※コインはミッション画面で受け取れます</size>",
       "Complete missions to get free coins. You can receive them on the \"MISSION\" screen."},
      {"lodmes008", "通知をオンにして、\n新作情報を受け取りましょう。",
       "Turn on notifications to get updates on new releases."},
      {"lodmes009", "アプリを削除すると\nデータは全て消えます。", "All data will be lost if you delete the app."},
  };
}

void LoadingController::Start() {
  MotSceneLoadManager& loader = MotSceneLoadManager::Of(GetEngine());
  const std::string next = loader.NextSceneName();
  if (next.empty()) {
    // Returning here starts no load and leaves the tip index where it was.
    KLOG_ERROR(kLog, "次にロードするシーン名が指定されていません！");
    return;
  }
  RefreshLoadingMessage();
  StartTask(LoadSceneTask(next));
}

void LoadingController::RefreshLoadingMessage() {
  platform::SaveStore& store = GetEngine().Saves();
  EnsureSystemRecord(store);
  platform::Text* text = _loadingMessageText.Get();
  if (!text || !store.FileExists(AppProperty::Define::FILE_NAME_SYSTEM) ||
      !store.FileExists(AppProperty::Define::FILE_NAME_CONFIG)) {
    return;
  }
  if (platform::Image* background = _loadingMessageBackgroundImage.Get()) {
    background->GetGameObject().SetActive(true);
    background->SetEnabled(true);
  }
  // The background is already on at this point. With a count of 0 the index would still become 0
  // and read past the end of the list.
  if (LoadingMessageItemList.empty()) return;

  SaveSystem system = LoadSystem(store);
  const int count = static_cast<int>(LoadingMessageItemList.size());
  // An index left by a longer list starts the rotation again.
  int index = system.systemLoadingMessageIndex;
  // With 7 tips, a stored 7 or -1 becomes 0.
  if (index < 0 || index >= count) index = 0;
  const LoadingMessageItem& item = LoadingMessageItemList[static_cast<std::size_t>(index)];
  text->text = IsEnglish(store) ? platform::WithNoBreakSpaces(item.loadingMessageEN) : item.loadingMessageJP;
  text->GetGameObject().SetActive(true);

  // With 7 tips, showing index 5 stores 6, and showing 6 stores 0. The step is saved on display,
  // so a load that fails later still uses up its tip.
  system.systemLoadingMessageIndex = index + 1 < count ? index + 1 : 0;
  SaveSystemRecord(store, system);
}

void LoadingController::SetProgress(float value) {
  platform::Slider* bar = progressBar.Get();
  if (!bar) return;
  bar->SetValue(std::clamp(value, 0.0f, 1.0f));
  if (platform::RectTransform* fill = _progressFill.Get()) {
    // Only the right edge moves; the anchor's y is written back unchanged.
    fill->SetAnchorMax({bar->NormalizedValue(), fill->anchorMax.y});
  }
}

void LoadingController::LogLoadErrors(const std::string& sceneName) const {
  const auto& errors = GetEngine().LastSceneErrors();
  KLOG_ERROR(kLog, "LoadingController: the scene \"{}\" could not be loaded", sceneName);
  for (const auto& error : errors) KLOG_ERROR(kLog, "LoadingController: {}", error);
}

// The name is taken by value because Start's local string is gone by the time the task resumes
// after a wait.
platform::Task LoadingController::LoadSceneTask(std::string sceneName) {
  platform::Engine& engine = GetEngine();
  // Replacing the current scene unloads the loading scene with it.
  const std::shared_ptr<platform::SceneLoadOperation> op = engine.LoadSceneAsync(sceneName);
  // Cleared once the load is requested, so a later loading screen without a new target stops at
  // Start's empty check.
  MotSceneLoadManager::Of(engine).SetNextSceneName("");
  op->allowSceneActivation = false;
  // Progress of 0.9 counts as loaded while activation is held back. Testing isDone as well lets an
  // operation that ends short of 0.9 reach the failure check.
  while (!op->isDone && op->progress < kProgressForActivation) {
    // Rescaled so the bar fills at the threshold: progress 0.45 gives 0.5.
    SetProgress(op->progress / kProgressForActivation);
    co_await platform::NextFrame{};
  }
  if (op->failed) {
    LogLoadErrors(sceneName);
    co_await LoadHomeAfterFailure(sceneName);
    co_return;
  }
  SetProgress(1.0f);
  co_await platform::WaitForSeconds{kHoldSeconds};
  op->allowSceneActivation = true;
  while (!op->isDone) co_await platform::NextFrame{};
}

platform::Task LoadingController::LoadHomeAfterFailure(std::string failedScene) {
  platform::Engine& engine = GetEngine();
  // Home itself was the target, so requesting it again would only repeat the failure.
  if (failedScene == AppProperty::SN::SN_SCENE_HOME) {
    ShowLoadError(false);
    co_return;
  }
  // Shown before the load is requested, so the dialog's root is already persistent when the home
  // scene replaces this one.
  ShowLoadError(true);
  const std::shared_ptr<platform::SceneLoadOperation> op = engine.LoadSceneAsync(AppProperty::SN::SN_SCENE_HOME);
  // Once the home scene is in, this controller is gone with its scene.
  while (!op->isDone) co_await platform::NextFrame{};
  if (!op->failed) co_return;
  LogLoadErrors(std::string(AppProperty::SN::SN_SCENE_HOME));
  // Swaps the going-home notice for the final one and takes the root's persistence back, as the
  // loading scene stays.
  ShowLoadError(false);
}

void LoadingController::ShowLoadError(bool goingHome) {
  const bool english = IsEnglish(GetEngine().Saves());
  const std::string message = goingHome ? (english ? kLoadErrorGoingHomeEN : kLoadErrorGoingHomeJP)
                                        : (english ? kLoadErrorNoHomeEN : kLoadErrorNoHomeJP);
  if (!goingHome) {
    // Staying: the error also stays on the loading screen once the dialog is closed.
    SetProgress(0.0f);
    // Written before the dialog is looked up, so the error appears on the screen even when no
    // dialog is set.
    if (platform::Text* text = _loadingMessageText.Get()) {
      text->text = message;
      text->GetGameObject().SetActive(true);
    }
  }
  DialogOkController* dialog = _loadErrorDialog.Get();
  if (!dialog) return;
  platform::GameObject* rootObject = &dialog->GetGameObject();
  while (rootObject->Parent()) rootObject = rootObject->Parent();
  platform::GameObject& root = *rootObject;
  // Going home, the notice is kept over the home scene until it is closed.
  root.SetPersistent(goingHome);
  // The callback can run after the loading scene is gone, so it captures a weak reference to the
  // root and not this controller.
  platform::Weak<platform::GameObject> keptRoot(&root);
  dialog->ShowDialog(english ? kLoadErrorTitleEN : kLoadErrorTitleJP, message, [keptRoot](bool) {
    platform::GameObject* kept = keptRoot.Get();
    // Only a root carried over to the home scene is destroyed on closing. When staying, the flag
    // is false and the root remains part of the loading scene.
    if (kept && kept->IsPersistent()) kept->Destroy();
  });
}

}  // namespace kestrova
