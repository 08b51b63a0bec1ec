// The checks of a walkthrough's `expect` lines, and the questions about the
// scene they share with the state print (which dialogs are shown, the
// stage's records, the result screen).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "progress/save_records.h"

namespace kestrova {

namespace platform {
class Component;
class Engine;
class GameObject;
class SaveStore;
}  // namespace platform

class BadgeCollectionCellView;
enum class MissionStatus : std::int32_t;
class ResultController;
class StoryController;
class StageManager;
class TutorialController;

// The words of an `expect` line after the verb (the check's name first),
// checked before the script plays; an empty string when they fit.
std::string CheckArgumentsError(const std::vector<std::string>& args);

// Runs the check `what` with its words: on any scene for the checks that
// need no stage (text, active, dialog, menu, setting, story, record, coins,
// free-coins), else on
// `stage` (an error when it is null). An empty string when it holds, else
// what was found instead.
std::string RunCheck(platform::Engine& engine, StageManager* stage, const std::string& what,
                     const std::vector<std::string>& args);

// `expect catalogue STAGE_ID MARK [BADGES]` on the home screen: the stage's
// cell shows that progress mark (or is unavailable) and those badges.
std::string RunCatalogueCheck(platform::Engine& engine, const std::vector<std::string>& args);

// Whether the object holds a dialog (nullopt: it holds none) and whether one
// of its dialogs is shown while the object is active.
std::optional<bool> DialogStateOf(const platform::GameObject& object, const platform::Engine& engine);

// The paths of the objects with a shown dialog, parents before children.
std::vector<std::string> ShownDialogPaths(const platform::Engine& engine);

// The stage's result screen, or the scene's when the stage names none.
const ResultController* ResultOf(const StageManager& stage, const platform::Engine& engine);

// The scene's story reader whose panel is shown, if any.
const StoryController* ShownStory(const platform::Engine& engine);
// The stage's tutorial (its `_tutorialController`), or null.
const TutorialController* TutorialOf(const StageManager& stage);

// The records of a stage: every entry of the record list whose id begins
// with the stage id in lower case and "_".
std::vector<SaveRecord> StageRecords(const platform::SaveStore& store, const std::string& stageId);

// ---- missions and the badge collection ----
// "locked", "unlocked" or "received".
std::string MissionStateWord(MissionStatus status);
// The badges a collection row shows (or, with `newMarks`, shows as new):
// "gold,silver,bronze" in that order, or "none".
std::string BadgeRowWords(const BadgeCollectionCellView& cell, bool newMarks);

}  // namespace kestrova
