// What a resume of a walkthrough compares: the interface a save does not
// hold, the save folder's contents, and the record of a clean run.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "aids/memo_controller.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "stage/gimmick_manager.h"
#include "stage/stage_components.h"
#include "stage/stage_manager.h"
#include "stage/walkthrough.h"
#include "stage/walkthrough_checks.h"
#include "ui/menu_controller.h"
#include "ui/result_controller.h"
#include "ui/story_controller.h"
#include "ui/tutorial_controller.h"

namespace kestrova {

namespace {

// Builds the values by which two runs of a walkthrough can be compared: a JSON picture of the
// interface, a digest of the save files, and a reference that holds lists of both with commit
// counts. InterfaceContext reads the live scene, while SaveFolderDigest hashes the text that
// SaveFolderContents makes from the folder. Both sort what has no fixed order, so equal states
// give equal results. ResumeReference goes to JSON and back, and its reader checks the shape
// before it accepts anything.
platform::Json Optional(const std::optional<std::string>& value) {
  return value ? platform::Json(*value) : platform::Json(nullptr);
}

}  // namespace

// Without a stage the result holds only "scene". With one, every key below is written, and a
// missing value becomes null or false, so a comparison sees a change of value and not a key that
// comes and goes.
platform::Json InterfaceContext(platform::Engine& engine) {
  platform::Json context = platform::Json::object();
  context["scene"] = engine.ActiveSceneName();
  // Instance is asked only once the scene is known to hold a StageManager.
  StageManager* stage = engine.FindObjectOfType<StageManager>() ? StageManager::Instance(engine) : nullptr;
  if (!stage) return context;
  context["title"] = stage->IsStageTitleActive();
  context["room"] = Optional(stage->GetCurrentRoomId());
  context["selectedItem"] = Optional(stage->GetSelectedItemId());
  context["popupItem"] = Optional(stage->GetPopupItemId());
  // The state shown in the popup (the last one stays known after it closed).
  context["itemState"] = stage->GetPopupItemId() ? Optional(stage->GetCurrentItemStateId()) : platform::Json(nullptr);
  const GimmickManager* gimmick = stage->CurrentGimmick();
  context["gimmick"] = gimmick ? platform::Json(gimmick->GimmickId()) : platform::Json(nullptr);
  context["message"] = stage->CurrentMessageId().empty()
                           ? platform::Json(nullptr)
                           : platform::Json{{"id", stage->CurrentMessageId()}, {"line", stage->CurrentMessageIndex()}};
  const StoryController* story = ShownStory(engine);
  // The page is written counting from one, so CurrentPage 0 becomes 1; the tutorial's page further
  // down is written as it is.
  context["story"] = story ? platform::Json{{"id", story->CurrentStoryId()},
                                            {"page", story->CurrentPage() + 1},
                                            {"line", story->CurrentLine()}}
                           : platform::Json(nullptr);
  const ResultController* result = ResultOf(*stage, engine);
  context["result"] = result != nullptr && result->IsShown();
  const TutorialController* tutorial = TutorialOf(*stage);
  context["tutorial"] = tutorial && tutorial->IsShown() ? platform::Json(tutorial->CurrentPage()) : platform::Json(nullptr);
  const MenuController* menu = engine.FindObjectOfType<MenuController>(true);
  context["menuOpen"] = menu != nullptr && menu->IsMenuActive();
  const MemoController* memo = engine.FindObjectOfType<MemoController>(true);
  context["memo"] = memo != nullptr && memo->IsMemoShown();
  context["dialogs"] = ShownDialogPaths(engine);
  // The object actions done (a drawer pulled open): in memory only.
  platform::Json actions = platform::Json::array();
  for (const auto& action : stage->ObjectActionItems()) {
    if (action.isExecuted) actions.push_back(action.actionId);
  }
  // Sorted so that the order in which the stage lists its actions does not count as a difference.
  std::sort(actions.begin(), actions.end());
  context["objectActions"] = std::move(actions);
  context["touch"] = stage->IsAvailableTouch();
  context["eventProcessing"] = stage->IsEventProcessing();
  // The state each item's popup opens in: kept in memory only, so a new
  // process opens every item in its first state.
  std::vector<ItemInfo*> items;
  // One vector is passed for all roots, so the items of the whole scene end up together.
  for (const auto& root : engine.Roots()) root->GetComponentsInChildren(items, true);
  platform::Json states = platform::Json::object();
  // Only the held items not in their first state (the state a popup opens in).
  for (const ItemInfo* item : items) {
    // The first state's id is the item id with "a" added: for an item "key", "keya" is left out
    // and "keyb" is recorded. An item with no state id yet is left out too.
    if (!item->itemCurrentStateID.empty() && item->itemCurrentStateID != item->itemId + "a" &&
        stage->FindListItemButton(item->itemId) != nullptr) {
      states[item->itemId] = item->itemCurrentStateID;
    }
  }
  context["itemStates"] = std::move(states);
  return context;
}

// Gives one text for the folder: for each save file its name, then its JSON in uniform layout.
// `adjust` may be empty; otherwise it can change the parsed JSON before it is written out, so a
// caller can even out values that should not count.
std::string SaveFolderContents(const std::filesystem::path& folder, const SaveFileAdjustment& adjust) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // The error code keeps a missing folder from throwing; the loop then has no entries and the text
  // is empty, as for a folder without save files.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code typeError;
    // symlink_status does not follow links, so a link to a save file is not a regular file and is
    // passed over.
    if (entry.symlink_status(typeError).type() == std::filesystem::file_type::regular &&
        entry.path().extension() == ".es3") {
      files.push_back(entry.path());
    }
  }
  // A directory is listed in no promised order, and without the sort equal folders could give
  // different texts.
  std::sort(files.begin(), files.end());
  std::string contents;
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // With exceptions off, bad JSON comes back as a discarded value. Such a file still counts, by
    // its raw bytes behind the word "unparsed", and `adjust` does not see it.
    platform::Json parsed = platform::Json::parse(bytes, nullptr, false);
    if (adjust && !parsed.is_discarded()) adjust(file.filename().string(), parsed);
    contents += file.filename().string() + "\n";
    contents += parsed.is_discarded() ? "unparsed " + bytes : parsed.dump();
    contents += "\n";
  }
  return contents;
}

