/*
 * Checks animators that open, close, shake and step scene parts over time. A fixture builds the
 * parts under an inactive object, sets the animator's fields and then activates the object; a test
 * starts, locks, forces or resets it and advances the clock, 16 frames to a second. Completion
 * log, played sounds and the parts' transforms show the outcome, often at exact frames.
 * FreeAnimator and MultiFreeAnimator share their fields and toggle between a closed and an open
 * pose; a FreeAnimator can also wait for a camera path. RepeatObjectAnimator instead adds a step
 * to the current pose with each run.
 */
#include "presentation/free_animator.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/fields.h"
#include "platform/scene3d.h"
#include "platform/transform.h"
#include "presentation/animator_fixture.h"
#include "presentation/camera_animator.h"
#include "presentation/object_state_manager.h"
#include "presentation/register_components.h"
#include "presentation/repeat_object_animator.h"

namespace kestrova {
namespace {

using test::CompletionLog;
using test::DueFrame;
using test::ExpectNear;
using Sounds = std::vector<std::pair<std::string, std::int64_t>>;

// A lid that lifts, turns and shrinks, and a panel that slides out: the
// closed poses are where the parts are authored, the open ones what the
// animator is given.
const glm::vec3 kLidClosed{0.0f, 1.0f, 0.0f};
const glm::vec3 kLidOpen{0.0f, 2.0f, 0.0f};
const glm::vec3 kLidOpenAngles{0.0f, 0.0f, 450.0f};  // beyond a full turn on purpose
const glm::vec3 kLidOpenScale{0.5f, 0.5f, 0.5f};
const glm::vec3 kPanelClosed{1.0f, 0.0f, 0.0f};
const glm::vec3 kPanelOpen{1.0f, 0.0f, 1.0f};

// Writes the component to JSON and returns the keys in the order the result yields them, so a
// comparison covers the names and their order.
std::vector<std::string> FieldNames(const platform::Component& component) {
  platform::JsonWriter writer;
  component.WriteFields(writer);
  std::vector<std::string> keys;
  for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) keys.push_back(it.key());
  return keys;
}

// The lid and panel pointers belong to the chest made last, and ExpectClosed and ExpectOpen look
// only at that one. The completion log is shared by the chests of a test, so a test that makes
// several and checks frames reads the last entry or clears the log first.
class FreeAnimatorTest : public test::AnimatorTest {
 protected:
  // A chest with a lid and a panel as its two items, configured before it
  // wakes as a scene file would. Both parts are 0.5 s moves (8 frames); the
  // panel starts 0.25 s later on opening, the lid 0.125 s later on closing.
  template <class Animator = FreeAnimator>
  Animator& MakeChest(const std::type_identity_t<std::function<void(Animator&)>>& configure = {}) {
    // The callback's type is wrapped in std::type_identity_t to keep it out of template argument
    // deduction. A plain lambda can then convert to std::function, and Animator comes from the
    // default or from an explicit argument, as in MakeChest<MultiFreeAnimator>.
    platform::GameObject& chest = engine.CreateObject("Chest");
    // Held inactive until the fields are set, because the authored state is captured from them:
    // _defaultOpened is taken from _opened.
    chest.SetActive(false);
    lid = &chest.AddChild("Lid");
    lid->GetTransform().SetLocalPosition(kLidClosed);
    panel = &chest.AddChild("Panel");
    panel->GetTransform().SetLocalPosition(kPanelClosed);
    Animator& animator = chest.AddComponent<Animator>();
    FreeAnimatorItem lidItem;
    lidItem.target.Set(lid);
    lidItem.fromPosition = kLidClosed;
    // An item's scales default to zero, so both ends have to be given; a part with no scale set
    // would shrink to nothing.
    lidItem.fromScale = glm::vec3(1.0f);
    lidItem.toPosition = kLidOpen;
    lidItem.toRotation = kLidOpenAngles;
    lidItem.toScale = kLidOpenScale;
    lidItem.openTime = 0.5f;
    lidItem.closeDelayTime = 0.125f;
    lidItem.closeTime = 0.5f;
    FreeAnimatorItem panelItem;
    panelItem.target.Set(panel);
    panelItem.fromPosition = kPanelClosed;
    panelItem.fromScale = glm::vec3(1.0f);
    panelItem.toPosition = kPanelOpen;
    panelItem.toScale = glm::vec3(1.0f);
    panelItem.openDelayTime = 0.25f;
    panelItem.openTime = 0.5f;
    panelItem.closeTime = 0.5f;
    // Opening lasts as long as the panel needs, 0.25 + 0.5 = 0.75 s or 12 frames; closing lasts as
    // long as the lid needs, 0.125 + 0.5 = 0.625 s or 10 frames.
    animator._freeAnimatorItems = {lidItem, panelItem};
    // Runs after the default items are in place and before the chest wakes, so a test can change,
    // extend or clear them as if they had been authored that way.
    if (configure) configure(animator);
    chest.SetActive(true);
    completions.Attach(animator);
    return animator;
  }

