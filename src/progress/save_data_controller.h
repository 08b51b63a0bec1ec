// Whole-file operations on a stage's own progress file "f_" + stage id + ".es3":
// whether it exists (the stage is in progress) and deleting it (the player
// starts the stage over). The global records are never touched here.
#pragma once

#include <string>
#include <string_view>

#include "platform/game_object.h"

namespace kestrova {

namespace platform {
class SaveStore;
}

// Whether a stage id can name a file inside the save folder: no '/', '\\',
// ".." or NUL. Stage ids come from scene names, which are outside data.
bool IsSafeStageId(std::string_view stageId);

// "f_" + stage id + ".es3".
std::string StageSaveFileName(std::string_view stageId);

// The same operations on a store; false / nothing for an unsafe stage id.
bool IsStageSaveDataExist(const platform::SaveStore& store, std::string_view stageId);
void ResetStageSaveData(platform::SaveStore& store, std::string_view stageId);

// Scene component of the home and stage scenes, working on the engine's store.
class SaveDataController : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("SaveDataController")

 public:
  // True when the stage's progress file exists.
  bool IsSaveDataExist(const std::string& stageId) const;
  // Deletes the stage's progress file if it exists; otherwise does nothing.
  void ResetSaveData(const std::string& stageId);
};

}  // namespace kestrova
