/*
 * Checks that ObjectStateManager brings scene objects to the state the saved progress asks for:
 * visibility, pose, colliders and forced animators. A test builds a room, records key events in
 * the StageManager if it needs them, gives the refresher its entries and lets it refresh, either
 * by stepping a frame, which runs its start, or by calling LoadProcess() directly. Entries whose
 * condition holds are applied in list order; the others are skipped and nothing is undone.
 * Counting components show that repeated refreshes switch nothing twice. The last test loads one
 * scene twice to show progress surviving a reload.
 */
#include "presentation/object_state_manager.h"

#include <ostream>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/scene3d.h"
#include "presentation/animation_animator.h"
#include "presentation/animator_fixture.h"
#include "presentation/object_animator.h"
#include "presentation/register_components.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"

namespace kestrova {
namespace {

using test::ExpectNear;

// A collider that counts how often it is switched off.
class CountingCollider : public platform::BoxCollider {
 public:
  int disables = 0;

 protected:
  void OnDisable() override { ++disables; }
};

// Counts how often its object is switched on and off.
class ActivityProbe : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("ActivityProbe")
 public:
  // The first activation counts as well, so an object that was never switched again reads 1 here
  // and not 0.
  int enables = 0;
  int disables = 0;

 protected:
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

// One condition group: all of (id, isExecuted) must hold.
AndOrLockRestrictListItem Group(std::vector<AndOrLockRestrictItem> items) {
  // Items inside one group are joined by "and", while the groups in an entry's list are
  // alternatives, of which one is enough.
  AndOrLockRestrictListItem group;
  group.andOrLockRestrictEnableListItem = std::move(items);
  return group;
}

// A room with a box (a lid, a knob on the lid and a hidden part, each with a
// collider), a door with its animator, and a chest with a clip animator;
// optionally the stage manager whose progress decides the conditions.
class ObjectStateManagerTest : public test::AnimatorTest {
 protected:
  void MakeRoom(bool withStage = true) {
    // Without the stage manager `stage` stays null, so SetKeyEvent() must not be called in such a
    // test.
    if (withStage) {
      stage = &engine.CreateObject("Stage").AddComponent<StageManager>();
    }
    platform::GameObject& room = engine.CreateObject("Room");
    box = &room.AddChild("Box");
    boxCollider = &box->AddComponent<CountingCollider>();
    probe = &box->AddComponent<ActivityProbe>();
    lid = &box->AddChild("Lid");
    lidCollider = &lid->AddComponent<CountingCollider>();
    knobCollider = &lid->AddChild("Knob").AddComponent<CountingCollider>();
    platform::GameObject& hidden = box->AddChild("Hidden");
    // Only the object is off. The collider added to it keeps its own switch on, so
    // `hiddenCollider` reads as enabled unless a refresh disables it.
    hidden.SetActive(false);
    hiddenCollider = &hidden.AddComponent<CountingCollider>();

    door = &room.AddChild("Door");
    // Off until the leaf and its rotation are set, so that waking the animator captures the leaf's
    // pose as the closed one.
    door->SetActive(false);
    doorLeaf = &door->AddChild("Leaf");
    doorAnimator = &door->AddComponent<ObjectAnimator>();
    doorAnimator->_door1.Set(doorLeaf);
    doorAnimator->_useRotateDoor1 = true;
    doorAnimator->_toRotationDoor1 = glm::vec3(0.0f, 90.0f, 0.0f);
    door->SetActive(true);

    chest = &room.AddChild("Chest");
    chestAnimator = &chest->AddComponent<AnimationAnimator>();
  }

  // The refresher with `entries`, woken as a scene would wake it; its
  // start-time refresh runs in the next frame.
  ObjectStateManager& MakeRefresher(std::vector<TargetObject> entries) {
    platform::GameObject& object = engine.CreateObject("Refresher");
    object.SetActive(false);
    ObjectStateManager& manager = object.AddComponent<ObjectStateManager>();
    manager._targetObjects = std::move(entries);
    object.SetActive(true);
    return manager;
  }