  // Steps until the animator is idle or the limit is used up. Reaching the limit is not reported,
  // so the caller's own checks have to notice an animation that does not end. The default of 200
  // frames is 12.5 s.
  void Settle(const FreeAnimatorBase& animator, int limit = 200) {
    for (int i = 0; i < limit && animator._isAnimating; ++i) Step();
  }

  void ExpectClosed() {
    ExpectNear(lid->GetTransform().LocalPosition(), kLidClosed, "lid position");
    ExpectNear(lid->GetTransform().LocalEulerAngles(), glm::vec3(0.0f), "lid angles");
    ExpectNear(lid->GetTransform().LocalScale(), glm::vec3(1.0f), "lid scale");
    ExpectNear(panel->GetTransform().LocalPosition(), kPanelClosed, "panel position");
  }
  void ExpectOpen() {
    ExpectNear(lid->GetTransform().LocalPosition(), kLidOpen, "lid position");
    ExpectNear(lid->GetTransform().LocalEulerAngles(), kLidOpenAngles, "lid angles");
    ExpectNear(lid->GetTransform().LocalScale(), kLidOpenScale, "lid scale");
    ExpectNear(panel->GetTransform().LocalPosition(), kPanelOpen, "panel position");
  }

  platform::GameObject* lid = nullptr;
  platform::GameObject* panel = nullptr;
  CompletionLog completions;
};

// ---- fields ----

TEST_F(FreeAnimatorTest, SceneFieldsAreNamedAndOrderedAsAuthorsSeeThem) {
  const std::vector<std::string> expected = {
      "usePostLockMessage", "postLockMessageId", "_cameraAnimator", "_freeAnimatorItems", "_shakeObject",
      "_lockSound", "_shakeDuration", "_shakeStrength", "_shakeVibration", "_shakeRandomness", "_shakeSnapping",
      "_shakeFadeOut", "_useMovementRestrictions", "_toPositionForMovementRestrictions",
      "_toRotationForMovementRestrictions", "_initWithFromPosition", "_defaultOpened", "_opened"};
  platform::GameObject& object = engine.CreateObject("Probe");
  EXPECT_EQ(FieldNames(object.AddComponent<FreeAnimator>()), expected);
  EXPECT_EQ(FieldNames(object.AddComponent<MultiFreeAnimator>()), expected) << "the two types share their fields";

  // An item offers Fields where a component has WriteFields, so its keys are collected here and
  // not through FieldNames.
  FreeAnimatorItem item;
  platform::JsonWriter writer;
  item.Fields(writer);
  std::vector<std::string> itemKeys;
  for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) itemKeys.push_back(it.key());
  EXPECT_EQ(itemKeys, (std::vector<std::string>{"target", "useShowTargetAtFirst", "useHideTargetInTheEnd",
                                                "toPosition", "toRotation", "toScale", "fromPosition",
                                                "fromRotation", "fromScale", "openDelayTime", "openTime",
                                                "openSoundDelayTime", "openSound", "closeDelayTime", "closeTime",
                                                "closeSoundDelayTime", "closeSound"}));
}

// Authored data relies on these values for whatever it leaves out; the scene file test below, for
// example, gets its closeTime of 1 s this way.
TEST_F(FreeAnimatorTest, NewAnimatorAndItemHaveTheAuthoringDefaults) {
  const FreeAnimatorItem item;
  EXPECT_FALSE(item.useShowTargetAtFirst);
  EXPECT_FALSE(item.useHideTargetInTheEnd);
  EXPECT_EQ(item.toScale, glm::vec3(0.0f));
  EXPECT_EQ(item.fromScale, glm::vec3(0.0f));
  EXPECT_EQ(item.openDelayTime, 0.0f);
  EXPECT_EQ(item.openTime, 1.0f);
  EXPECT_EQ(item.closeDelayTime, 0.0f);
  EXPECT_EQ(item.closeTime, 1.0f);
  EXPECT_TRUE(item.openSound.empty());
  EXPECT_TRUE(item.closeSound.empty());

  platform::GameObject& object = engine.CreateObject("Probe");
  const FreeAnimator& a = object.AddComponent<FreeAnimator>();
  EXPECT_TRUE(a._freeAnimatorItems.empty());
  EXPECT_EQ(a._shakeDuration, 0.125f);
  EXPECT_EQ(a._shakeStrength, 0.0025f);
  EXPECT_EQ(a._shakeVibration, 5);
  EXPECT_EQ(a._shakeRandomness, 15.0f);
  EXPECT_FALSE(a._useMovementRestrictions);
  EXPECT_FALSE(a._initWithFromPosition);
  EXPECT_FALSE(a._opened);
  EXPECT_FALSE(a._isAnimating);
}

