// What the stage manager does with an entry that may run: the dispatch by
// kind and the steps after every kind, key events, the automatic move, and
// the object actions.
#include "stage/stage_manager.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "presentation/object_state_manager.h"
#include "progress/global_records.h"
#include "stage/stage_fixture.h"
#include "stage/touch_event.h"

namespace kestrova {
namespace {

using test::AnimatorStub;
using test::MakeEntry;
using test::StageFixture;
using test::WithAnimator;
using test::WithCondition;

// Gives -1 when the save list has no entry for the item, so a test can tell "never held" from
// "held and used up": a spent item is expected to keep its entry with a count of 0.
int CountOf(const StageManager& manager, const std::string& itemId) {
  for (const SaveItem& item : manager.SaveItemList()) {
    if (item.itemId == itemId) return item.itemCount;
  }
  return -1;
}

// ---- object actions ----

TEST(ObjectActionTest, TouchingTwiceTogglesTheActionWithoutResettingItsAnimator) {
  StageFixture stage;
  stage.AddRoom("r01");
  AnimatorStub& drawer = stage.AddAnimator("Drawer");
  TouchEventItem entry = WithAnimator(MakeEntry(TouchEventType::OBJECT_ACTION, "ac_drawer"), drawer.GetGameObject());
  entry.isUndoEvent = true;
  TouchEvent& area = stage.AddTouchArea("r01", "Drawer", {entry});
  stage.Begin("r01");
  StageManager& manager = stage.Manager();

  // The three taps act on one entry: the first adds it as executed, the second turns it off and
  // the third turns it on again. The size check inside the loop shows that turning an action off
  // keeps its entry in the list.
  for (const bool expected : {true, false, true}) {
    SCOPED_TRACE(expected ? "open" : "closed");
    area.OnPointerDown({});
    // The stub stays in its animation until the test ends it, so each tap's run is finished before
    // the state is checked and the next tap comes.
    drawer.Complete();
    ASSERT_EQ(manager.ObjectActionItems().size(), 1u);
    const ObjectActionItem& action = manager.ObjectActionItems().front();
    EXPECT_EQ(action.actionId, "ac_drawer");
    EXPECT_EQ(action.isExecuted, expected);
    EXPECT_TRUE(action.isUndoEvent);
    EXPECT_FALSE(action.isOnItem);
    EXPECT_EQ(manager.IsExecutedEvent("ac_drawer"), expected);
  }
  // Closing the drawer by a second tap plays the animator again instead of resetting it, hence
  // three starts for three taps and no reset.
  EXPECT_EQ(drawer.resetCount, 0);
  EXPECT_EQ(drawer.startCount, 3);
}

// Uses AddObject instead of AddAnimator, so the entry points at an object without a BaseAnimator.
// The entry asks for undo, yet the stored action must come out with the flag off.
TEST(ObjectActionTest, UndoFlagIsKeptOnlyForActionsWithABaseAnimator) {
  StageFixture stage;
  stage.AddRoom("r01");
  platform::GameObject& plain = stage.AddObject("Plain");
  TouchEventItem entry = WithAnimator(MakeEntry(TouchEventType::OBJECT_ACTION, "ac_plain"), plain);
  entry.isUndoEvent = true;
  TouchEvent& area = stage.AddTouchArea("r01", "Plain", {entry});
  stage.Begin("r01");

  area.OnPointerDown({});
  ASSERT_EQ(stage.Manager().ObjectActionItems().size(), 1u);
  EXPECT_FALSE(stage.Manager().ObjectActionItems().front().isUndoEvent);
}

// Room actions A (undoable), B (not undoable) and C (not a BaseAnimator, so
// never undoable), and undoable actions D and E on the inspected item "key".
struct ActionScene {
  // The order matters. A, B and C are recorded while no item is inspected, so they count as room
  // actions; D and E come after InspectItem and are tied to "key". The item camera is hidden last,
  // so each test starts from the room view with all five actions still recorded.
  ActionScene() {
    stage.AddRoom("r01");
    stage.AddRoom("r02");
    stage.AddItemModel("key", {"keya"});
    // This order fixes the indexes used below and the order of Resets(): 0 is A, 1 is B, 2 is D, 3
    // is E. C is left out because it has no stub whose resets could be counted.
    for (const char* name : {"A", "B", "D", "E"}) animators.push_back(&stage.AddAnimator(name));
    plain = &stage.AddObject("C");
    stage.Begin("r01");
    StageManager& manager = stage.Manager();
    manager.AddOrSwitchObjectActionItem(Action("ac_a", animators[0]->GetGameObject(), true));
    manager.AddOrSwitchObjectActionItem(Action("ac_b", animators[1]->GetGameObject(), false));
    manager.AddOrSwitchObjectActionItem(Action("ac_c", *plain, true));
    stage.InspectItem("key");
    manager.AddOrSwitchObjectActionItem(Action("ac_d", animators[2]->GetGameObject(), true));
    manager.AddOrSwitchObjectActionItem(Action("ac_e", animators[3]->GetGameObject(), true));
    manager.HideItemCamera();
  }
  // Builds an entry that differs from its siblings just in id, animator and undo flag, so a
  // difference in the outcome comes from those or from whether an item was being inspected.
  static TouchEventItem Action(const char* id, platform::GameObject& animator, bool undo) {
    TouchEventItem item = WithAnimator(MakeEntry(TouchEventType::OBJECT_ACTION, id), animator);
    item.isUndoEvent = undo;
    return item;
  }
  // Keeps the list order. The expectations compare whole vectors, so a reset must also leave the
  // surviving actions in the order in which they were added.
  std::vector<std::string> Remaining() {
    std::vector<std::string> ids;
    for (const ObjectActionItem& a : stage.Manager().ObjectActionItems()) ids.push_back(a.actionId);
    return ids;
  }
  // Four counts for five actions, in the order A, B, D, E. A reset of C can be seen only through
  // its removal from Remaining().
  std::vector<int> Resets() {
    std::vector<int> counts;
    for (const AnimatorStub* animator : animators) counts.push_back(animator->resetCount);
    return counts;
  }