  // Takes over the target's present activity as the wanted end state, so applying the entry leaves
  // visibility alone unless the test changes `isEnabled`. A null target gives false.
  TargetObject Entry(platform::GameObject* target) const {
    TargetObject entry;
    entry.target.Set(target);
    entry.isEnabled = target != nullptr && target->ActiveSelf();
    return entry;
  }

  // Needs a room made with its stage. Calling it again with the same id changes the recorded
  // state, which is how a test takes progress back.
  void SetKeyEvent(const std::string& id, bool executed) { stage->AddKeyEventInSaveData(id, executed, false); }

  // The order is box, lid, knob, hidden part, and the expected lists in the collider cases must
  // follow it. IsEnabled() reads the collider's own switch, so a collider on an inactive object
  // can still count as on.
  std::vector<bool> CollidersOn() const {
    return {boxCollider->IsEnabled(), lidCollider->IsEnabled(), knobCollider->IsEnabled(),
            hiddenCollider->IsEnabled()};
  }

  StageManager* stage = nullptr;
  platform::GameObject* box = nullptr;
  platform::GameObject* lid = nullptr;
  platform::GameObject* door = nullptr;
  platform::GameObject* doorLeaf = nullptr;
  platform::GameObject* chest = nullptr;
  CountingCollider* boxCollider = nullptr;
  CountingCollider* lidCollider = nullptr;
  CountingCollider* knobCollider = nullptr;
  CountingCollider* hiddenCollider = nullptr;
  ActivityProbe* probe = nullptr;
  ObjectAnimator* doorAnimator = nullptr;
  AnimationAnimator* chestAnimator = nullptr;
};

TEST_F(ObjectStateManagerTest, StartRefreshAppliesTheEndStateOfEntriesWhoseConditionHolds) {
  MakeRoom();
  SetKeyEvent("ke_box_moved", true);
  TargetObject entry = Entry(box);
  entry.isEnabled = false;
  entry.useVariablePosition = true;
  entry.variablePosition = glm::vec3(1.0f, 2.0f, 3.0f);
  entry.useVariableRotation = true;
  entry.variableRotation = glm::vec3(0.0f, 45.0f, 0.0f);
  entry.useVariableScale = true;
  entry.variableScale = glm::vec3(2.0f);
  // The event was recorded as executed above, which is what this pair asks for, so the entry
  // applies. The pose is expected to be written even though the same entry hides the box.
  entry.andOrLockRestrictEnableList = {Group({{"ke_box_moved", true}})};
  MakeRefresher({entry});
  EXPECT_TRUE(box->ActiveSelf()) << "nothing happens before the refresher starts";

  Step();
  EXPECT_FALSE(box->ActiveSelf());
  ExpectNear(box->GetTransform().LocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f), "position");
  ExpectNear(box->GetTransform().LocalEulerAngles(), glm::vec3(0.0f, 45.0f, 0.0f), "angles");
  ExpectNear(box->GetTransform().LocalScale(), glm::vec3(2.0f), "scale");
}

TEST_F(ObjectStateManagerTest, OnlyTheFlaggedPartsOfThePoseChange) {
  MakeRoom();
  // The start values differ from the unflagged ones in the entry, 7 against 1 for the position and
  // 3 against 0.5 for the scale, so a write that ignored the flags would show.
  box->GetTransform().SetLocalPosition(glm::vec3(7.0f));
  box->GetTransform().SetLocalScale(glm::vec3(3.0f));
  TargetObject entry = Entry(box);
  entry.variablePosition = glm::vec3(1.0f);  // not flagged
  entry.useVariableRotation = true;
  entry.variableRotation = glm::vec3(10.0f, 0.0f, 0.0f);
  entry.variableScale = glm::vec3(0.5f);  // not flagged
  MakeRefresher({entry}).LoadProcess();
  ExpectNear(box->GetTransform().LocalPosition(), glm::vec3(7.0f), "position kept");
  ExpectNear(box->GetTransform().LocalEulerAngles(), glm::vec3(10.0f, 0.0f, 0.0f), "angles set");
  ExpectNear(box->GetTransform().LocalScale(), glm::vec3(3.0f), "scale kept");
}

TEST_F(ObjectStateManagerTest, FailedConditionLeavesTheObjectAsAnEarlierRefreshLeftIt) {
  MakeRoom();
  SetKeyEvent("ke_lid_open", true);
  TargetObject entry = Entry(lid);
  entry.isEnabled = false;
  entry.useVariablePosition = true;
  entry.variablePosition = glm::vec3(0.0f, 1.0f, 0.0f);
  entry.isColliderDisable = true;
  entry.andOrLockRestrictEnableList = {Group({{"ke_lid_open", true}})};
  ObjectStateManager& manager = MakeRefresher({entry});
  Step();
  ASSERT_FALSE(lid->ActiveSelf());

  SetKeyEvent("ke_lid_open", false);  // the progress no longer asks for it
  // Moved by hand to a place the entry does not name: skipping the entry keeps 5 on each axis,
  // while applying it again would give (0, 1, 0).
  lid->GetTransform().SetLocalPosition(glm::vec3(5.0f));
  manager.LoadProcess();
  EXPECT_FALSE(lid->ActiveSelf()) << "a refresh never undoes";
  ExpectNear(lid->GetTransform().LocalPosition(), glm::vec3(5.0f), "not touched");
  EXPECT_FALSE(lidCollider->IsEnabled());
}

TEST_F(ObjectStateManagerTest, RefreshAtTheEndStateChangesNothingAndCollidersStayOff) {
  MakeRoom();
  auto& lidProbe = lid->AddComponent<ActivityProbe>();
  TargetObject hide = Entry(box);
  hide.isEnabled = false;
  // Covers the box's own collider as well as those below it, which is why the box and lid
  // colliders are both expected to be off at the end.
  hide.isChildrenCollidersDisable = true;
  TargetObject keepShown = Entry(lid);  // already in its end state: shown
  keepShown.isEnabled = true;
  ObjectStateManager& manager = MakeRefresher({keepShown, hide});
  Step();
  ASSERT_FALSE(box->ActiveSelf());
  EXPECT_EQ(probe->disables, 1);

  // Neither entry has a condition, so both are applied again on every pass. The counters show that
  // a state which already matches is not switched once more.
  for (int i = 0; i < 3; ++i) manager.LoadProcess();
  EXPECT_EQ(probe->disables, 1) << "an object already off is not switched again";
  EXPECT_EQ(probe->enables, 1) << "only its first activation";
  EXPECT_EQ(lidProbe.enables, 1) << "an object already on is not switched again";
  EXPECT_FALSE(boxCollider->IsEnabled());
  EXPECT_FALSE(lidCollider->IsEnabled());
}

TEST_F(ObjectStateManagerTest, ColliderSwitchedOffIsNotSwitchedAgainAndNeverBackOn) {
  MakeRoom();
  TargetObject entry = Entry(box);
  entry.isColliderDisable = true;
  ObjectStateManager& manager = MakeRefresher({entry});
  Step();
  ASSERT_FALSE(boxCollider->IsEnabled());
  // The baseline is read after the first refresh, so the test claims only that later refreshes add
  // nothing to it.
  const int disablesAfterFirst = boxCollider->disables;
  manager.LoadProcess();
  manager.LoadProcess();
  EXPECT_EQ(boxCollider->disables, disablesAfterFirst);
  EXPECT_FALSE(boxCollider->IsEnabled());
}

struct ColliderCase {
  const char* name;
  friend void PrintTo(const ColliderCase& c, std::ostream* os) { *os << c.name; }
  bool isColliderDisable;
  bool isChildrenCollidersDisable;
  // Becomes the end state in the entry. The room is built with the box on, so false makes the
  // refresh itself hide it.
  bool boxActive;
  std::vector<bool> expectedOn;  // box, lid, knob on the lid, hidden part
};

class ObjectStateManagerColliderTest : public ObjectStateManagerTest,
                                       public ::testing::WithParamInterface<ColliderCase> {};

TEST_P(ObjectStateManagerColliderTest, SwitchesOffTheCollidersItNames) {
  const ColliderCase& c = GetParam();
  MakeRoom();
  TargetObject entry = Entry(box);
  entry.isEnabled = c.boxActive;
  entry.isColliderDisable = c.isColliderDisable;
  entry.isChildrenCollidersDisable = c.isChildrenCollidersDisable;
  MakeRefresher({entry}).LoadProcess();
  EXPECT_EQ(CollidersOn(), c.expectedOn);
}

// The children flag reaches the target itself and active descendants at any depth, here the lid
// and the knob on it, but passes over the part whose own object is off. Setting the target's own
// flag as well changes nothing. In the last case the entry hides the box, and its descendants are
// still reached: a hidden target does not shield them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectStateManagerColliderTest,
    ::testing::Values(ColliderCase{"None", false, false, true, {true, true, true, true}},
                      ColliderCase{"OwnOnly", true, false, true, {false, true, true, true}},
                      ColliderCase{"ActiveDescendants", false, true, true, {false, false, false, true}},
                      ColliderCase{"ChildrenFlagWins", true, true, true, {false, false, false, true}},
                      ColliderCase{"DescendantsOfAHiddenTarget", false, true, false, {false, false, false, true}}),
    [](const ::testing::TestParamInfo<ColliderCase>& param) { return std::string(param.param.name); });