TEST_F(FreeAnimatorTest, SceneFileSetsItemsByTheirFieldNames) {
  // The scene text names the component by type, so the types are registered before the load.
  RegisterPresentationComponents(engine.Registry());
  const char* scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Box", "children": [{"name": "Lid"}],
     "components": [{"type": "FreeAnimator", "_opened": true, "_freeAnimatorItems": [
       {"target": "Box/Lid", "toPosition": [0, 3, 0], "openTime": 0.25, "openSound": "creak"}]}]}]})";
  ASSERT_TRUE(engine.LoadSceneFromText("Room", scene, "fixture.json"));
  platform::GameObject* box = engine.Find("Box");
  ASSERT_NE(box, nullptr);
  const FreeAnimator* animator = box->GetComponent<FreeAnimator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_EQ(animator->_freeAnimatorItems.size(), 1u);
  const FreeAnimatorItem& item = animator->_freeAnimatorItems[0];
  // The file gives the target as the path of a child created by the same file, and it has to
  // resolve to that very object.
  EXPECT_EQ(item.target.Get(), engine.Find("Box/Lid"));
  EXPECT_EQ(item.toPosition, glm::vec3(0.0f, 3.0f, 0.0f));
  EXPECT_EQ(item.openTime, 0.25f);
  EXPECT_EQ(item.openSound, "creak");
  EXPECT_EQ(item.closeTime, 1.0f);
  EXPECT_TRUE(animator->_defaultOpened) << "captured from the authored _opened";
}

// ---- start: timelines ----

TEST_F(FreeAnimatorTest, OpensItemsOnTheirOwnTimelinesAndCompletesOnceAtTheLongest) {
  FreeAnimator& animator = MakeChest();
  std::vector<bool> openedSeenByListener;
  // A listener runs before _opened changes, so it has to take the opposite of the flag as the new
  // state.
  animator.OnComplete.AddListener([&] { openedSeenByListener.push_back(animator._opened); });

  animator.StartAnimation();
  EXPECT_TRUE(animator._isAnimating);
  StepTo(4);  // the panel's delay has just run out
  EXPECT_GT(lid->GetTransform().LocalPosition().y, kLidClosed.y);
  ExpectNear(panel->GetTransform().LocalPosition(), kPanelClosed, "panel still waits");
  // Frame 8 is 0.5 s: the lid's move is over, while the panel, which set off at frame 4, is
  // halfway through its eight frames.
  StepTo(8);
  ExpectNear(lid->GetTransform().LocalPosition(), kLidOpen, "lid done after 0.5 s");
  EXPECT_GT(panel->GetTransform().LocalPosition().z, 0.0f);
  EXPECT_LT(panel->GetTransform().LocalPosition().z, 1.0f);
  EXPECT_EQ(completions.Count(), 0u);
  StepTo(DueFrame(0, 0.75f));
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{12}));
  EXPECT_FALSE(animator._isAnimating);
  EXPECT_TRUE(animator._opened);
  ExpectOpen();  // the lid keeps its 450°: angles are taken literally

  // Closing is timed from this frame, 12, and ends 10 frames later at frame 22.
  const std::int64_t closeCall = Frame();
  animator.StartAnimation();
  Settle(animator);
  EXPECT_EQ(completions.frames.back(), DueFrame(closeCall, 0.625f)) << "the lid's delay + time";
  EXPECT_FALSE(animator._opened);
  ExpectClosed();
  Step(20);
  EXPECT_EQ(completions.Count(), 2u);
  EXPECT_EQ(openedSeenByListener, (std::vector<bool>{false, true})) << "listeners see the state before the flip";
}

// A queued or restarted run would show as a second completion or as a chest that is closed again;
// the 20 extra frames leave room for a whole closing of 10 frames. The lock is refused entirely,
// so its sound stays silent too.
TEST_F(FreeAnimatorTest, BusyAnimatorIgnoresStartAndLock) {
  AddSoundManager({"lock"});
  FreeAnimator& animator = MakeChest([](FreeAnimator& a) { a._lockSound = "lock"; });
  animator.StartAnimation();
  Step(3);
  animator.StartAnimation();
  animator.LockAnimation();
  Settle(animator);
  Step(20);
  EXPECT_EQ(completions.Count(), 1u);
  EXPECT_TRUE(animator._opened);
  EXPECT_TRUE(PlayedSounds().empty());
}