  StageFixture stage;
  // Borrowed pointers to stubs made through the stage member; this struct never deletes them.
  std::vector<AnimatorStub*> animators;
  platform::GameObject* plain = nullptr;
};

TEST(ObjectActionTest, ActionOnTheInspectedItemRemembersTheItem) {
  ActionScene scene;
  // The lookup by id gives a null pointer when no such action is recorded, so it is asserted
  // before the fields are read.
  const ObjectActionItem* d = scene.stage.Manager().GetObjectActionItem("ac_d");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isOnItem);
  EXPECT_EQ(d->actionItemId, "key");
  EXPECT_FALSE(scene.stage.Manager().GetObjectActionItem("ac_a")->isOnItem);
}

// Each way of resetting is checked from three sides: which actions stay in the list, which
// animators were reset, and whether IsExecutedEvent agrees with the list for all five ids.
TEST(ObjectActionTest, ResetsUndoableActionsWithAnimators) {
  struct Case {
    const char* name;
    std::function<void(StageManager&)> reset;
    std::vector<std::string> remaining;
    std::vector<int> resets;  // of A, B, D, E
  };
  // The undo flag decides for the two general resets: B and C survive both, since B does not ask
  // for undo and C cannot have it. The reset by id ignores the flag and takes B. The reset for a
  // removed item stops after one match, so D goes while E stays, although both belong to "key".
  const std::vector<Case> cases = {
      {"item actions only", [](StageManager& m) { m.ResetObjectActionItem(true); }, {"ac_a", "ac_b", "ac_c"},
       {0, 0, 1, 1}},
      {"every undoable action", [](StageManager& m) { m.ResetObjectActionItem(false); }, {"ac_b", "ac_c"},
       {1, 0, 1, 1}},
      {"only the first action of the removed item",
       [](StageManager& m) { m.ResetObjectActionItemForRemoveItem("key"); }, {"ac_a", "ac_b", "ac_c", "ac_e"},
       {0, 0, 1, 0}},
      {"another item's actions", [](StageManager& m) { m.ResetObjectActionItemForRemoveItem("lamp"); },
       {"ac_a", "ac_b", "ac_c", "ac_d", "ac_e"}, {0, 0, 0, 0}},
      {"by id, whatever the undo flag", [](StageManager& m) { m.ResetObjectActionItemWithActionID("ac_b"); },
       {"ac_a", "ac_c", "ac_d", "ac_e"}, {0, 1, 0, 0}},
      {"leaving the room",
       [](StageManager& m) {
         // Moving from r01 to r02 has the same effect as ResetObjectActionItem(false): A, D and E
         // are reset and removed, while B and C stay.
         m.RefreshMainCameraAndRoom("r02", false, MoveRoomType::MOVE_NULL, false, "", false, true);
       },
       {"ac_b", "ac_c"}, {1, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, because a reset changes both the list and the stubs' counters;
    // with a shared scene the counts would add up from case to case.
    ActionScene scene;
    c.reset(scene.stage.Manager());
    EXPECT_EQ(scene.Remaining(), c.remaining);
    EXPECT_EQ(scene.Resets(), c.resets);
    for (const char* id : {"ac_a", "ac_b", "ac_c", "ac_d", "ac_e"}) {
      // An action is executed exactly when it is still listed. In the case by id, "ac_b" is
      // missing from remaining, so kept is false and IsExecutedEvent must be false too, while the
      // other four stay true.
      const bool kept = std::find(c.remaining.begin(), c.remaining.end(), id) != c.remaining.end();
      EXPECT_EQ(scene.stage.Manager().IsExecutedEvent(id), kept) << id;
    }
  }
}

// Makes the same move as the "leaving the room" case, which would drop A, D and E. The flag is
// read from the room being entered, not from the one being left, so it is set on r02 while the
// stage is still in r01.
TEST(ObjectActionTest, RoomThatCancelsTheResetKeepsTheActions) {
  ActionScene scene;
  RoomInfo* r02 = scene.stage.Manager().FindRoom("r02")->roomInfo.Get();
  ASSERT_NE(r02, nullptr);
  r02->useCancelResetObjectAction = true;
  scene.stage.Manager().RefreshMainCameraAndRoom("r02", false, MoveRoomType::MOVE_NULL, false, "", false, true);
  EXPECT_EQ(scene.Remaining(), (std::vector<std::string>{"ac_a", "ac_b", "ac_c", "ac_d", "ac_e"}));
  EXPECT_TRUE(scene.stage.Manager().IsExecutedEvent("ac_a"));
}

// ---- key events ----

TEST(KeyEventTest, UndoKeyEventFlipsOnEachRun) {
  StageFixture stage;
  stage.AddRoom("r01");
  TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_switch");
  entry.isUndoEvent = true;
  TouchEvent& area = stage.AddTouchArea("r01", "Switch", {entry});
  stage.Begin("r01");

  // Unlike an entry that is done once it has run, this one stays available: each tap inverts the
  // recorded value, giving on, off, on, off.
  for (const bool expected : {true, false, true, false}) {
    area.OnPointerDown({});
    EXPECT_EQ(stage.Manager().IsExecutedEvent("ke_switch"), expected);
  }
  // Four runs leave one record, so the value is changed in place and not appended as a new entry
  // each time.
  EXPECT_EQ(stage.Manager().SaveKeyEventList().size(), 1u);
}

TEST(KeyEventTest, SubsequentKeyEventRemovesItsItemsBeforeStartingAndAgainWhenRun) {
  // The item is taken once before the subsequent event starts and once more when it runs. Two
  // coins go 2, 1, 0. With one coin the first removal already gives 0, and the second must leave
  // it there without going negative or dropping the entry, for which CountOf would give -1.
  for (const int count : {2, 1}) {
    SCOPED_TRACE(std::to_string(count) + " coins");
    StageFixture stage;
    stage.AddRoom("r01");
    TouchEventItem use = MakeEntry(TouchEventType::KEY_EVENT, "ke_use_coin");
    use.useAutoRemoveItem = true;
    use.autoRemoveItemIdList = {kestrova::RemoveItem{"coin", false, "", {}}};
    TouchEvent& subsequent = stage.AddTouchArea("r01", "Slot", {use});
    // The first area has an entry that does nothing itself; it is there so that the tap reaches
    // the subsequent area through the chain and not directly.
    TouchEvent& first = stage.AddTouchArea("r01", "Lever", {MakeEntry(TouchEventType::EVENT_NULL, "")});
    first.SubsequentTouchEvent.Set(&subsequent);
    stage.Begin("r01");
    stage.GiveItem("coin", count);

    first.OnPointerDown({});
    EXPECT_EQ(CountOf(stage.Manager(), "coin"), 0);
    EXPECT_TRUE(stage.Manager().IsExecutedEvent("ke_use_coin")) << "pre-recorded by the chain";
    // No animator or message is involved, so the whole chain has to finish within the single tap.
    EXPECT_FALSE(subsequent.IsProcessing());
  }
}

// The save runs ahead of the screen here. While the lift is still moving, the stored room is
// already r02 and the key event is already stored, although the camera is still in r01. Progress
// therefore does not depend on the animation reaching its end.
TEST(KeyEventTest, SubsequentEventSavesItsKeyEventAndRoomBeforeItsAnimationPlays) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddRoom("r02");
  AnimatorStub& lift = stage.AddAnimator("Lift");
  TouchEventItem ride = WithAnimator(MakeEntry(TouchEventType::KEY_EVENT, "ke_ride"), lift.GetGameObject());
  ride.useAutoMove = true;
  ride.autoMoveRoomId = "r02";
  TouchEvent& subsequent = stage.AddTouchArea("r01", "Lift", {ride});
  TouchEvent& first = stage.AddTouchArea("r01", "Button", {MakeEntry(TouchEventType::EVENT_NULL, "")});
  first.SubsequentTouchEvent.Set(&subsequent);
  stage.Begin("r01");

  first.OnPointerDown({});
  // Asserted first because the checks that follow only mean something while the animation has
  // started and not yet completed.
  ASSERT_EQ(lift.startCount, 1);
  EXPECT_EQ(stage.Saved<std::string>("rooms"), "r02");
  EXPECT_EQ(stage.Saved<std::vector<SaveKeyEvent>>("keyevents"),
            (std::vector<SaveKeyEvent>{{"ke_ride", true}}));
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), "r01") << "the camera moves after the animation";

