// The hub's side of the stage's progress (stage_progress.cpp): binding it to
// the running stage when the scene wakes, and loading it.
#include "stage/stage_manager.h"

#include "aids/stage_hint_checks.h"
#include "home/asset_bundle_manager.h"
#include "platform/engine.h"

namespace kestrova {

void StageManager::InitProcess() {
  _currentSceneName = GetEngine().ActiveSceneName();
  _seriesAndStageId.clear();
  _seriesAndStageId.reserve(64);
  _seriesAndStageId = _currentSceneName;
  _progress.Reset(GetEngine().Saves(), _seriesAndStageId);
}

void StageManager::LoadProcess() {
  _progress.Load();
  const std::string bundle = StagePackageName(kAssetBundlePrefix, _seriesAndStageId);
  _hintItems.InitProcess(bundle, StageHintChecks(GetEngine(), bundle));
  RefreshItemListView();
  HideRoomName();
}

StageProgress* FindStageProgress(platform::Engine& engine) {
  StageManager* stage = StageManager::Instance(engine);
  return stage ? &stage->Progress() : nullptr;
}

}  // namespace kestrova