// A sound's delay is added to its item's own start delay. On opening, the lid sounds at 0.125 s,
// frame 2, and the panel at 0.25 + 0.125 = 0.375 s, frame 6. On closing, the lid sounds at 0.125 +
// 0.25 = 0.375 s after the call.
TEST_F(FreeAnimatorTest, SoundsAreTimedFromEachItemsOwnStart) {
  AddSoundManager({"lidOpen", "panelOpen", "lidClose", "panelClose"});
  FreeAnimator& animator = MakeChest([](FreeAnimator& a) {
    FreeAnimatorItem& lidItem = a._freeAnimatorItems[0];
    FreeAnimatorItem& panelItem = a._freeAnimatorItems[1];
    lidItem.openSound = "lidOpen";
    lidItem.openSoundDelayTime = 0.125f;
    panelItem.openSound = "panelOpen";
    panelItem.openSoundDelayTime = 0.125f;  // after the panel's 0.25 s delay
    lidItem.closeSound = "lidClose";
    lidItem.closeSoundDelayTime = 0.25f;  // after the lid's 0.125 s close delay
    panelItem.closeSound = "panelClose";
  });
  animator.StartAnimation();
  Settle(animator);
  const std::int64_t closeCall = Frame();
  animator.StartAnimation();
  Settle(animator);
  Sounds sounds = PlayedSounds();
  // Sorting by frame makes the comparison independent of the order in the log. The four expected
  // frames differ, so there are no ties to leave the order open.
  std::sort(sounds.begin(), sounds.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(sounds, (Sounds{{"lidOpen", 2},
                            {"panelOpen", 6},
                            {"panelClose", DueFrame(closeCall, 0.0f)},
                            {"lidClose", DueFrame(closeCall, 0.375f)}}));
}

// One flag, useShowTargetAtFirst, hides the part when it is closed; the other,
// useHideTargetInTheEnd, hides it when it is open. During a move in either direction the part is
// visible whatever the flags.
TEST_F(FreeAnimatorTest, ShownAndHiddenPartsAreVisibleOnlyWhereTheirFlagsSay) {
  struct Case {
    const char* name;
    bool showAtFirst;
    bool hideInTheEnd;
    bool atRest, whileOpening, whenOpen, whileClosing, whenClosed;
  };
  const Case cases[] = {
      {"shown at first", true, false, false, true, true, true, false},
      {"hidden in the end", false, true, true, true, false, true, true},
      {"both: visible only while it moves", true, true, false, true, false, true, false},
      {"neither", false, false, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeAnimator& animator = MakeChest([&](FreeAnimator& a) {
      a._freeAnimatorItems[0].useShowTargetAtFirst = c.showAtFirst;
      a._freeAnimatorItems[0].useHideTargetInTheEnd = c.hideInTheEnd;
      // Leaves only the lid, so opening takes 8 frames and closing 10 with its delay. Four frames
      // into either run the lid is still on its way.
      a._freeAnimatorItems.resize(1);
    });
    lid->SetActive(c.atRest);
    animator.StartAnimation();
    Step(4);
    EXPECT_EQ(lid->ActiveSelf(), c.whileOpening) << "while opening";
    Settle(animator);
    EXPECT_EQ(lid->ActiveSelf(), c.whenOpen) << "when open";
    animator.StartAnimation();
    Step(4);
    EXPECT_EQ(lid->ActiveSelf(), c.whileClosing) << "while closing";
    Settle(animator);
    EXPECT_EQ(lid->ActiveSelf(), c.whenClosed) << "when closed";
    animator.GetGameObject().Destroy();
    Step();
  }
}

// The three runs go open, close, open. Before an opening the first item's target jumps to its from
// pose within the StartAnimation call. Before the closing nothing jumps, and the panel, as the
// second item, stays where it was put.
TEST_F(FreeAnimatorTest, InitWithFromPositionSnapsTheFirstPartOnlyBeforeOpeningsFromTheInitialState) {
  FreeAnimator& animator = MakeChest([](FreeAnimator& a) { a._initWithFromPosition = true; });
  const glm::vec3 displaced{5.0f, 5.0f, 5.0f};
  lid->GetTransform().SetLocalPosition(displaced);
  lid->GetTransform().SetLocalScale(glm::vec3(3.0f));
  animator.StartAnimation();
  ExpectNear(lid->GetTransform().LocalPosition(), kLidClosed, "snapped at once");
  ExpectNear(lid->GetTransform().LocalScale(), glm::vec3(1.0f), "scale snapped too");
  Settle(animator);

  lid->GetTransform().SetLocalPosition(displaced);
  animator.StartAnimation();  // closing: no snap
  ExpectNear(lid->GetTransform().LocalPosition(), displaced, "no snap before closing");
  Settle(animator);

  panel->GetTransform().SetLocalPosition(displaced);
  animator.StartAnimation();
  ExpectNear(panel->GetTransform().LocalPosition(), displaced, "only the first part snaps");
  Settle(animator);
}

// If the 5 s item counted, the run would last until frame 80; it still ends at frame 12.
TEST_F(FreeAnimatorTest, ItemsWithoutTargetAreSkippedAndAnEmptyListFinishesNextUpdate) {
  FreeAnimator& animator = MakeChest([](FreeAnimator& a) {
    FreeAnimatorItem slow;
    slow.openTime = 5.0f;  // no target: does not stretch the timeline
    a._freeAnimatorItems.push_back(slow);
  });
  animator.StartAnimation();
  Settle(animator);
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{12}));

  // This chest writes to the same completion log, so only the last entry is its own. With nothing
  // to animate, the run completes one frame after the call and not inside it.
  MultiFreeAnimator& empty = MakeChest<MultiFreeAnimator>([](MultiFreeAnimator& a) { a._freeAnimatorItems.clear(); });
  const std::int64_t call = Frame();
  empty.StartAnimation();
  Step();
  EXPECT_FALSE(empty._isAnimating);
  EXPECT_EQ(completions.frames.back(), call + 1);
}