  // Ending the animation lets the rest of the event run, and the automatic move then brings the
  // camera to the room that was saved earlier.
  lift.Complete();
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), "r02");
}

// The counterpart of the chained case: the same kind of entry, tapped directly, leaves no record
// while its animation plays. It leaves none afterwards either, since it is neither an undo event
// nor a one-time event.
TEST(KeyEventTest, DirectTapDoesNotPreRecord) {
  StageFixture stage;
  stage.AddRoom("r01");
  AnimatorStub& lift = stage.AddAnimator("Lift");
  TouchEventItem ride = WithAnimator(MakeEntry(TouchEventType::KEY_EVENT, "ke_ride"), lift.GetGameObject());
  TouchEvent& area = stage.AddTouchArea("r01", "Lift", {ride});
  stage.Begin("r01");

  area.OnPointerDown({});
  EXPECT_EQ(stage.Manager().KeyEventExistsInSaveData("ke_ride"), nullptr);
  lift.Complete();
  EXPECT_EQ(stage.Manager().KeyEventExistsInSaveData("ke_ride"), nullptr) << "a plain key event records nothing";
}

// The flag chooses when the object states are refreshed. With it, the entry is parked in
// SavedTouchEventItem until the message closes, and the lamp stays dark meanwhile. Without it, the
// lamp lights during the tap, behind the open message, and nothing is parked.
TEST(KeyEventTest, ObjectStateRefreshWaitsForThePostEventMessageWhenAsked) {
  for (const bool afterMessage : {true, false}) {
    SCOPED_TRACE(afterMessage ? "after the message" : "at once");
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddMessage("msg_lamp", {"明かりがついた"}, {"The lamp is on."});
    // Created inactive, so an active lamp later on can only come from the state refresh.
    platform::GameObject& lamp = stage.AddObject("Lamp", false);
    ObjectStateManager& states = stage.AddObject("LampStates").AddComponent<ObjectStateManager>();
    TargetObject target;
    target.target.Set(&lamp);
    target.isEnabled = true;
    // The lamp's condition is the very key event that the switch runs, so a refresh made before
    // that event is recorded would leave the lamp off.
    target.andOrLockRestrictEnableList = {AndOrLockRestrictListItem{{AndOrLockRestrictItem{"ke_lamp", true}}}};
    states._targetObjects.push_back(target);

    TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_lamp");
    entry.isOnetimeEvent = true;
    entry.usePostEventMessage = true;
    entry.postEventMessageId = "msg_lamp";
    entry.useImmediatelyRefreshObjectState = true;
    entry.useRefreshAfterPostEventMessageForKeyEvent = afterMessage;
    entry.objectStateManager.Set(&states.GetGameObject());
    TouchEvent& area = stage.AddTouchArea("r01", "Switch", {entry});
    stage.Begin("r01");

    area.OnPointerDown({});
    EXPECT_EQ(stage.Manager().CurrentMessageId(), "msg_lamp");
    EXPECT_EQ(stage.MessageText().text, "The lamp is on.");
    // Both checks follow afterMessage in opposite directions: true means a dark lamp and a parked
    // entry, false means a lit lamp and no parked entry.
    EXPECT_EQ(lamp.ActiveSelf(), !afterMessage);
    EXPECT_EQ(stage.Manager().SavedTouchEventItem().has_value(), afterMessage);

    // The message has a single page, so one call closes it. From here both cases must agree: lamp
    // on, nothing parked, message area hidden and message id empty.
    stage.Manager().RefreshMessage();  // the tap past the last line
    EXPECT_TRUE(lamp.ActiveSelf());
    EXPECT_FALSE(stage.Manager().SavedTouchEventItem().has_value());
    EXPECT_FALSE(stage.MessageArea().ActiveSelf());
    EXPECT_EQ(stage.Manager().CurrentMessageId(), "");
  }
}

