// The loading scene's controller: shows the next tip and a progress bar
// while the target scene (MotSceneLoadManager::NextSceneName) loads in the
// background, holds the finished load 1.5 seconds and then switches to it.
//
// A target that does not load never leaves the player waiting: the errors
// are logged (file and position), the home scene is loaded instead and an OK
// dialog over it says so. Should the home scene not load either, the loading
// scene stays with the error shown; nothing is tried again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/task.h"
#include "platform/ui.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

struct LoadingMessageItem {
  std::string loadingMessageId;
  std::string loadingMessageJP;
  std::string loadingMessageEN;

  template <class V>
  void Fields(V& v) {
    v("loadingMessageId", loadingMessageId);
    v("loadingMessageJP", loadingMessageJP);
    v("loadingMessageEN", loadingMessageEN);
  }
};

// The game's tips, in rotation order (English with plain spaces).
std::vector<LoadingMessageItem> DefaultLoadingMessages();

class LoadingController : public platform::Component {
  KESTROVA_COMPONENT("LoadingController")
 public:
  platform::ComponentRef<platform::Slider> progressBar;  // 0 to 1; optional
  platform::ComponentRef<platform::Image> _loadingMessageBackgroundImage;  // shown with a tip
  platform::ComponentRef<platform::Text> _loadingMessageText;  // optional
  std::vector<LoadingMessageItem> LoadingMessageItemList = DefaultLoadingMessages();
  // The notice shown when the target does not load; its object is a root of
  // the loading scene, kept over the home scene until the player closes it.
  platform::ComponentRef<DialogOkController> _loadErrorDialog;
  // The bar's filled part: its right anchor follows the bar's value (optional).
  platform::ComponentRef<platform::RectTransform> _progressFill;

  template <class V>
  void Fields(V& v) {
    v("progressBar", progressBar);
    v("_loadingMessageBackgroundImage", _loadingMessageBackgroundImage);
    v("_loadingMessageText", _loadingMessageText);
    v("LoadingMessageItemList", LoadingMessageItemList);
    v("_loadErrorDialog", _loadErrorDialog);
    v("_progressFill", _progressFill);
  }

  // Shows the tip at the system record's index and advances the index.
  void RefreshLoadingMessage();

  static constexpr float kProgressForActivation = 0.9f;
  static constexpr float kHoldSeconds = 1.5f;

 protected:
  void Start() override;

 private:
  platform::Task LoadSceneTask(std::string sceneName);
  // The target did not load: home with a notice, or stay with the error.
  platform::Task LoadHomeAfterFailure(std::string failedScene);
  void SetProgress(float value);
  void LogLoadErrors(const std::string& sceneName) const;
  void ShowLoadError(bool goingHome);
};

}  // namespace kestrova