// ---- reset and force ----

TEST_F(FreeAnimatorTest, ForceJumpsToTheOpenPoseAndResetBackWithoutEventsOrSound) {
  // Forcing applies the visibility flags as a finished opening would: the lid, hidden while
  // closed, appears, and the panel, hidden when open, vanishes. Reset does the reverse. Both act
  // within the call, before a frame passes, and the 20 frames afterwards show that no completion
  // or sound follows.
  AddSoundManager({"open"});
  FreeAnimator& animator = MakeChest([](FreeAnimator& a) {
    a._freeAnimatorItems[0].useShowTargetAtFirst = true;
    a._freeAnimatorItems[0].openSound = "open";
    a._freeAnimatorItems[1].useHideTargetInTheEnd = true;
  });
  lid->SetActive(false);
  animator.ForceAnimation();
  ExpectOpen();
  EXPECT_TRUE(lid->ActiveSelf());
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_TRUE(animator._opened);

  animator.ResetAnimation();
  ExpectClosed();
  EXPECT_FALSE(lid->ActiveSelf());
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_FALSE(animator._opened);
  Step(20);
  EXPECT_EQ(completions.Count(), 0u);
  EXPECT_TRUE(PlayedSounds().empty());
}

// Forcing sets _opened to the opposite of the authored state, and reset brings the authored state
// back. For a chest authored open, force therefore ends with the flag false.
TEST_F(FreeAnimatorTest, ForceAndResetOfAnAnimatorAuthoredOpenAreRelativeToItsInitialState) {
  FreeAnimator& animator = MakeChest([](FreeAnimator& a) { a._opened = true; });
  animator.ForceAnimation();
  EXPECT_FALSE(animator._opened);
  animator.ResetAnimation();
  EXPECT_TRUE(animator._opened);
}

// The lookup by ForceAnimatable decides who can be forced: it finds a FreeAnimator but not a
// MultiFreeAnimator, although the two have the same fields.
TEST_F(FreeAnimatorTest, OnlyTheSinglePartAnimatorCanBeForcedByTheStateRefresher) {
  FreeAnimator& single = MakeChest();
  EXPECT_EQ(single.GetGameObject().GetComponent<ForceAnimatable>(), &single);
  MultiFreeAnimator& multi = MakeChest<MultiFreeAnimator>();
  EXPECT_EQ(multi.GetGameObject().GetComponent<ForceAnimatable>(), nullptr);

  // A refresher entry naming each of them forces only the single-part one.
  platform::GameObject& refresherObject = engine.CreateObject("States");
  refresherObject.SetActive(false);
  ObjectStateManager& refresher = refresherObject.AddComponent<ObjectStateManager>();
  for (platform::GameObject* animatorObject : {&single.GetGameObject(), &multi.GetGameObject()}) {
    TargetObject entry;
    entry.target.Set(animatorObject);
    entry.isEnabled = true;
    entry.useEventAnimator = true;
    entry.eventAnimator.Set(animatorObject);
    refresher._targetObjects.push_back(entry);
  }
  refresherObject.SetActive(true);
  Step();
  // Both chests began closed, so the flag tells which one was forced. The entry that names the
  // multi-part chest leaves it as it was.
  EXPECT_TRUE(single._opened);
  EXPECT_FALSE(multi._opened);
}

// ---- lock ----

TEST_F(FreeAnimatorTest, LockShakesTheShakeObjectPlaysTheLockSoundAndFinishesAfterTheShake) {
  AddSoundManager({"lock"});
  FreeAnimator& animator = MakeChest([this](FreeAnimator& a) {
    a._lockSound = "lock";
    a._shakeObject.Set(lid);
    a._shakeDuration = 0.25f;
    a._shakeStrength = 0.1f;
  });
  animator.LockAnimation();
  EXPECT_TRUE(animator._isAnimating);
  bool moved = false;
  // One frame of a shake might pass through the rest position, so movement is collected over three
  // frames. The fourth, at 0.25 s, ends the shake.
  for (int i = 0; i < 3; ++i) {
    Step();
    moved = moved || lid->GetTransform().LocalPosition() != kLidClosed;
  }
  EXPECT_TRUE(moved) << "the lid shook";
  Step();
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{4}));
  EXPECT_FALSE(animator._isAnimating);
  // A lock completes like a run but does not toggle the state.
  EXPECT_FALSE(animator._opened);
  ExpectNear(lid->GetTransform().LocalPosition(), kLidClosed, "the shake ends where it began");
  EXPECT_EQ(PlayedSounds(), (Sounds{{"lock", 0}}));
}

