// The condition language: which event ids count as executed, and when a
// restriction (alternative groups plus a closing list) lets an event apply.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "stage/stage_fixture.h"
#include "stage/stage_manager.h"

namespace kestrova {
namespace {

using test::MakeEntry;
using test::StageFixture;

using Group = std::vector<std::pair<std::string, bool>>;

// Turns the short form used in the tables into the stage's own types. Each pair is an event id and
// the state it must have, so {"ke_open", false} asks that ke_open is not executed. An empty group
// stays in the result as an item with no conditions.
std::vector<AndOrLockRestrictListItem> Groups(const std::vector<Group>& groups) {
  std::vector<AndOrLockRestrictListItem> out;
  for (const Group& group : groups) {
    AndOrLockRestrictListItem item;
    for (const auto& [id, executed] : group) item.andOrLockRestrictEnableListItem.push_back({id, executed});
    out.push_back(std::move(item));
  }
  return out;
}

// A stage whose progress holds: key events "ke_open" and "k" executed,
// "ke_undone" recorded but undone, "gimmick_door" (a one-time gimmick event)
// and "xx_other" executed as key events, a duplicate "ke_dup" executed first
// and undone second; system event "sy_on"; gimmicks "gimmick_done" solved and
// "gimmick_open" not; object actions "ac_open" (open) and "ac_closed"
// (touched twice).
class ConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SaveStore& store = stage.Saves();
    // The progress file is named after the stage id, and all three lists go into it under separate
    // keys. They have to be saved before Begin, which is when the stage takes them up.
    const std::string file = "f_" + stage.StageId() + ".es3";
    ASSERT_TRUE(store.Save("keyevents",
                           std::vector<SaveKeyEvent>{{"ke_open", true},
                                                     {"k", true},
                                                     {"ke", true},
                                                     {"ke_undone", false},
                                                     {"gimmick_door", true},
                                                     {"xx_other", true},
                                                     {"ke_dup", true},
                                                     {"ke_dup", false}},
                           file));
    ASSERT_TRUE(store.Save("sysevents", std::vector<SaveSystemEvent>{{"sy_on", true}}, file));
    const std::vector<SaveGimmick> gimmicks = {{"gimmick_done", {1, 2}, true}, {"gimmick_open", {}, false}};
    ASSERT_TRUE(store.Save("gimmicks", gimmicks, file));
    stage.AddRoom("r01");
    stage.Begin("r01");
    // Object actions are not part of the saved lists, so they are set up after Begin. The first
    // call for an id opens it and the next one switches it: ac_open is called once and stays open,
    // ac_closed twice and ends closed.
    manager().AddOrSwitchObjectActionItem(MakeEntry(TouchEventType::OBJECT_ACTION, "ac_open"));
    manager().AddOrSwitchObjectActionItem(MakeEntry(TouchEventType::OBJECT_ACTION, "ac_closed"));
    manager().AddOrSwitchObjectActionItem(MakeEntry(TouchEventType::OBJECT_ACTION, "ac_closed"));
  }
  StageManager& manager() { return stage.Manager(); }

  StageFixture stage;
};

// The prefix of an id picks the one list to search, and the other lists are not tried.
// gimmick_door shows this: it is executed as a key event, but its prefix sends the search to the
// gimmicks, where it is missing, so the answer is false.
TEST_F(ConditionsTest, ExecutedEventTestReadsTheListOfTheIdsKind) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},                  // the empty id always counts as executed
      {"k", false},                // shorter than "ke": no kind, even though recorded
      {"ke", true},                // exactly the prefix
      {"ke_open", true},
      {"ke_undone", false},        // recorded but undone
      {"ke_missing", false},
      {"ke_dup", true},            // the first entry with the id counts
      {"sy_on", true},
      {"sy_missing", false},
      {"gimmick_done", true},
      {"gimmick_open", false},
      {"gimmick_door", false},     // a gimmick id is looked up among the gimmicks only
      {"ac_open", true},
      {"ac_closed", false},
      {"ac_missing", false},
      {"xx_other", false},         // no known prefix: never executed
      {"Ke_open", false},          // prefixes are case-sensitive
  };
  for (const auto& [id, expected] : cases) {
    // The quotes keep the empty id visible in a failure message.
    SCOPED_TRACE("\"" + id + "\"");
    EXPECT_EQ(manager().IsExecutedEvent(id), expected);
  }
}

// Asks for the state directly, without going through the prefix. An action that was closed and one
// that was never touched give the same answer, false.
TEST_F(ConditionsTest, ObjectActionStateIsTheFirstActionsFlag) {
  EXPECT_TRUE(manager().IsAvailableActionItem("ac_open"));
  EXPECT_FALSE(manager().IsAvailableActionItem("ac_closed"));
  EXPECT_FALSE(manager().IsAvailableActionItem("ac_missing"));
}

