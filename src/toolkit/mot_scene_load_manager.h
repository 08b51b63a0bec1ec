// Scene changes through the loading scene: the scene that leaves names its
// target here and the loading scene ("LoadingScene") loads it while it shows
// its tip and progress bar.
//
// The target has to outlive the scene that sets it, for the whole run, yet
// belong to one engine (tests run many): it is kept on the persistent root
// object "MotSceneLoadManager", made in the engine on first use and kept
// across every scene load. Of(engine) finds or makes it; nothing about it
// lives outside the engine.
#pragma once

#include <string>
#include <string_view>

#include "platform/game_object.h"
#include "platform/task.h"

namespace kestrova {

class MotSceneLoadManager : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("MotSceneLoadManager")
 public:
  static constexpr std::string_view kObjectName = "MotSceneLoadManager";

  // The engine's manager, made (on a persistent root object) when missing.
  static MotSceneLoadManager& Of(platform::Engine& engine);

  // The scene the loading scene is to load; empty when none is set.
  const std::string& NextSceneName() const { return _nextSceneName; }
  void SetNextSceneName(std::string_view sceneName) { _nextSceneName = std::string(sceneName); }

  // Remembers `nextScene` and, when it is not empty, replaces the current
  // scene with the loading scene (in the background, over the next frames).
  // Asked again while the loading scene is on its way, only the target
  // changes. Should the loading scene itself not load, the target is loaded
  // directly, so the player is never left where the exit started.
  void LoadSceneWithLoading(std::string_view nextScene);
  // Whether the loading scene is on its way.
  bool IsLoading() const { return _loadTask != 0; }

 private:
  platform::Task LoadLoadingScene();

  std::string _nextSceneName;
  platform::TaskId _loadTask = 0;
};

}  // namespace kestrova