TEST_F(FreeAnimatorTest, LockWithMovementRestrictionsDisplacesThenReturnsToTheFirstClosedPose) {
  const glm::vec3 displaced{0.0f, 1.25f, 0.0f};
  const glm::vec3 displacedAngles{0.0f, 0.0f, 10.0f};
  FreeAnimator& animator = MakeChest([&](FreeAnimator& a) {
    a._shakeObject.Set(lid);
    a._useMovementRestrictions = true;
    a._toPositionForMovementRestrictions = displaced;
    a._toRotationForMovementRestrictions = displacedAngles;
    // Differs from the lid's actual zero angles, so the last check shows that the return goes to
    // the item's from values and not to the pose before the lock.
    a._freeAnimatorItems[0].fromRotation = glm::vec3(0.0f, 0.0f, 1.0f);
  });
  animator.LockAnimation();
  ExpectNear(lid->GetTransform().LocalPosition(), displaced, "displaced at once");
  ExpectNear(lid->GetTransform().LocalEulerAngles(), displacedAngles, "turned at once");
  // The default _shakeDuration of 0.125 s applies, so the displaced pose is held until the second
  // frame.
  Step();
  ExpectNear(lid->GetTransform().LocalPosition(), displaced, "held without a shake");
  Settle(animator);
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{DueFrame(0, 0.125f)}));
  ExpectNear(lid->GetTransform().LocalPosition(), kLidClosed, "back at the first item's closed position");
  ExpectNear(lid->GetTransform().LocalEulerAngles(), glm::vec3(0.0f, 0.0f, 1.0f), "and closed angles");
}

TEST_F(FreeAnimatorTest, LockWithoutShakeDurationLeavesThePartAndFinishesNextUpdate) {
  FreeAnimator& animator = MakeChest([this](FreeAnimator& a) {
    a._shakeObject.Set(lid);
    a._shakeDuration = 0.0f;
    a._useMovementRestrictions = true;
    // Far from the closed pose, so a displacement would be obvious. With a zero duration the
    // restriction is skipped along with the shake.
    a._toPositionForMovementRestrictions = glm::vec3(9.0f);
  });
  animator.LockAnimation();
  Step();
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{1}));
  ExpectNear(lid->GetTransform().LocalPosition(), kLidClosed, "untouched");
}

// ---- with a camera path ----

class FreeAnimatorCameraTest : public FreeAnimatorTest {
 protected:
  // Builds a gliding path of equal steps that lead to z = 1, 2 and so on, with x and y at zero; it
  // lasts stepTime times steps. The camera has no parent, so its local coordinates are also its
  // world coordinates, and tests can compare world positions with the steps.
  CameraAnimator& MakeCameraPath(float stepTime, int steps) {
    platform::GameObject& cameraObject = engine.CreateObject("RoomCamera");
    cameraObject.GetTransform().SetPosition(kCameraHome);
    camera = &cameraObject.AddComponent<platform::Camera>();
    platform::GameObject& pathObject = engine.CreateObject("CameraPath");
    CameraAnimator& path = pathObject.AddComponent<CameraAnimator>();
    path._targetCamera.Set(camera);
    path._useCameraStream = true;
    for (int i = 0; i < steps; ++i) {
      ChangeCameraItem step;
      step.cameraChangeTime = stepTime;
      step.cameraChangePosition = glm::vec3(0.0f, 0.0f, static_cast<float>(i + 1));
      path._changeCameraList.push_back(step);
    }
    return path;
  }

  const glm::vec3 kCameraHome{0.0f, 1.5f, -4.0f};
  platform::Camera* camera = nullptr;
};

// The path needs 2 * 1.25 = 2.5 s, or 40 frames, against 12 for the parts, so completion has to
// wait for the path. The camera is checked on that same frame, by which it must already be back or
// at its last pose.
TEST_F(FreeAnimatorCameraTest, WaitsForALongerCameraPathAndPutsTheCameraBack) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keeps the last pose" : "returns to the saved pose");
    CameraAnimator& path = MakeCameraPath(1.25f, 2);  // 2.5 s; the parts take 0.75 s
    path._dontResetCameraAtEnd = keep;
    FreeAnimator& animator = MakeChest([&](FreeAnimator& a) { a._cameraAnimator.Set(&path.GetGameObject()); });
    // The log still holds the entry of the previous pass, which would break the exact comparison
    // below.
    completions.frames.clear();
    const std::int64_t call = Frame();
    animator.StartAnimation();
    Step(4);
    EXPECT_TRUE(path.IsAnimating());
    StepTo(DueFrame(call, 2.5f) - 1);
    EXPECT_EQ(completions.Count(), 0u);
    Step();
    EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{DueFrame(call, 2.5f)}));
    EXPECT_FALSE(path.IsAnimating());
    ExpectNear(camera->GetGameObject().GetTransform().Position(), keep ? glm::vec3(0.0f, 0.0f, 2.0f) : kCameraHome,
               "camera pose at the end");
    animator.GetGameObject().Destroy();
    path.GetGameObject().Destroy();
    camera->GetGameObject().Destroy();
    Step();
  }
}