// ---- conditions ----

struct ConditionCase {
  const char* name;
  friend void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }
  // The outer list holds alternatives and each group inside it holds pairs that must all match.
  std::vector<AndOrLockRestrictListItem> condition;
  bool applies;
};

class ObjectStateManagerConditionTest : public ObjectStateManagerTest,
                                        public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ObjectStateManagerConditionTest, AppliesOnlyWhenTheConditionHolds) {
  const ConditionCase& c = GetParam();
  MakeRoom();
  // One event recorded as executed and one recorded as not executed; `ke_never_saved` in the cases
  // below has no record at all.
  SetKeyEvent("ke_done", true);
  SetKeyEvent("ke_undone", false);
  TargetObject entry = Entry(box);
  // The box starts on, so its being off after the refresh is the sign that the entry was applied.
  entry.isEnabled = false;
  entry.andOrLockRestrictEnableList = c.condition;
  MakeRefresher({entry}).LoadProcess();
  EXPECT_EQ(!box->ActiveSelf(), c.applies);
}

// GroupHolds matches both records, executed and not executed, while GroupFails asks for
// `ke_undone` to be executed and loses the whole group over that one pair. In
// SecondAlternativeHolds the first group fails and the second carries the entry. An event with no
// record counts as not executed. The `zz_other` pair fails its group although `ke_done` beside it
// holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectStateManagerConditionTest,
    ::testing::Values(ConditionCase{"EmptyAlwaysApplies", {}, true},
                      ConditionCase{"GroupHolds", {Group({{"ke_done", true}, {"ke_undone", false}})}, true},
                      ConditionCase{"GroupFails", {Group({{"ke_done", true}, {"ke_undone", true}})}, false},
                      ConditionCase{"SecondAlternativeHolds",
                                    {Group({{"ke_undone", true}}), Group({{"ke_done", true}})},
                                    true},
                      ConditionCase{"NotExecutedHoldsWithoutRecord", {Group({{"ke_never_saved", false}})}, true},
                      ConditionCase{"UnknownKindFails", {Group({{"ke_done", true}, {"zz_other", true}})}, false}),
    [](const ::testing::TestParamInfo<ConditionCase>& param) { return std::string(param.param.name); });