// The item is given through eventItemId, apart from the entry's own id. Both the saved count and
// the button in the item list are checked, since the list view has to be refreshed after the save
// data changes.
TEST(KeyEventTest, KeyEventGivesItsItem) {
  StageFixture stage;
  stage.AddRoom("r01");
  TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_box");
  entry.eventItemId = "gem";
  TouchEvent& area = stage.AddTouchArea("r01", "Box", {entry});
  stage.Begin("r01");

  area.OnPointerDown({});
  EXPECT_EQ(CountOf(stage.Manager(), "gem"), 1);
  EXPECT_NE(stage.Manager().FindListItemButton("gem"), nullptr) << "the dispatch refreshed the inventory view";
}

// ---- item states ----

TEST(ItemStateTest, ChangeStateAndItemKeyEventTurnTheInspectedItem) {
  struct Case {
    const char* name;
    TouchEventItem entry;
  };
  // The two entries name the target state in different fields: ITEM_CHANGE_STATE uses its own id,
  // while the key event uses autoMoveRoomId, which can hold an item state id as well as a room id.
  TouchEventItem change = MakeEntry(TouchEventType::ITEM_CHANGE_STATE, "keyb");
  TouchEventItem turn = MakeEntry(TouchEventType::KEY_EVENT, "ke_turn");
  turn.useAutoMove = true;
  turn.autoMoveRoomId = "keyb";
  for (const Case& c : {Case{"ITEM_CHANGE_STATE", change}, Case{"KEY_EVENT with an automatic move", turn}}) {
    SCOPED_TRACE(c.name);
    StageFixture stage;
    stage.AddRoom("r01");
    ItemInfo& key = stage.AddItemModel("key", {"keya", "keyb"});
    AnimatorStub& lid = stage.AddAnimator("Lid");
    TouchEvent& area = stage.AddItemTouchArea("keya", "Turn", {c.entry});
    stage.Begin("r01");
    stage.GiveItem("key");
    stage.InspectItem("key");
    StageManager& manager = stage.Manager();
    ASSERT_EQ(manager.GetCurrentItemStateId(), "keya");
    // Added while "key" is being inspected, so the action belongs to the item and must be undone
    // when the item turns to another state.
    TouchEventItem lidAction = WithAnimator(MakeEntry(TouchEventType::OBJECT_ACTION, "ac_lid"), lid.GetGameObject());
    lidAction.isUndoEvent = true;
    manager.AddOrSwitchObjectActionItem(lidAction);
    // Switched on by hand, so that the later check proves the turn switches it off; otherwise it
    // could pass without the turn doing anything.
    stage.GimmickCanvas().SetEnabled(true);

    area.OnPointerDown({});
    EXPECT_EQ(manager.GetCurrentItemStateId(), "keyb");
    // The state is kept in two places, the manager and the item's own ItemInfo, and both have to
    // change together with the visible state group.
    EXPECT_EQ(key.itemCurrentStateID, "keyb");
    EXPECT_TRUE(stage.ItemStateGroup("keyb").ActiveSelf());
    EXPECT_FALSE(stage.ItemStateGroup("keya").ActiveSelf());
    EXPECT_EQ(lid.resetCount, 1) << "the item's undoable action is reset";
    EXPECT_TRUE(manager.ObjectActionItems().empty());
    EXPECT_FALSE(stage.GimmickCanvas().IsEnabled());
    EXPECT_EQ(manager.GetCurrentRoomId(), "r01") << "no room is called keyb";
  }
}