// An event applies when some group holds completely and the and-all list is not completely done. A
// list that is empty or switched off has no say. For example, with ke_open done and ke_missing
// not, the and-all list is unfinished and the event stays open.
TEST_F(ConditionsTest, RestrictionOpensWithAnyWholeGroupAndClosesWhenTheAndAllListIsDone) {
  struct Case {
    const char* name;
    // Each flag switches its list on. In the first row the group would fail and the and-all list
    // is done, yet the event applies because both flags are off.
    bool useAndOr;
    std::vector<Group> groups;
    bool useAndAll;
    std::vector<std::string> andAll;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"no lists in use", false, {{{"ke_missing", true}}}, false, {"ke_open"}, true},
      {"both flags set, both lists empty", true, {}, true, {}, true},
      {"a group holds", true, {{{"ke_open", true}, {"sy_on", true}}}, false, {}, true},
      {"one item of the only group fails", true, {{{"ke_open", true}, {"sy_on", false}}}, false, {}, false},
      {"the second group holds", true, {{{"ke_missing", true}}, {{"gimmick_done", true}}}, false, {}, true},
      {"not executed holds without an entry", true, {{{"ke_missing", false}}}, false, {}, true},
      {"not executed holds for an undone entry", true, {{{"ke_undone", false}}}, false, {}, true},
      {"not executed fails once executed", true, {{{"ke_open", false}}}, false, {}, false},
      {"an empty id holds", true, {{{"", true}, {"ke_open", true}}}, false, {}, true},
      {"an unknown id fails its group", true, {{{"ke_open", true}, {"xx_other", true}}}, false, {}, false},
      {"an unknown id fails even as not executed", true, {{{"xx_other", false}}}, false, {}, false},
      {"object actions by their state", true, {{{"ac_open", true}, {"ac_closed", false}, {"ac_missing", false}}},
       false, {}, true},
      {"an empty group holds", true, {{}}, false, {}, true},
      {"the first duplicate counts", true, {{{"ke_dup", true}}}, false, {}, true},
      {"the and-all list done closes the event", true, {{{"ke_open", true}}}, true, {"ke_open", "sy_on"}, false},
      {"one and-all event not done keeps it open", false, {}, true, {"ke_open", "ke_missing"}, true},
      {"an empty and-all id counts as done", false, {}, true, {"", "gimmick_done"}, false},
      {"an unknown and-all id is never done", false, {}, true, {"xx_other"}, true},
      {"a failing and-or list wins over an open and-all list", true, {{{"ke_missing", true}}}, true, {"ke_missing"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manager().CheckAndOrLockRestrictItem(c.useAndOr, Groups(c.groups), c.useAndAll, c.andAll), c.expected);

    // The same case goes through the overload that takes an entry, so the two forms cannot drift
    // apart. The entry's own id, ke_x, is not recorded in the progress and plays no part in the
    // result.
    TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_x");
    entry.useAndOrLockRestrictEnableList = c.useAndOr;
    entry.andOrLockRestrictEnableList = Groups(c.groups);
    entry.useAndAllRestrictEnableList = c.useAndAll;
    entry.andAllRestrictEnableList = c.andAll;
    EXPECT_EQ(manager().CheckAndOrLockRestrictItem(entry), c.expected) << "an entry's four fields";
  }
}

TEST_F(ConditionsTest, ReenteringTheStageForgetsObjectActionsButNotSavedProgress) {
  manager().SaveProcessForKeyEvent("ke_saved");
  ASSERT_TRUE(manager().IsExecutedEvent("ac_open"));

  // These two calls repeat what entering a stage does: clear the state in memory, then read the
  // saved progress again. Object actions are lost in the first step, while ke_saved returns
  // because it was saved before.
  manager().InitProcess();
  manager().LoadProcess();
  EXPECT_FALSE(manager().IsExecutedEvent("ac_open"));
  // Once forgotten, ac_open counts as not executed, so a condition that asks for exactly that
  // holds again.
  EXPECT_TRUE(manager().CheckAndOrLockRestrictItem(true, Groups({{{"ac_open", false}}}), false, {}));
  EXPECT_TRUE(manager().IsExecutedEvent("ke_saved"));
  EXPECT_TRUE(manager().IsExecutedEvent("gimmick_done"));
}

// The length has to be compared too, since k is a beginning of ke but not the reverse. The text
// must also stand at the front: xsy contains sy one place later and fails, and gimmickke_1 passes
// as a gimmick although ke follows.
TEST(EventPrefixTest, AnIdHasAPrefixWhenItIsAtLeastAsLongAndBeginsWithIt) {
  EXPECT_TRUE(StageManager::HasPrefix("ke", StageManager::PREFIX_KEY_EVENT));
  EXPECT_TRUE(StageManager::HasPrefix("gimmickke_1", StageManager::PREFIX_GIMMICK));
  EXPECT_FALSE(StageManager::HasPrefix("k", StageManager::PREFIX_KEY_EVENT));
  EXPECT_FALSE(StageManager::HasPrefix("", StageManager::PREFIX_OBJECT_ACTION));
  EXPECT_FALSE(StageManager::HasPrefix("xsy", StageManager::PREFIX_SYSTEM_EVENT));
}

}  // namespace
}  // namespace kestrova