// A condition list with any group in it needs the stage manager to be judged, so without one its
// entry is skipped. An empty list needs no judging, so the lid is hidden and the box is not.
TEST_F(ObjectStateManagerTest, WithoutAStageManagerOnlyEntriesWithoutConditionApply) {
  MakeRoom(/*withStage=*/false);
  TargetObject conditional = Entry(box);
  conditional.isEnabled = false;
  conditional.andOrLockRestrictEnableList = {Group({})};  // a group that would always hold
  TargetObject plain = Entry(lid);
  plain.isEnabled = false;
  MakeRefresher({conditional, plain});
  Step();
  EXPECT_TRUE(box->ActiveSelf());
  EXPECT_FALSE(lid->ActiveSelf());
}

TEST_F(ObjectStateManagerTest, LaterEntriesForTheSameObjectWin) {
  MakeRoom();
  TargetObject first = Entry(box);
  first.useVariablePosition = true;
  first.variablePosition = glm::vec3(1.0f);
  // The copy keeps the target and the position flag, so the two entries differ only in the value.
  // Applied in list order, the box goes to 1 on each axis and then to 2.
  TargetObject second = first;
  second.variablePosition = glm::vec3(2.0f);
  MakeRefresher({first, second}).LoadProcess();
  ExpectNear(box->GetTransform().LocalPosition(), glm::vec3(2.0f), "the last entry's position");
}