// ---- the automatic move ----

TEST(AutoMoveTest, MovesToTheNamedRoomOrTheBackRoomAndSavesTheRoom) {
  struct Case {
    const char* name;
    bool useAutoMove;
    std::string autoMoveRoomId;
    std::string backRoomId;
    // The value CheckAndAutoMove returns. It tells that a target was named, not that the room
    // changed: the last case returns true and stays in r01.
    bool moved;
    std::optional<std::string> room;   // current room afterwards
    // No value means that nothing was written under "rooms". Beginning the stage in r01 does not
    // write it, so a value here comes from the automatic move.
    std::optional<std::string> saved;  // "rooms" afterwards
  };
  // A named room wins over the back room, which is used only when the name is empty. An id that
  // matches no room does not fall back to r03 either: the stage stays in r01 and saves r01, as
  // happens when the id is an item state.
  const std::vector<Case> cases = {
      {"not asked", false, "r02", "r03", false, "r01", std::nullopt},
      {"to the named room", true, "r02", "r03", true, "r02", "r02"},
      {"to the back room", true, "", "r03", true, "r03", "r03"},
      {"no target at all", true, "", "", false, "r01", std::nullopt},
      {"to an id no room has: the current room is saved again", true, "keyb", "r03", true, "r01", "r01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageFixture stage;
    stage.AddRoom("r01", c.backRoomId);
    stage.AddRoom("r02");
    stage.AddRoom("r03");
    stage.Begin("r01");
    TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_go");
    entry.useAutoMove = c.useAutoMove;
    entry.autoMoveRoomId = c.autoMoveRoomId;

    // Called directly instead of through a tap, so the return value can be checked and no other
    // step of the dispatch can write the room.
    EXPECT_EQ(stage.Manager().CheckAndAutoMove(entry), c.moved);
    EXPECT_EQ(stage.Manager().GetCurrentRoomId(), c.room);
    EXPECT_EQ(stage.Saved<std::string>("rooms"), c.saved);
  }
}

// ---- the dispatch ----

TEST(DispatchTest, MoveRoomMovesAndSavesOnlyWhenTheRoomExists) {
  // Each pair holds the room asked for and the room expected afterwards. r02 exists and is
  // reached; r09 does not, so the stage stays in r01.
  for (const auto& [target, expected] : {std::pair{"r02", "r02"}, std::pair{"r09", "r01"}}) {
    SCOPED_TRACE(target);
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddRoom("r02");
    TouchEvent& area = stage.AddTouchArea("r01", "Door", {MakeEntry(TouchEventType::MOVE_ROOM, target)});
    stage.Begin("r01");

    area.OnPointerDown({});
    EXPECT_EQ(stage.Manager().GetCurrentRoomId(), expected);
    // The two names are equal only when the move succeeded, so the comparison doubles as "should
    // be saved": true for r02, false for r09. One side is made a std::string so that the text is
    // compared and not two pointers.
    EXPECT_EQ(stage.Saved<std::string>("rooms").has_value(), std::string(target) == expected);
  }
}

// Opening a gimmick splits the event in two. The tap moves the camera, opens the canvas and
// remembers the area; the subsequent area runs only when the remembered area is told to continue.
TEST(DispatchTest, RoomGimmickMovesToItsRoomAndWaitsForTheSolveBeforeTheSubsequentArea) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddRoom("gimmick_safe");
  stage.AddRoom("gimmick_safe_2");
  test::GimmickStub& gimmick = stage.AddGimmick("Safe");
  TouchEventItem entry = MakeEntry(TouchEventType::GIMMICK, "gimmick_safe");
  entry.isMultiGimmick = true;
  // The suffix is joined to the entry's id, so "gimmick_safe" with "_2" leads to "gimmick_safe_2".
  // Both rooms exist in this stage, so ignoring the suffix would end in the wrong room and not
  // merely fail to move.
  entry.multiGimmickSuffix = "_2";
  TouchEventItem after = MakeEntry(TouchEventType::KEY_EVENT, "ke_after_safe");  // a chained key event records itself
  TouchEvent& subsequent = stage.AddTouchArea("r01", "After", {after});
  TouchEvent& area = stage.AddTouchArea("r01", "Safe", {entry});
  area.LinkedGimmickManager.Set(&gimmick.GetGameObject());
  area.SubsequentTouchEvent.Set(&subsequent);
  stage.Begin("r01");

  area.OnPointerDown({});
  StageManager& manager = stage.Manager();
  EXPECT_EQ(manager.GetCurrentRoomId(), "gimmick_safe_2");
  EXPECT_TRUE(manager.IsGimmickOpen());
  EXPECT_FALSE(manager.IsItemGimmickOpen());
  EXPECT_TRUE(stage.GimmickCanvas().IsEnabled());
  // What is remembered is the tapped area itself, not the subsequent one; the tapped area knows
  // its own follow-up and starts it later.
  EXPECT_EQ(manager.SavedSubsequentTouchEvent(), &area);
  EXPECT_FALSE(manager.IsExecutedEvent("ke_after_safe")) << "the subsequent area waits for the solve";
  EXPECT_FALSE(stage.Saved<std::string>("rooms").has_value()) << "a gimmick move is not saved";

  // Plays the part of the solved gimmick by calling the continuation directly; the stub itself is
  // never solved.
  area.SubsequentProcessForDisplayMessageAndGimmick();
  EXPECT_TRUE(manager.IsExecutedEvent("ke_after_safe"));
}

