// The stage's progress store: the lists, their lookups and updates, when each
// list is written to the stage file or the hint file, and how a stage loads
// them when it starts.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "progress/global_records.h"
#include "stage/stage_fixture.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::MakeEntry;
using test::StageFixture;

// The keys StageKeys looks for. A list saved under a key that is not named here would go unnoticed
// by the tests that compare key sets. Hints are left out because they have a file of their own.
const std::vector<std::string> kStageKeys = {"rooms", "items", "keyevents", "sysevents", "gimmicks"};

// The keys of the stage file that exist.
std::set<std::string> StageKeys(StageFixture& stage) {
  // Asks the store itself and not the manager's lists, so a change held only in memory does not
  // show up. A set makes the comparison independent of order.
  std::set<std::string> keys;
  for (const std::string& key : kStageKeys) {
    if (stage.Saves().KeyExists(key, "f_" + stage.StageId() + ".es3")) keys.insert(key);
  }
  return keys;
}

// Reads the hint list back from its file, not from the manager. An empty optional is unequal to
// every vector, so a list that was not written fails the comparison in the tests.
std::optional<std::vector<SaveHint>> SavedHints(StageFixture& stage) {
  return stage.Saves().Load<std::vector<SaveHint>>("hints", "f_" + stage.StageId() + "_hints.es3");
}

TEST(ProgressStoreTest, FileNamesCarryTheStageIdUnchanged) {
  // The id has an underscore and mixed case, so any change to its form would show in the names.
  // Other tests here build the same two names by hand and must follow if the pattern changes.
  StageFixture stage("Series02_StageB");
  stage.Begin("");
  EXPECT_EQ(stage.Manager().GetSeriesAndStageId(), "Series02_StageB");
  EXPECT_EQ(stage.Manager().StageFileName(), "f_Series02_StageB.es3");
  EXPECT_EQ(stage.Manager().HintFileName(), "f_Series02_StageB_hints.es3");
}