// ---- animators ----

TEST_F(ObjectStateManagerTest, ForcesADoorAnimatorToItsOpenPoseWithoutCompletion) {
  MakeRoom();
  int completions = 0;
  doorAnimator->OnComplete.AddListener([&] { ++completions; });
  TargetObject entry;  // no target: only the animator step
  entry.useEventAnimator = true;
  entry.eventAnimator.Set(door);
  MakeRefresher({entry});
  // Five frames are 0.3125 s, well short of the animator's default opening time of 1 s, so a leaf
  // already at 90 degrees must have jumped there and not been animated.
  Step(5);
  EXPECT_TRUE(doorAnimator->_opened);
  ExpectNear(doorLeaf->GetTransform().LocalEulerAngles(), glm::vec3(0.0f, 90.0f, 0.0f), "door open");
  EXPECT_EQ(completions, 0);
}

TEST_F(ObjectStateManagerTest, AnimatorIsNotForcedWithoutItsFlagNorWhenItCannotBeForced) {
  MakeRoom();
  TargetObject unflagged;
  unflagged.eventAnimator.Set(door);
  TargetObject clip;
  clip.useEventAnimator = true;
  clip.eventAnimator.Set(chest);  // a clip animator has no end pose to jump to
  TargetObject plainObject;
  // All three entries are without conditions, so the animator step alone decides. The door lacks
  // the flag, the chest's animator cannot be forced and the box has no animator; the refresh has
  // to pass over each of them.
  plainObject.useEventAnimator = true;
  plainObject.eventAnimator.Set(box);
  MakeRefresher({unflagged, clip, plainObject}).LoadProcess();
  EXPECT_FALSE(doorAnimator->_opened);
  ExpectNear(doorLeaf->GetTransform().LocalEulerAngles(), glm::vec3(0.0f), "door closed");
  EXPECT_FALSE(chestAnimator->_isAnimating);
}

// ---- authoring aids ----