// Finishing at frame 8 also cancels the 3 s path within the call. The 40 frames that follow lead
// to frame 48, where the path would have ended by itself.
TEST_F(FreeAnimatorCameraTest, FinishCancelsACameraPathStillRunning) {
  CameraAnimator& path = MakeCameraPath(1.0f, 3);
  FreeAnimator& animator = MakeChest([&](FreeAnimator& a) { a._cameraAnimator.Set(&path.GetGameObject()); });
  animator.StartAnimation();
  Step(8);
  ASSERT_TRUE(path.IsAnimating());
  animator.FinishAnimation();  // a finish before the path is over, as a skip would do
  EXPECT_FALSE(path.IsAnimating());
  ExpectNear(camera->GetGameObject().GetTransform().Position(), kCameraHome, "back at the saved pose");
  const glm::vec3 stopped = camera->GetGameObject().GetTransform().Position();
  Step(40);
  ExpectNear(camera->GetGameObject().GetTransform().Position(), stopped, "the path moves no more");
}

// The path starts at frame 0 and ends by itself at frame 32. The animator starts at frame 8 and
// waits for the path's total time of 2 s, not for what is left of it, so it completes at frame 40.
TEST_F(FreeAnimatorCameraTest, CameraPathAlreadyRunningIsLeftAloneButItsTimeIsStillAwaited) {
  CameraAnimator& path = MakeCameraPath(1.0f, 2);
  path.StartAnimation();
  Step(8);
  FreeAnimator& animator = MakeChest([&](FreeAnimator& a) { a._cameraAnimator.Set(&path.GetGameObject()); });
  const std::int64_t call = Frame();
  animator.StartAnimation();
  Settle(animator);
  EXPECT_FALSE(path.IsAnimating()) << "the running path was not restarted: it ended on its own time";
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{DueFrame(call, 2.0f)}));
}

// ---- repeat animator ----

class RepeatObjectAnimatorTest : public test::AnimatorTest {
 protected:
  // A dial (door 1) that turns 90° about y per use, and a slider (door 2)
  // that moves and turns by its own steps; 0.25 s delay, 0.5 s move.
  RepeatObjectAnimator& MakeDial(bool withDoor2 = true) {
    platform::GameObject& box = engine.CreateObject("Box");
    // The parts get their poses before the box wakes, because the animator captures them as the
    // defaults that ResetAnimation returns to.
    box.SetActive(false);
    dial = &box.AddChild("Dial");
    dial->GetTransform().SetLocalEulerAngles(kDialAngles);
    slider = &box.AddChild("Slider");
    slider->GetTransform().SetLocalPosition(kSliderPosition);
    RepeatObjectAnimator& animator = box.AddComponent<RepeatObjectAnimator>();
    animator._door1.Set(dial);
    if (withDoor2) animator._door2.Set(slider);
    // Both parts share one delay and one move time, so a run takes 0.25 + 0.5 = 0.75 s, or 12
    // frames.
    animator._openDelayTime = 0.25f;
    animator._openTime = 0.5f;
    animator._useRotateDoor1 = true;
    animator._additionalValueRotationDoor1 = glm::vec3(0.0f, 90.0f, 0.0f);
    animator._useMoveDoor2 = animator._useRotateDoor2 = true;
    animator._additionalValuePositionDoor2 = glm::vec3(0.0f, 0.0f, 0.25f);
    animator._additionalValueRotationDoor2 = glm::vec3(0.0f, 0.0f, 30.0f);
    box.SetActive(true);
    completions.Attach(animator);
    return animator;
  }
  // Gives up without a failure after 200 frames, far more than the 12 of one run.
  void Settle(const RepeatObjectAnimator& animator) {
    for (int i = 0; i < 200 && animator._isAnimating; ++i) Step();
  }

  const glm::vec3 kDialAngles{0.0f, 10.0f, 0.0f};
  const glm::vec3 kSliderPosition{1.0f, 0.0f, 0.0f};
  platform::GameObject* dial = nullptr;
  platform::GameObject* slider = nullptr;
  CompletionLog completions;
};

TEST_F(RepeatObjectAnimatorTest, SceneFieldsAreNamedAndOrderedAsAuthorsSeeThem) {
  platform::GameObject& object = engine.CreateObject("Probe");
  const RepeatObjectAnimator& a = object.AddComponent<RepeatObjectAnimator>();
  EXPECT_EQ(FieldNames(a),
            (std::vector<std::string>{
                "usePostLockMessage", "postLockMessageId", "_door1", "_door2", "_openDelayTime", "_openTime",
                "_openSoundDelayTime", "_openSound", "_useMoveDoor1", "_additionalValuePositionDoor1",
                "_useRotateDoor1", "_additionalValueRotationDoor1", "_useMoveDoor2", "_additionalValuePositionDoor2",
                "_useRotateDoor2", "_additionalValueRotationDoor2", "_lockSound", "_shakeDuration", "_shakeStrength",
                "_shakeVibration", "_shakeRandomness", "_shakeSnapping", "_shakeFadeOut", "_defaultPositionDoor1",
                "_defaultRotationDoor1", "_defaultPositionDoor2", "_defaultRotationDoor2"}));
  EXPECT_EQ(a._openDelayTime, 0.0f);
  EXPECT_EQ(a._openTime, 1.0f);
  EXPECT_EQ(a._openSoundDelayTime, 0.0f);
  EXPECT_TRUE(a._openSound.empty());
}