TEST(ProgressStoreTest, EachListIsWrittenWhenItChangesAndOnlyThen) {
  struct Case {
    const char* name;
    std::function<void(StageFixture&)> change;
    std::set<std::string> written;  // keys of the stage file afterwards
  };
  // The last argument of the Add calls decides whether the list is written: ke_a with false leaves
  // the file without keys, with true it stores keyevents. Each row names the complete set of keys
  // expected.
  const std::vector<Case> cases = {
      {"nothing yet", [](StageFixture&) {}, {}},
      {"a room", [](StageFixture& s) { s.Manager().SaveProcessForRoom("r02"); }, {"rooms"}},
      {"a key event in memory only", [](StageFixture& s) { s.Manager().AddKeyEventInSaveData("ke_a", true, false); },
       {}},
      {"a key event", [](StageFixture& s) { s.Manager().AddKeyEventInSaveData("ke_a", true, true); }, {"keyevents"}},
      {"a system event", [](StageFixture& s) { s.Manager().AddSystemEventInSaveData("sy_a", true, true); },
       {"sysevents"}},
      {"a gimmick entry", [](StageFixture& s) { s.Manager().AddGimmickInSaveData("gimmick_a", false, true); },
       {"gimmicks"}},
      {"an item", [](StageFixture& s) { s.Manager().AddItem("coin", true); }, {"items"}},
      {"an object action is never stored",
       [](StageFixture& s) {
         TouchEvent& area = s.AddTouchArea("r01", "Drawer", {MakeEntry(TouchEventType::OBJECT_ACTION, "ac_drawer")});
         area.OnPointerDown({});
         // Shows that the action did take place, so the empty key set means it was not stored and
         // not that the tap did nothing. A failure here leaves only the lambda.
         ASSERT_TRUE(s.Manager().IsExecutedEvent("ac_drawer"));
       },
       {}},
      {"a move by event saves the room",
       [](StageFixture& s) {
         TouchEvent& area = s.AddTouchArea("r01", "Door", {MakeEntry(TouchEventType::MOVE_ROOM, "r02")});
         area.OnPointerDown({});
       },
       {"rooms"}},
      {"a system event entry",
       [](StageFixture& s) {
         // The entry has no event of its own, only the system event attached to it, so sysevents
         // is the one key expected.
         TouchEventItem entry = MakeEntry(TouchEventType::EVENT_NULL, "");
         entry.isSystemEvent = true;
         entry.systemEventId = "sy_seen";
         s.AddTouchArea("r01", "Look", {entry}).OnPointerDown({});
       },
       {"sysevents"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stage for each case keeps the writes of one change out of the next. Starting in r01
    // must write nothing itself, which the first row checks.
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddRoom("r02");
    stage.Begin("r01");
    c.change(stage);
    // Compares the whole set, so a change that also writes some other list fails just like one
    // that writes nothing.
    EXPECT_EQ(StageKeys(stage), c.written);
    EXPECT_EQ(fs::exists(stage.StageFilePath()), !c.written.empty()) << "the stage file is made by the first write";
    EXPECT_FALSE(fs::exists(stage.HintFilePath()));
  }
}

TEST(ProgressStoreTest, SavedListsHoldTheWholeListInOrder) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& manager = stage.Manager();
  manager.AddKeyEventInSaveData("ke_a", true, true);
  // Kept in memory only at this point. It reaches the file with the next call, because that call
  // writes the whole list and not just the entry it changed.
  manager.AddKeyEventInSaveData("ke_b", false, false);
  manager.AddKeyEventInSaveData("ke_a", false, true);  // the existing entry changes
  const SaveGimmick started{"gimmick_lock", {0, 1, 2}, false};
  manager.SaveProcessForGimmick(true, &started);
  // Finds the entry added above and sets its last field to true. The numbers 0, 1, 2 have to
  // survive the update.
  manager.AddGimmickInSaveData("gimmick_lock", true, true);
  manager.SaveProcessForGimmick(true, nullptr);  // nothing to add: saves the list as it is
  manager.SaveProcessForRoom("r01");
  manager.SaveProcessForRoom("r02");

  EXPECT_EQ(stage.Saved<std::vector<SaveKeyEvent>>("keyevents"),
            (std::vector<SaveKeyEvent>{{"ke_a", false}, {"ke_b", false}}));
  EXPECT_EQ(stage.Saved<std::vector<SaveGimmick>>("gimmicks"),
            (std::vector<SaveGimmick>{{"gimmick_lock", {0, 1, 2}, true}}));
  EXPECT_EQ(manager.LoadSavedRoomId(), "r02") << "the last completed move";
}

TEST(ProgressStoreTest, UndoKeyEventToggledThreeTimesLeavesOneExecutedEntry) {
  StageFixture stage;
  stage.AddRoom("r01");
  TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_lever");
  entry.isUndoEvent = true;
  TouchEvent& area = stage.AddTouchArea("r01", "Lever", {entry});
  stage.Begin("r01");

  // The taps leave the event executed, not executed, then executed again. The comparison also
  // fails if a tap adds a second entry instead of changing the first.
  for (int i = 0; i < 3; ++i) area.OnPointerDown({});
  EXPECT_EQ(stage.Saved<std::vector<SaveKeyEvent>>("keyevents"), (std::vector<SaveKeyEvent>{{"ke_lever", true}}));
}

TEST(ProgressStoreTest, LookupsAndUpdatesTakeTheFirstEntryWithTheId) {
  StageFixture stage;
  // Written before Begin, since the lists are loaded when the stage starts. The two sy_a entries
  // disagree, so the result shows which one is used.
  ASSERT_TRUE(stage.Saves().Save("sysevents",
                                 std::vector<SaveSystemEvent>{{"sy_a", false}, {"sy_b", true}, {"sy_a", true}},
                                 "f_" + stage.StageId() + ".es3"));
  stage.Begin("");
  StageManager& manager = stage.Manager();
  // The lookup returns a pointer into the manager's own list. As with any vector element, it may
  // dangle once the list grows.
  EXPECT_EQ(manager.SystemEventExistsInSaveData("sy_a"), &manager.SaveSystemEventList()[0]);
  // The first sy_a is false and decides the answer, although the third entry has the same id and
  // is true.
  EXPECT_FALSE(manager.IsExecutedEvent("sy_a"));
  EXPECT_EQ(manager.SystemEventExistsInSaveData("sy_missing"), nullptr);

  // Changes the first sy_a in memory and returns the updated entry. The list must still have three
  // entries, with no new one added at the end.
  const SaveSystemEvent updated = manager.AddSystemEventInSaveData("sy_a", true, false);
  EXPECT_EQ(updated, (SaveSystemEvent{"sy_a", true}));
  EXPECT_EQ(manager.SaveSystemEventList(),
            (std::vector<SaveSystemEvent>{{"sy_a", true}, {"sy_b", true}, {"sy_a", true}}));
}

TEST(ProgressStoreTest, HintsAndAnswersUnlockInTheHintFile) {
  StageFixture stage;
  stage.Begin("");
  StageManager& manager = stage.Manager();

  manager.UnlockAnswer("hint01");  // no hint unlocked yet: nothing changes, nothing is written
  EXPECT_FALSE(manager.IsAnswerUnlock("hint01"));
  EXPECT_FALSE(fs::exists(stage.HintFilePath()));
  // Empty ids are ignored in both calls, so the hint file is still not created.
  manager.UnlockHint("");
  manager.UnlockAnswer("");
  EXPECT_FALSE(fs::exists(stage.HintFilePath()));

  manager.UnlockHint("hint01");
  EXPECT_TRUE(manager.IsHintUnlock("hint01"));
  EXPECT_FALSE(manager.IsAnswerUnlock("hint01"));
  manager.UnlockHint("hint02");
  // hint02 was added in between, so the answer must be matched by id; taking the newest entry
  // would unlock the wrong one.
  manager.UnlockAnswer("hint01");
  manager.UnlockHint("hint01");  // already unlocked: the entry stays as it is
  EXPECT_EQ(SavedHints(stage), (std::vector<SaveHint>{{"hint01", true, true}, {"hint02", true, false}}));
  EXPECT_FALSE(fs::exists(stage.StageFilePath())) << "hints never go to the stage file";
  EXPECT_FALSE(manager.IsHintUnlock("hint03"));
}

TEST(ProgressStoreTest, UnlockingAllReplacesTheHintList) {
  StageFixture stage;
  stage.Begin("");
  StageManager& manager = stage.Manager();
  manager.UnlockHint("old_hint");
  manager.UnlockHint("hint02");

  // Three ids give two entries, because the empty one is skipped. hint02 had only its hint
  // unlocked and now has its answer too, while old_hint is dropped because it is not in the new
  // list.
  manager.UnlockAllHintsAndAnswers({"hint01", "", "hint02"});
  EXPECT_EQ(SavedHints(stage), (std::vector<SaveHint>{{"hint01", true, true}, {"hint02", true, true}}));
  EXPECT_FALSE(manager.IsHintUnlock("old_hint"));
}

TEST(ProgressStoreTest, StartingLoadsEveryStoredListAndLeavesMissingOnesEmpty) {
  // The key entry has a count of 0 and must still be loaded as it stands, not dropped as empty.
  const std::vector<SaveItem> items = {{"coin", 2}, {"key", 0}};
  const std::vector<SaveKeyEvent> keyEvents = {{"ke_a", true}, {"ke_b", false}};
  const std::vector<SaveSystemEvent> systemEvents = {{"sy_a", true}};
  const std::vector<SaveGimmick> gimmicks = {{"gimmick_a", {3, 1}, false}};
  const std::vector<SaveHint> hints = {{"hint01", true, false}};

  struct Case {
    const char* name;
    std::set<std::string> stored;  // keys written before the stage starts
  };
  const std::vector<Case> cases = {
      {"everything", {"items", "keyevents", "sysevents", "gimmicks", "hints"}},
      {"only key events", {"keyevents"}},
      {"only the hint file", {"hints"}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageFixture stage;
    platform::SaveStore& store = stage.Saves();
    const std::string file = "f_" + stage.StageId() + ".es3";
    // Only the lists the case names are written, and before Begin, so the others really are
    // missing when the stage loads.
    if (c.stored.count("items")) {
      ASSERT_TRUE(store.Save("items", items, file));
    }
    if (c.stored.count("keyevents")) {
      ASSERT_TRUE(store.Save("keyevents", keyEvents, file));
    }
    if (c.stored.count("sysevents")) {
      ASSERT_TRUE(store.Save("sysevents", systemEvents, file));
    }
    if (c.stored.count("gimmicks")) {
      ASSERT_TRUE(store.Save("gimmicks", gimmicks, file));
    }
    if (c.stored.count("hints")) {
      ASSERT_TRUE(store.Save("hints", hints, "f_" + stage.StageId() + "_hints.es3"));
    }
    stage.Begin("");
    const StageManager& manager = stage.Manager();

    EXPECT_EQ(manager.SaveItemList(), c.stored.count("items") ? items : std::vector<SaveItem>{});
    EXPECT_EQ(manager.SaveKeyEventList(), c.stored.count("keyevents") ? keyEvents : std::vector<SaveKeyEvent>{});
    EXPECT_EQ(manager.SaveSystemEventList(),
              c.stored.count("sysevents") ? systemEvents : std::vector<SaveSystemEvent>{});
    EXPECT_EQ(manager.SaveGimmickList(), c.stored.count("gimmicks") ? gimmicks : std::vector<SaveGimmick>{});
    EXPECT_EQ(manager.SaveHintList(), c.stored.count("hints") ? hints : std::vector<SaveHint>{});
    // No case stores a room, so there is no saved room even when all the other lists are present.
    EXPECT_FALSE(manager.LoadSavedRoomId().has_value());
    // Stored hints alone do not count as save data. With everything stored 5 > 1 holds, and with
    // only key events 1 > 0 holds, but with only hints 1 > 1 is false, as is 0 > 0 with nothing.
    EXPECT_EQ(manager.IsSaveDataExist(), c.stored.size() > (c.stored.count("hints") ? 1u : 0u));
  }
}

TEST(ProgressStoreTest, StartingLoadsTheGlobalRecordsAndUploadFlags) {
  StageFixture stage;
  std::vector<SaveRecord> records;
  EarnRecord(records, StageClearRecordId(stage.StageId()), "2024-01-01 00:00:00");
  ASSERT_TRUE(SaveRecordList(stage.Saves(), records));
  ASSERT_TRUE(SaveSendDataList(stage.Saves(), {{stage.StageId(), true, false, false, false, false}}));
  stage.Begin("");

  EXPECT_EQ(stage.Manager().SaveRecordList(), records);
  // Must stop the test on a mismatch, because front() on an empty list is undefined.
  ASSERT_EQ(stage.Manager().SaveSendDataList().size(), 1u);
  EXPECT_EQ(stage.Manager().SaveSendDataList().front().sendDataId, stage.StageId());
}

TEST(ProgressStoreTest, RestartDeletesTheStageFileButKeepsTheHints) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  StageManager& manager = stage.Manager();
  manager.SaveProcessForRoom("r01");
  manager.AddItem("coin", true);
  manager.SaveProcessForKeyEvent("ke_a");
  manager.AddSystemEventInSaveData("sy_a", true, true);
  manager.UnlockHint("hint01");
  manager.UnlockAnswer("hint01");
  // Confirms that there is something to delete; otherwise the checks after the restart would pass
  // on a stage that had saved nothing.
  ASSERT_TRUE(manager.IsSaveDataExist());

  manager.DeleteSaveData();
  EXPECT_FALSE(fs::exists(stage.StageFilePath()));
  EXPECT_TRUE(fs::exists(stage.HintFilePath()));

  // The stage starts again: an empty stage, the unlocked hints still there.
  manager.InitProcess();
  // The same manager is used again, so its lists still come from the first run until these two
  // calls replace them. Deleting the file alone would not be enough for the empty lists expected
  // below.
  manager.LoadProcess();
  EXPECT_FALSE(manager.IsSaveDataExist());
  EXPECT_FALSE(manager.LoadSavedRoomId().has_value());
  EXPECT_TRUE(manager.SaveItemList().empty());
  EXPECT_TRUE(manager.SaveKeyEventList().empty());
  EXPECT_TRUE(manager.SaveSystemEventList().empty());
  // Both unlocks come back from the hint file, which the deletion left in place.
  EXPECT_TRUE(manager.IsHintUnlock("hint01"));
  EXPECT_TRUE(manager.IsAnswerUnlock("hint01"));
}

}  // namespace
}  // namespace kestrova