TEST_F(ObjectStateManagerTest, AuthoringAidsMakeSureOfOneEmptyEntry) {
  platform::GameObject& object = engine.CreateObject("Refresher");
  ObjectStateManager& manager = object.AddComponent<ObjectStateManager>();
  // The list is empty at first, and this call adds the one default entry. Being a reference into
  // the manager, the result is the list that a refresh would read.
  std::vector<TargetObject>& list = manager.GetListTargetObject();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].target);
  EXPECT_EQ(manager.GetListTargetObject().size(), 1u) << "an existing entry is kept, none added";

  std::vector<AndOrLockRestrictListItem>& condition = manager.GetAndOrLockRestrictEnableList();
  ASSERT_EQ(condition.size(), 1u);
  EXPECT_TRUE(condition[0].andOrLockRestrictEnableListItem.empty());
  EXPECT_EQ(&condition, &manager._targetObjects[0].andOrLockRestrictEnableList) << "the first entry's list";
  // `condition` may still be read after this call because no entry is added: growing
  // `_targetObjects` could move its entries and leave the reference dangling.
  manager.GetAndOrLockRestrictEnableList();
  EXPECT_EQ(condition.size(), 1u);
}

// ---- scene files and resuming ----

TEST_F(ObjectStateManagerTest, ResumedStageShowsTheSavedProgressFromTheFirstFrame) {
  // Scene files name components by type, so the types used below must be registered before the
  // text is loaded.
  engine.Registry().Register<StageManager>();
  RegisterPresentationComponents(engine.Registry());
  // The door entry spells out its fields, with null for the absent animator, while the gold entry
  // gives only target, end state and condition and leaves the rest to the defaults. Both wait for
  // the same key event.
  const char* sceneText = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Stage", "components": [{"type": "StageManager"}]},
    {"name": "Safe", "children": [
      {"name": "Door", "components": [{"type": "BoxCollider"}]},
      {"name": "Gold", "active": false}]},
    {"name": "Refresher", "components": [{"type": "ObjectStateManager", "_targetObjects": [
      {"target": "Safe/Door", "isEnabled": true, "isColliderDisable": true, "isChildrenCollidersDisable": false,
       "useVariablePosition": false, "variablePosition": [0, 0, 0],
       "useVariableRotation": true, "variableRotation": [0, 120, 0],
       "useVariableScale": false, "variableScale": [1, 1, 1],
       "useEventAnimator": false, "eventAnimator": null,
       "andOrLockRestrictEnableList": [{"andOrLockRestrictEnableListItem": [
         {"andOrLockRestrictId": "ke_safe_open", "isExecuted": true}]}]},
      {"target": "Safe/Gold", "isEnabled": true,
       "andOrLockRestrictEnableList": [{"andOrLockRestrictEnableListItem": [
         {"andOrLockRestrictId": "ke_safe_open", "isExecuted": true}]}]}]}]}]})";

  // First visit: the safe is opened and the progress saved.
  ASSERT_TRUE(engine.LoadSceneFromText("s01_01", sceneText, "fixture.json"));
  // The start refresh finds no record of the event, so both entries are skipped and the gold stays
  // hidden as authored.
  Step();
  EXPECT_FALSE(engine.Find("Safe/Gold")->ActiveSelf());
  StageManager::Instance(engine)->SaveProcessForKeyEvent("ke_safe_open");

  // Coming back: the scene is built again from its file and reads the save.
  ASSERT_TRUE(engine.LoadSceneFromText("s01_01", sceneText, "fixture.json"));
  // A single frame has to be enough: the saved progress must be readable by the time the refresher
  // starts.
  Step();
  // Looked up after the second load, because the objects were built anew and pointers from the
  // first visit no longer apply.
  platform::GameObject* safeDoor = engine.Find("Safe/Door");
  EXPECT_TRUE(engine.Find("Safe/Gold")->ActiveSelf());
  ExpectNear(safeDoor->GetTransform().LocalEulerAngles(), glm::vec3(0.0f, 120.0f, 0.0f), "door swung open");
  EXPECT_FALSE(safeDoor->GetComponent<platform::BoxCollider>()->IsEnabled());
}

}  // namespace
}  // namespace kestrova