// While the message is open the move buttons are hidden and the follow-up is held back. Closing
// the message must undo both, and also forget the remembered area so that a later close has
// nothing left to run.
TEST(DispatchTest, DisplayMessageRunsTheSubsequentAreaWhenTheMessageCloses) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("msg_note", {"メモがある"}, {"There is a note."});
  TouchEventItem after = MakeEntry(TouchEventType::KEY_EVENT, "ke_read");  // a chained key event records itself
  TouchEvent& subsequent = stage.AddTouchArea("r01", "After", {after});
  TouchEvent& area = stage.AddTouchArea("r01", "Note", {MakeEntry(TouchEventType::DISPLAY_MESSAGE, "msg_note")});
  area.SubsequentTouchEvent.Set(&subsequent);
  stage.Begin("r01");
  StageManager& manager = stage.Manager();

  area.OnPointerDown({});
  EXPECT_TRUE(stage.MessageArea().ActiveSelf());
  EXPECT_EQ(stage.MessageText().text, "There is a note.");
  EXPECT_FALSE(stage.MoveButtons().ActiveSelf());
  EXPECT_FALSE(manager.IsExecutedEvent("ke_read"));

  // Closes the message directly instead of paging through it, so the follow-up has to hang on the
  // closing and not on the tap that turns the last page.
  manager.HideMessage();
  EXPECT_FALSE(stage.MessageArea().ActiveSelf());
  EXPECT_TRUE(stage.MoveButtons().ActiveSelf());
  EXPECT_TRUE(manager.IsExecutedEvent("ke_read"));
  EXPECT_EQ(manager.SavedSubsequentTouchEvent(), nullptr);
}