std::string SaveFolderDigest(const std::filesystem::path& folder, const SaveFileAdjustment& adjust) {
  // FNV-1a, 64 bits: enough to tell a walkthrough's few hundred states apart.
  std::uint64_t hash = 14695981039346656037ull;
  // The bytes are taken as unsigned: a signed 0xE9 would be widened with ones and flip the upper
  // 56 bits of the hash as well.
  for (const unsigned char c : SaveFolderContents(folder, adjust)) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Padded to 16 digits, so all digests have the same length. An empty or missing folder gives the
  // starting value, cbf29ce484222325.
  return fmt::format("{:016x}", hash);
}

// The keys have to match those FromJson asks for.
platform::Json ResumeReference::ToJson() const {
  return platform::Json{{"commitsBefore", commitsBefore},
                        {"commitsAfter", commitsAfter},
                        {"contexts", contexts},
                        {"digests", digests}};
}

std::optional<ResumeReference> ResumeReference::FromJson(const platform::Json& json, std::string& error) {
  const auto has = [&](const char* key, bool array) {
    // The order matters: the key is looked up only in an object, and read only once it is known to
    // be there, since indexing a const JSON value with a missing key is undefined. A count of -1
    // or 1.5 is not unsigned and fails.
    return json.is_object() && json.contains(key) && (array ? json[key].is_array() : json[key].is_number_unsigned());
  };
  if (!has("commitsBefore", false) || !has("commitsAfter", true) || !has("contexts", true) || !has("digests", true)) {
    error = "not a resume reference (commitsBefore, commitsAfter, contexts and digests are needed)";
    return std::nullopt;
  }
  ResumeReference reference;
  reference.commitsBefore = json["commitsBefore"].get<std::uint64_t>();
  for (const auto& count : json["commitsAfter"]) {
    if (!count.is_number_unsigned()) {
      error = "commitsAfter holds something other than a count";
      return std::nullopt;
    }
    reference.commitsAfter.push_back(count.get<std::uint64_t>());
  }
  // Contexts are taken over as they are, with no check of their content.
  for (const auto& context : json["contexts"]) reference.contexts.push_back(context);
  for (const auto& digest : json["digests"]) {
    if (!digest.is_string()) {
      error = "digests holds something other than a text";
      return std::nullopt;
    }
    reference.digests.push_back(digest.get<std::string>());
  }
  // Contexts and commit counts belong together by position, so 3 contexts with 2 counts are
  // refused. The digests need not match that length, but there must be at least one.
  if (reference.contexts.size() != reference.commitsAfter.size() || reference.digests.empty()) {
    error = "the contexts and commit counts do not match up";
    return std::nullopt;
  }
  return reference;
}

}  // namespace kestrova
