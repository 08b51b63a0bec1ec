/*
 * Finds or creates the one manager object an engine keeps, then swaps the current scene for the
 * loading scene in a background task. The target name stays stored for that scene to read, and the
 * task clears it when it has to load the target itself.
 */
#include "toolkit/mot_scene_load_manager.h"

#include <memory>

#include "constants/app_property.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace kestrova {

MotSceneLoadManager& MotSceneLoadManager::Of(platform::Engine& engine) {
  for (const auto& root : engine.Roots()) {
    if (root->IsDestroying() || !root->IsPersistent() || root->Name() != kObjectName) continue;
    if (auto* manager = root->GetComponent<MotSceneLoadManager>(); manager && !manager->IsDestroying()) {
      return *manager;
    }
  }
  platform::GameObject& object = engine.CreateObject(std::string(kObjectName));
  object.SetPersistent(true);
  return object.AddComponent<MotSceneLoadManager>();
}

void MotSceneLoadManager::LoadSceneWithLoading(std::string_view nextScene) {
  platform::log::Trace("MotSceneLoadManager", "LoadSceneWithLoading");
  SetNextSceneName(nextScene);
  if (_nextSceneName.empty() || _loadTask != 0) return;
  _loadTask = StartTask(LoadLoadingScene());
}

platform::Task MotSceneLoadManager::LoadLoadingScene() {
  platform::Engine& engine = GetEngine();
  const std::shared_ptr<platform::SceneLoadOperation> op = engine.LoadSceneAsync(AppProperty::SN::SN_SCENE_LOADING);
  while (!op->isDone) co_await platform::NextFrame{};
  // Reset on success and failure alike, or IsLoading would stay true and later calls could not
  // start another load.
  _loadTask = 0;
  if (!op->failed) co_return;
  KLOG_ERROR("toolkit", "MotSceneLoadManager: the loading scene did not load; loading \"{}\" directly",
             _nextSceneName);
  // Copied first, because the clear on the next line would empty the name LoadScene needs.
  const std::string target = _nextSceneName;
  _nextSceneName.clear();
  if (!engine.LoadScene(target)) {
    for (const auto& error : engine.LastSceneErrors()) KLOG_ERROR("toolkit", "MotSceneLoadManager: {}", error);
  }
}

}  // namespace kestrova