TEST(DispatchTest, MessageIsShownInThePlayersLanguage) {
  struct Case {
    const char* name;
    std::optional<LanguageValue> language;  // none: no settings record
    const char* expected;
  };
  // Without a settings record the text is English, the same as with an explicit EN. Other tests
  // here rely on that when they expect English text without saving a language.
  for (const Case& c : {Case{"no settings", std::nullopt, "Hello."}, Case{"English", LanguageValue::EN, "Hello."},
                        Case{"Japanese", LanguageValue::JP, "こんにちは"}}) {
    SCOPED_TRACE(c.name);
    StageFixture stage;
    stage.AddRoom("r01");
    // Two pages for each language, so the check also shows that opening a message displays its
    // first page alone.
    stage.AddMessage("msg_hi", {"こんにちは", "二頁"}, {"Hello.", "Page two."});
    stage.Begin("r01");
    // The record is written after the stage has begun, so a language taken once at the start would
    // fail the Japanese case.
    if (c.language) {
      SaveConfig config;
      config.configLanguage = *c.language;
      ASSERT_TRUE(SaveConfigRecord(stage.Saves(), config));
    }
    stage.Manager().ShowMessage("msg_hi");
    EXPECT_EQ(stage.MessageText().text, c.expected);
  }
}

// A message id without an entry must not block the stage: the area ends up hidden and the current
// id empty, and the follow-up runs within the same tap, with no close by the player.
TEST(DispatchTest, UnknownMessageClosesAtOnceAndContinuesTheStage) {
  StageFixture stage;
  stage.AddRoom("r01");
  TouchEventItem after = MakeEntry(TouchEventType::KEY_EVENT, "ke_after");  // a chained key event records itself
  TouchEvent& subsequent = stage.AddTouchArea("r01", "After", {after});
  TouchEvent& area = stage.AddTouchArea("r01", "Note", {MakeEntry(TouchEventType::DISPLAY_MESSAGE, "msg_missing")});
  area.SubsequentTouchEvent.Set(&subsequent);
  stage.Begin("r01");

  area.OnPointerDown({});
  EXPECT_FALSE(stage.MessageArea().ActiveSelf());
  EXPECT_EQ(stage.Manager().CurrentMessageId(), "");
  EXPECT_TRUE(stage.Manager().IsExecutedEvent("ke_after"));
}

