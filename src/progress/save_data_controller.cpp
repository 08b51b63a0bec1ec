/*
 * Checks for and deletes a stage's progress file. The component methods pass the engine's store to
 * the free functions, which validate the stage id before building a file name from it. A refused
 * id is logged and then treated as having no save.
 */
#include "progress/save_data_controller.h"

#include "constants/app_property.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/save_store.h"

namespace kestrova {
namespace {

// Logs and refuses a stage id that could name a file outside the save folder.
bool CheckStageId(std::string_view stageId, std::string_view operation) {
  if (IsSafeStageId(stageId)) return true;
  KLOG_WARN("progress", "SaveDataController:{}: refused stage id \"{}\"", operation, stageId);
  return false;
}

}  // namespace

bool IsSafeStageId(std::string_view stageId) {
  // The length is given because the literal contains a NUL; without it the view would end there
  // and hold only the two slashes.
  constexpr std::string_view kForbidden("/\\\0", 3);
  // Two dots in a row are refused anywhere, so "a..b" fails while "a.b" passes.
  return stageId.find_first_of(kForbidden) == std::string_view::npos && stageId.find("..") == std::string_view::npos;
}

std::string StageSaveFileName(std::string_view stageId) {
  // Does not check the id, so callers must do that first.
  std::string name(AppProperty::Define::FILE_NAME_PREFIX);
  name += stageId;
  name += AppProperty::Define::FILE_NAME_EXTENSION;
  return name;
}

bool IsStageSaveDataExist(const platform::SaveStore& store, std::string_view stageId) {
  if (!CheckStageId(stageId, "IsSaveDataExist")) return false;
  // A damaged file reads as no save: there is nothing to continue.
  const std::string file = StageSaveFileName(stageId);
  return store.FileExists(file) && !store.FileDamaged(file);
}

void ResetStageSaveData(platform::SaveStore& store, std::string_view stageId) {
  if (!CheckStageId(stageId, "ResetSaveData")) return;
  const std::string file = StageSaveFileName(stageId);
  // Damaged files are deleted too, although IsStageSaveDataExist reports them as absent.
  if (store.FileExists(file)) store.DeleteFile(file);
}

bool SaveDataController::IsSaveDataExist(const std::string& stageId) const {
  return IsStageSaveDataExist(GetEngine().Saves(), stageId);
}

void SaveDataController::ResetSaveData(const std::string& stageId) {
  ResetStageSaveData(GetEngine().Saves(), stageId);
}

}  // namespace kestrova