// Each run adds to the pose the parts have at that time, not to the captured one. After three uses
// the dial stands at 10 + 270 = 280° and the slider at z = 0.75, turned by 90°; a single reset
// undoes all three steps.
TEST_F(RepeatObjectAnimatorTest, EveryStartAddsOneStepAndResetReturnsToTheCapturedPose) {
  RepeatObjectAnimator& animator = MakeDial();
  EXPECT_EQ(animator._defaultRotationDoor1, kDialAngles);
  EXPECT_EQ(animator._defaultPositionDoor2, kSliderPosition);
  for (int use = 1; use <= 3; ++use) {
    SCOPED_TRACE(use);
    const std::int64_t call = Frame();
    animator.StartAnimation();
    // The 0.25 s delay runs out on the fourth frame, so the dial still shows the result of the
    // previous use, hence use - 1.
    StepTo(call + 4);
    ExpectNear(dial->GetTransform().LocalEulerAngles(), kDialAngles + glm::vec3(0.0f, 90.0f * (use - 1), 0.0f),
               "still during the delay");
    Settle(animator);
    EXPECT_EQ(completions.frames.back(), DueFrame(call, 0.75f));
    ExpectNear(dial->GetTransform().LocalEulerAngles(), kDialAngles + glm::vec3(0.0f, 90.0f * use, 0.0f),
               "one more notch");
    ExpectNear(slider->GetTransform().LocalPosition(), kSliderPosition + glm::vec3(0.0f, 0.0f, 0.25f * use),
               "door 2 moved by its own step");
    ExpectNear(slider->GetTransform().LocalEulerAngles(), glm::vec3(0.0f, 0.0f, 30.0f * use),
               "door 2 turned by its own step");
  }
  EXPECT_EQ(completions.Count(), 3u);
  animator.ResetAnimation();
  ExpectNear(dial->GetTransform().LocalEulerAngles(), kDialAngles, "dial reset");
  ExpectNear(slider->GetTransform().LocalPosition(), kSliderPosition, "slider reset");
  ExpectNear(slider->GetTransform().LocalEulerAngles(), glm::vec3(0.0f), "slider angles reset");
}

// The sound is timed from the start call, so 0.125 s means frame 2. If it were added to the 0.25 s
// opening delay, as it is for an item of a FreeAnimator, it would come at frame 6.
TEST_F(RepeatObjectAnimatorTest, OpenSoundNeedsDoor1AndABusyAnimatorIgnoresStarts) {
  AddSoundManager({"click"});
  RepeatObjectAnimator& animator = MakeDial();
  animator._openSound = "click";
  animator._openSoundDelayTime = 0.125f;
  animator.StartAnimation();
  Step(3);
  animator.StartAnimation();
  animator.LockAnimation();
  Settle(animator);
  EXPECT_EQ(completions.Count(), 1u);
  ExpectNear(dial->GetTransform().LocalEulerAngles(), kDialAngles + glm::vec3(0.0f, 90.0f, 0.0f), "one step only");
  EXPECT_EQ(PlayedSounds(), (Sounds{{"click", 2}}));

  // The reference is cleared on an animator that has already run, so a start has to go by the
  // current references.
  animator._door1.Set(nullptr);
  const std::int64_t call = Frame();
  animator.StartAnimation();
  Settle(animator);
  EXPECT_EQ(completions.frames.back(), DueFrame(call, 0.75f)) << "door 2 alone still takes its time";
  EXPECT_EQ(PlayedSounds().size(), 1u) << "no sound without door 1";

  // With no part left there is nothing to wait for: the delay and move times do not count, and
  // completion comes one frame after the call.
  animator._door2.Set(nullptr);
  const std::int64_t empty = Frame();
  animator.StartAnimation();
  Step();
  EXPECT_EQ(completions.frames.back(), empty + 1) << "no door: finishes at once";
}

// The lock lasts only as long as the 0.25 s shake, 4 frames, and not the 12 frames of a normal
// run. The slider stands for the shaken parts here, and it has to be back at its starting position
// when the lock completes.
TEST_F(RepeatObjectAnimatorTest, LockShakesThePartsAndFinishesAfterTheShake) {
  AddSoundManager({"locked"});
  RepeatObjectAnimator& animator = MakeDial();
  animator._lockSound = "locked";
  animator._shakeDuration = 0.25f;
  animator._shakeStrength = 0.1f;
  animator.LockAnimation();
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    Step();
    moved = moved || slider->GetTransform().LocalPosition() != kSliderPosition;
  }
  EXPECT_TRUE(moved);
  Step();
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{4}));
  EXPECT_FALSE(animator._isAnimating);
  ExpectNear(slider->GetTransform().LocalPosition(), kSliderPosition, "shake ends where it began");
  EXPECT_EQ(PlayedSounds(), (Sounds{{"locked", 0}}));
}

}  // namespace
}  // namespace kestrova