TEST(DispatchTest, EveryKindRecordsItsSystemEventAndCancelsItsObjectAction) {
  // These kinds do very different things, or nothing at all, yet the system event and the
  // cancelling of the object action come after the switch by kind, so the same expectations hold
  // for each of them.
  for (const TouchEventType type : {TouchEventType::EVENT_NULL, TouchEventType::ITEM_DISASSEMBLE,
                                    TouchEventType::ITEM_CHANGE_SELF, TouchEventType::MOVE_ROOM,
                                    TouchEventType::GET_BADGE, TouchEventType::CLEAR_GAME}) {
    SCOPED_TRACE(ToString(type));
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddRoom("r02");
    AnimatorStub& door = stage.AddAnimator("Door");
    // The move needs an existing room as its id; the other kinds run here with an empty one.
    TouchEventItem entry = MakeEntry(type, type == TouchEventType::MOVE_ROOM ? "r02" : "");
    entry.isSystemEvent = true;
    entry.systemEventId = "sy_done";
    entry.useCancelObjectAction = true;
    entry.cancelObjectActionId = "ac_door";
    TouchEvent& area = stage.AddTouchArea("r01", "Area", {entry});
    stage.Begin("r01");
    StageManager& manager = stage.Manager();
    // Not undoable, so only the cancel can reset it.
    manager.AddOrSwitchObjectActionItem(WithAnimator(MakeEntry(TouchEventType::OBJECT_ACTION, "ac_door"),
                                                     door.GetGameObject()));

    area.OnPointerDown({});
    EXPECT_TRUE(manager.IsExecutedEvent("sy_done"));
    EXPECT_EQ(stage.Saved<std::vector<SaveSystemEvent>>("sysevents"),
              (std::vector<SaveSystemEvent>{{"sy_done", true}}));
    // Cancelling both drops the action from the list and resets its animator, like the reset by
    // id, which pays no attention to the undo flag either.
    EXPECT_EQ(manager.GetObjectActionItem("ac_door"), nullptr);
    EXPECT_EQ(door.resetCount, 1);

    // Its system event done, the entry is gone for good.
    area.OnPointerDown({});
    EXPECT_EQ(door.resetCount, 1);
  }
}

// The item counterpart of the room gimmick. The area sits on the state "boxa", and the tap shows
// the state group "gimmick_box" of the same item while the current room stays r01.
TEST(DispatchTest, ItemGimmickTurnsTheItemToTheGimmickState) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddItemModel("box", {"boxa", "gimmick_box"});
  test::GimmickStub& gimmick = stage.AddGimmick("BoxLock");
  TouchEvent& area = stage.AddItemTouchArea("boxa", "Lock", {MakeEntry(TouchEventType::GIMMICK, "gimmick_box")});
  area.LinkedGimmickManager.Set(&gimmick.GetGameObject());
  stage.Begin("r01");
  stage.GiveItem("box");
  stage.InspectItem("box");

  area.OnPointerDown({});
  StageManager& manager = stage.Manager();
  EXPECT_TRUE(manager.IsItemGimmickOpen());
  EXPECT_TRUE(stage.ItemStateGroup("gimmick_box").ActiveSelf());
  EXPECT_FALSE(manager.GetCurrentItemStateId().has_value()) << "an item gimmick leaves no item state";
  EXPECT_TRUE(stage.GimmickCanvas().IsEnabled());
  EXPECT_EQ(manager.GetCurrentRoomId(), "r01");

  // Closing the canvas must also clear the open gimmick in the manager, not just hide what is on
  // screen.
  manager.CancelGimmickCanvas();
  EXPECT_FALSE(manager.IsGimmickOpen());
}

}  // namespace
}  // namespace kestrova
