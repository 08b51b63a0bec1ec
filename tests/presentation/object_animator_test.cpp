/*
 * Drives an ObjectAnimator on a small cabinet of two doors and two knobs, frame by frame, and
 * checks the poses, the sounds and the frame on which completion fires. The fixture builds the
 * cabinet switched off, fills in the animator and then wakes it, because waking captures the
 * closed poses and the start state. A test then calls start, lock, force or reset and steps the
 * engine. Where exact frames are checked, delays are multiples of 1/16 s, so 0.25 s is 4 frames.
 * Parameter tables cover timelines, sounds and forced poses.
 */
#include "presentation/object_animator.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/fields.h"
#include "platform/transform.h"
#include "presentation/animator_fixture.h"
#include "presentation/register_components.h"

namespace kestrova {
namespace {

using test::CompletionLog;
using test::DueFrame;
using test::ExpectNear;

// Closed poses of the cabinet's parts, and the open poses the animator is
// given (all angles below 180°, so the short way is the plain way).
const glm::vec3 kDoor1Closed{0.0f, 0.0f, 0.0f};
const glm::vec3 kDoor1ClosedAngles{0.0f, 0.0f, 0.0f};
const glm::vec3 kDoor1Open{0.0f, 0.0f, 0.5f};
const glm::vec3 kDoor1OpenAngles{0.0f, 90.0f, 0.0f};
// Door 2 starts away from zero to show that open poses are absolute local values and not offsets:
// its angle goes from 10 to 100 degrees, where adding would end at 110, and its x stays 1, where
// adding would give 2.
const glm::vec3 kDoor2Closed{1.0f, 0.0f, 0.0f};
const glm::vec3 kDoor2ClosedAngles{0.0f, 10.0f, 0.0f};
const glm::vec3 kDoor2Open{1.0f, 0.0f, 0.5f};
const glm::vec3 kDoor2OpenAngles{0.0f, 100.0f, 0.0f};
const glm::vec3 kKnobClosed{0.0f, 1.0f, 0.0f};
// The knobs have an open angle but no open position, since MakeCabinet sets only their rotate
// flags: they turn in place.
const glm::vec3 kKnobOpenAngles{0.0f, 0.0f, 45.0f};

// Which parts the animator is given, read in the order door 1, door 2, knob 1, knob 2. `{}` keeps
// all four, and {false, false, true, false} leaves only knob 1. A part set to false still exists
// as a child; the animator's reference to it is just left unset.
struct Parts {
  bool door1 = true;
  bool door2 = true;
  bool knob1 = true;
  bool knob2 = true;
};

// A cabinet object with two doors and two knobs as children; the animator
// on it is configured before it wakes, as a scene file would.
class ObjectAnimatorTest : public test::AnimatorTest {
 protected:
  // The default flags and open poses are set first and `configure` runs after them, so a test can
  // override them. It still runs before the wake, so an `_opened` set there is also captured as
  // the default state. No frame is stepped here, so tests can count frames from 0.
  ObjectAnimator& MakeCabinet(const std::function<void(ObjectAnimator&)>& configure = {}, Parts parts = {}) {
    platform::GameObject& cabinet = engine.CreateObject("Cabinet");
    // Keeps the animator asleep while its references are unset. Were it awake from the moment it
    // is added, it would capture the closed poses before it knew its parts.
    cabinet.SetActive(false);
    door1 = &MakePart(cabinet, "Door1", kDoor1Closed, kDoor1ClosedAngles);
    door2 = &MakePart(cabinet, "Door2", kDoor2Closed, kDoor2ClosedAngles);
    knob1 = &MakePart(cabinet, "Knob1", kKnobClosed, glm::vec3(0.0f));
    knob2 = &MakePart(cabinet, "Knob2", kKnobClosed, glm::vec3(0.0f));
    ObjectAnimator& animator = cabinet.AddComponent<ObjectAnimator>();
    if (parts.door1) animator._door1.Set(door1);
    if (parts.door2) animator._door2.Set(door2);
    if (parts.knob1) animator._knob1.Set(knob1);
    if (parts.knob2) animator._knob2.Set(knob2);
    animator._useMoveDoor1 = animator._useRotateDoor1 = true;
    animator._toPositionDoor1 = kDoor1Open;
    animator._toRotationDoor1 = kDoor1OpenAngles;
    animator._useMoveDoor2 = animator._useRotateDoor2 = true;
    animator._toPositionDoor2 = kDoor2Open;
    animator._toRotationDoor2 = kDoor2OpenAngles;
    animator._useRotateKnob1 = animator._useRotateKnob2 = true;
    animator._toRotationKnob1 = animator._toRotationKnob2 = kKnobOpenAngles;
    if (configure) configure(animator);
    cabinet.SetActive(true);
    completions.Attach(animator);
    return animator;
  }

  static platform::GameObject& MakePart(platform::GameObject& parent, const char* name, const glm::vec3& position,
                                        const glm::vec3& angles) {
    platform::GameObject& part = parent.AddChild(name);
    part.GetTransform().SetLocalPosition(position);
    part.GetTransform().SetLocalEulerAngles(angles);
    return part;
  }

  // Runs frames until the animator is idle again (at most `limit` frames).
  void Settle(const ObjectAnimator& animator, int limit = 200) {
    // At 1/16 s a frame the default limit is 12.5 s. Reaching it raises no failure here, so the
    // caller has to check the flag, the state or the completions itself.
    for (int i = 0; i < limit && animator._isAnimating; ++i) Step();
    Step(2);  // tweens started by the last timers end a frame later
  }

  // Both helpers return references, so a result kept by reference across Step() can change with
  // the part. Copy it to compare a pose before and after.
  static const glm::vec3& Position(platform::GameObject* part) { return part->GetTransform().LocalPosition(); }
  static const glm::vec3& Angles(platform::GameObject* part) { return part->GetTransform().LocalEulerAngles(); }

  // Knob positions are left out of this check and of ExpectOpen(), because the cabinet's knobs
  // only turn. A test that shakes them has to check their place itself.
  void ExpectClosed() {
    ExpectNear(Position(door1), kDoor1Closed, "door 1 position");
    ExpectNear(Angles(door1), kDoor1ClosedAngles, "door 1 angles");
    ExpectNear(Position(door2), kDoor2Closed, "door 2 position");
    ExpectNear(Angles(door2), kDoor2ClosedAngles, "door 2 angles");
    ExpectNear(Angles(knob1), glm::vec3(0.0f), "knob 1 angles");
    ExpectNear(Angles(knob2), glm::vec3(0.0f), "knob 2 angles");
  }
  void ExpectOpen() {
    ExpectNear(Position(door1), kDoor1Open, "door 1 position");
    ExpectNear(Angles(door1), kDoor1OpenAngles, "door 1 angles");
    ExpectNear(Position(door2), kDoor2Open, "door 2 position");
    ExpectNear(Angles(door2), kDoor2OpenAngles, "door 2 angles");
    ExpectNear(Angles(knob1), kKnobOpenAngles, "knob 1 angles");
    ExpectNear(Angles(knob2), kKnobOpenAngles, "knob 2 angles");
  }

  // Set by MakeCabinet and null before it, so the pose helpers and checks above may only be used
  // after that call.
  platform::GameObject* door1 = nullptr;
  platform::GameObject* door2 = nullptr;
  platform::GameObject* knob1 = nullptr;
  platform::GameObject* knob2 = nullptr;
  CompletionLog completions;
};

// ---- fields ----

TEST_F(ObjectAnimatorTest, SceneFieldsAreNamedAndOrderedAsAuthorsSeeThem) {
  platform::GameObject& object = engine.CreateObject("Probe");
  ObjectAnimator& animator = object.AddComponent<ObjectAnimator>();
  platform::JsonWriter writer;
  animator.WriteFields(writer);
  std::vector<std::string> keys;
  for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) keys.push_back(it.key());

  // The whole list is compared, so order counts as well as names, and moving a field breaks this
  // test. The captured default poses and `_defaultOpened` are written too, while `_isAnimating` is
  // run-time state and must not appear.
  const std::vector<std::string> expected = {
      "usePostLockMessage", "postLockMessageId", "_door1", "_door2", "_openDelayTime", "_openTime",
      "_openSoundDelayTime", "_openSound", "_closeDelayTime", "_closeTime", "_closeSoundDelayTime1", "_closeSound1",
      "_closeSoundDelayTime2", "_closeSound2", "_useMoveDoor1", "_toPositionDoor1", "_useRotateDoor1",
      "_toRotationDoor1", "_useMoveDoor2", "_toPositionDoor2", "_useRotateDoor2", "_toRotationDoor2", "_knob1",
      "_knob2", "_knobOpenDelayTime", "_knobOpenTime", "_knobCloseDelayTime", "_knobCloseTime", "_useMoveKnob1",
      "_toPositionKnob1", "_useRotateKnob1", "_toRotationKnob1", "_useMoveKnob2", "_toPositionKnob2",
      "_useRotateKnob2", "_toRotationKnob2", "_lockSound", "_shakeDuration", "_shakeStrength", "_shakeVibration",
      "_shakeRandomness", "_shakeSnapping", "_shakeFadeOut", "_defaultPositionDoor1", "_defaultRotationDoor1",
      "_defaultPositionDoor2", "_defaultRotationDoor2", "_defaultPositionKnob1", "_defaultRotationKnob1",
      "_defaultPositionKnob2", "_defaultRotationKnob2", "_defaultOpened", "_opened"};
  EXPECT_EQ(keys, expected);
}

TEST_F(ObjectAnimatorTest, NewAnimatorHasTheAuthoringDefaults) {
  platform::GameObject& object = engine.CreateObject("Probe");
  ObjectAnimator& a = object.AddComponent<ObjectAnimator>();
  struct Default {
    const char* name;
    double actual;
    double expected;
  };
  // Braces reject an implicit conversion of an integer variable to double, hence the cast on
  // `_shakeVibration`; a float widens without one.
  const Default defaults[] = {
      {"_openDelayTime", a._openDelayTime, 0.0},          {"_openTime", a._openTime, 1.0},
      {"_openSoundDelayTime", a._openSoundDelayTime, 0.0}, {"_closeDelayTime", a._closeDelayTime, 0.0},
      {"_closeTime", a._closeTime, 1.0},                    {"_knobOpenDelayTime", a._knobOpenDelayTime, 0.1},
      {"_knobOpenTime", a._knobOpenTime, 0.3},              {"_knobCloseDelayTime", a._knobCloseDelayTime, 0.1},
      {"_knobCloseTime", a._knobCloseTime, 0.3},            {"_shakeDuration", a._shakeDuration, 0.125},
      {"_shakeStrength", a._shakeStrength, 0.0025},
      {"_shakeVibration", static_cast<double>(a._shakeVibration), 5.0},
      {"_shakeRandomness", a._shakeRandomness, 15.0},
  };
  for (const Default& d : defaults) {
    SCOPED_TRACE(d.name);
    // 0.3f widened to double is about 0.3 + 1.2e-8, so a comparison for equality would fail where
    // this tolerance passes.
    EXPECT_NEAR(d.actual, d.expected, 1e-6);
  }
  EXPECT_TRUE(a._lockSound.empty());
  EXPECT_FALSE(a._shakeSnapping);
  EXPECT_FALSE(a._shakeFadeOut);
  EXPECT_FALSE(a._opened);
  EXPECT_FALSE(a._isAnimating);
  EXPECT_FALSE(a.usePostLockMessage);
}

TEST_F(ObjectAnimatorTest, SceneFileSetsTheShakeGroupByItsFieldNames) {
  RegisterPresentationComponents(engine.Registry());
  const char* scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Drawer", "children": [{"name": "Front", "transform": {"position": [0, 0, 2]}}],
     "components": [{"type": "ObjectAnimator", "_door1": "Drawer/Front", "_opened": true,
       "_lockSound": "lock1", "_shakeDuration": 0.25, "_shakeStrength": 0.01, "_shakeVibration": 7,
       "_shakeRandomness": 30, "_shakeSnapping": true, "_shakeFadeOut": true}]}]})";
  ASSERT_TRUE(engine.LoadSceneFromText("Room", scene, "fixture.json"));
  auto* animator = engine.Find("Drawer")->GetComponent<ObjectAnimator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->_lockSound, "lock1");
  EXPECT_FLOAT_EQ(animator->_shakeDuration, 0.25f);
  EXPECT_FLOAT_EQ(animator->_shakeStrength, 0.01f);
  EXPECT_EQ(animator->_shakeVibration, 7);
  EXPECT_FLOAT_EQ(animator->_shakeRandomness, 30.0f);
  EXPECT_TRUE(animator->_shakeSnapping);
  EXPECT_TRUE(animator->_shakeFadeOut);
  // Captured when the scene wakes: the door's authored pose and the start state.
  ExpectNear(animator->_defaultPositionDoor1, glm::vec3(0.0f, 0.0f, 2.0f), "door 1 closed pose");
  EXPECT_TRUE(animator->_defaultOpened);
}

// ---- opening and closing ----

TEST_F(ObjectAnimatorTest, OpensOnFirstStartClosesOnSecondAndOpensAgainAfterReset) {
  ObjectAnimator& animator = MakeCabinet();
  std::vector<bool> openedSeenByListener;
  animator.OnComplete.AddListener([&] { openedSeenByListener.push_back(animator._opened); });

  animator.StartAnimation();
  EXPECT_TRUE(animator._isAnimating);
  Settle(animator);
  EXPECT_FALSE(animator._isAnimating);
  EXPECT_TRUE(animator._opened);
  ExpectOpen();

  animator.StartAnimation();
  Settle(animator);
  EXPECT_FALSE(animator._opened);
  ExpectClosed();

  animator.StartAnimation();
  Settle(animator);
  ASSERT_TRUE(animator._opened);
  // Takes effect inside the call: state and poses are checked with no frame stepped in between,
  // and the completion count stays at the three that came from the starts.
  animator.ResetAnimation();
  EXPECT_FALSE(animator._opened);
  ExpectClosed();
  EXPECT_EQ(completions.Count(), 3u) << "reset fires nothing";

  animator.StartAnimation();
  Settle(animator);
  EXPECT_TRUE(animator._opened);
  ExpectOpen();
  // Listeners run before the state flips: they see the state the start began in.
  EXPECT_EQ(openedSeenByListener, (std::vector<bool>{false, true, false, false}));
}

// The authored poses count as the closed ones even when `_opened` is true, so this closing run
// takes the parts to where they already are. Only the state flips, and the reset restores it from
// the captured `_defaultOpened`.
TEST_F(ObjectAnimatorTest, AnimatorAuthoredOpenClosesFirstAndResetsToOpen) {
  ObjectAnimator& animator = MakeCabinet([](ObjectAnimator& a) { a._opened = true; });
  EXPECT_TRUE(animator._defaultOpened);
  animator.StartAnimation();
  Settle(animator);
  EXPECT_FALSE(animator._opened);
  ExpectClosed();  // back to the poses it was authored in
  animator.ResetAnimation();
  EXPECT_TRUE(animator._opened);
}

TEST_F(ObjectAnimatorTest, BusyAnimatorIgnoresStartAndLockAndCompletesOnce) {
  ObjectAnimator& animator = MakeCabinet([](ObjectAnimator& a) { a._lockSound = "lock"; });
  AddSoundManager({"lock"});
  animator.StartAnimation();
  Step(3);
  animator.StartAnimation();
  animator.LockAnimation();
  Settle(animator);
  // 40 frames are 2.5 s, longer than the default 1 s opening, so a second run queued by the
  // ignored start would have completed and been counted by now.
  Step(40);
  EXPECT_EQ(completions.Count(), 1u);
  EXPECT_TRUE(animator._opened) << "the ignored start must not have closed it again";
  EXPECT_TRUE(PlayedSounds().empty()) << "the ignored lock plays no sound";
}

TEST_F(ObjectAnimatorTest, DoorsWaitForTheirDelayThenMoveOverTheirDuration) {
  // Door 1 is used alone because the default knob timeline of 0.1 + 0.3 = 0.4 s would outlast the
  // closing of 0.125 + 0.25 = 0.375 s and delay its completion.
  ObjectAnimator& animator = MakeCabinet(
      [](ObjectAnimator& a) {
        a._openDelayTime = 0.25f;  // 4 frames
        a._openTime = 0.5f;        // 8 frames
        a._closeDelayTime = 0.125f;
        a._closeTime = 0.25f;
      },
      Parts{true, false, false, false});
  animator.StartAnimation();
  StepTo(4);  // the delay has just run out; the move starts after it
  ExpectNear(Position(door1), kDoor1Closed, "still closed at the end of the delay");
  // Four of the move's eight frames have passed. The wide bounds only ask for a pose in between,
  // so they do not tie the test to one easing curve.
  StepTo(8);
  EXPECT_GT(Position(door1).z, 0.05f);
  EXPECT_LT(Position(door1).z, 0.45f);
  EXPECT_GT(Angles(door1).y, 5.0f);
  EXPECT_LT(Angles(door1).y, 85.0f);
  // 0.25 s of delay and 0.5 s of movement make 0.75 s, which is 12 frames after the start at frame
  // 0.
  StepTo(DueFrame(0, 0.75f));
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{12}));
  Step(2);
  ExpectNear(Position(door1), kDoor1Open, "door 1 open");
  ExpectNear(Angles(door1), kDoor1OpenAngles, "door 1 open angles");

  const std::int64_t closeCall = Frame();
  animator.StartAnimation();
  // 0.125 s is 2 frames, so this is the frame on which the delay runs out. The completion is due 6
  // frames after the call, at 0.375 s.
  StepTo(closeCall + 2);
  ExpectNear(Position(door1), kDoor1Open, "still open during the close delay");
  Settle(animator);
  EXPECT_EQ(completions.frames.back(), DueFrame(closeCall, 0.375f));
  ExpectNear(Position(door1), kDoor1Closed, "door 1 closed");
  ExpectNear(Angles(door1), kDoor1ClosedAngles, "door 1 closed angles");
}

TEST_F(ObjectAnimatorTest, OnlyFlaggedComponentsMove) {
  // Both doors keep open values for position and angle, so the flags alone decide what moves. Each
  // door loses a different flag of the pair.
  ObjectAnimator& animator = MakeCabinet(
      [](ObjectAnimator& a) {
        a._useRotateDoor1 = false;  // door 1 slides
        a._useMoveDoor2 = false;    // door 2 swings
      },
      Parts{true, true, false, false});
  animator.StartAnimation();
  Settle(animator);
  ExpectNear(Position(door1), kDoor1Open, "door 1 slid");
  ExpectNear(Angles(door1), kDoor1ClosedAngles, "door 1 kept its angles");
  ExpectNear(Position(door2), kDoor2Closed, "door 2 kept its place");
  ExpectNear(Angles(door2), kDoor2OpenAngles, "door 2 swung");
}

// The animation ends after the longer of the door and knob timelines.
struct TimelineCase {
  const char* name;
  // googletest calls this to show a failing case by its name; without it the struct would be
  // printed as raw bytes.
  friend void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }
  Parts parts;
  bool opening;
  float doorDelay, doorTime, knobDelay, knobTime;
  // The longest delay plus duration among the parts that are present, counted from the start call.
  // For DoorsLonger the doors take 0.25 + 0.5 = 0.75 and the knobs 0.125 + 0.25 = 0.375, so 0.75
  // is expected.
  float expectedSeconds;
};

class ObjectAnimatorTimelineTest : public ObjectAnimatorTest, public ::testing::WithParamInterface<TimelineCase> {};

// Checks both sides of the due frame: no completion one frame earlier and exactly one on it. For
// 0.75 s these are frames 11 and 12.
TEST_P(ObjectAnimatorTimelineTest, FinishesAfterTheLongestTimeline) {
  const TimelineCase& c = GetParam();
  ObjectAnimator& animator = MakeCabinet(
      [&](ObjectAnimator& a) {
        // A start goes to the opposite of the current state, so a closing case has to begin open.
        a._opened = !c.opening;
        a._openDelayTime = a._closeDelayTime = c.doorDelay;
        a._openTime = a._closeTime = c.doorTime;
        a._knobOpenDelayTime = a._knobCloseDelayTime = c.knobDelay;
        a._knobOpenTime = a._knobCloseTime = c.knobTime;
      },
      c.parts);
  animator.StartAnimation();
  StepTo(DueFrame(0, c.expectedSeconds) - 1);
  EXPECT_EQ(completions.Count(), 0u) << "finished early";
  Step();
  EXPECT_EQ(completions.Count(), 1u) << "not finished on time";
  EXPECT_FALSE(animator._isAnimating);
}

// KnobsOnly and SecondDoorOnly give the absent kind the longer times, 1 + 1 s for doors and 2 + 2
// s for knobs, to show that a missing part adds nothing. SecondDoorOnly also shows that door 2
// keeps the door timeline alive without door 1. With no part at all the expected time is 0, and
// completion still waits for the next update instead of firing inside the call.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectAnimatorTimelineTest,
    ::testing::Values(TimelineCase{"DoorsLonger", {}, true, 0.25f, 0.5f, 0.125f, 0.25f, 0.75f},
                      TimelineCase{"KnobsLonger", {}, true, 0.0f, 0.25f, 0.25f, 0.5f, 0.75f},
                      TimelineCase{"KnobsOnly", {false, false, true, false}, true, 1.0f, 1.0f, 0.125f, 0.125f, 0.25f},
                      TimelineCase{"SecondDoorOnly", {false, true, false, false}, true, 0.5f, 0.25f, 2.0f, 2.0f,
                                   0.75f},
                      TimelineCase{"ClosingKnobsLonger", {}, false, 0.0f, 0.125f, 0.5f, 0.5f, 1.0f},
                      TimelineCase{"NothingToMoveFinishesNextUpdate", {false, false, false, false}, true, 1.0f, 1.0f,
                                   1.0f, 1.0f, 0.0f}),
    [](const ::testing::TestParamInfo<TimelineCase>& param) { return std::string(param.param.name); });

// Sounds belong to door 1 and play at their own delays.
struct SoundCase {
  const char* name;
  friend void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }
  Parts parts;
  bool opening;
  // Sound name and the frame it played on, in playing order, with the start called at frame 0.
  std::vector<std::pair<std::string, std::int64_t>> expected;
};

class ObjectAnimatorSoundTest : public ObjectAnimatorTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(ObjectAnimatorSoundTest, PlaysTheDoorSoundsAtTheirDelays) {
  const SoundCase& c = GetParam();
  AddSoundManager({"open", "close1", "close2"});
  ObjectAnimator& animator = MakeCabinet(
      [&](ObjectAnimator& a) {
        a._opened = !c.opening;
        // Every case sets the sounds of both directions, so one played in the wrong direction
        // would turn up in the list.
        a._openSound = "open";
        a._openSoundDelayTime = 0.125f;
        a._closeSound1 = "close1";
        a._closeSoundDelayTime1 = 0.25f;
        a._closeSound2 = "close2";
        a._closeSoundDelayTime2 = 0.5f;
      },
      c.parts);
  animator.StartAnimation();
  Settle(animator);
  EXPECT_EQ(PlayedSounds(), c.expected);
}

// Delays of 0.125, 0.25 and 0.5 s come out as frames 2, 4 and 8. The silent cases keep door 2 and
// both knobs, so the animation itself still runs and only the missing door 1 explains the silence.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectAnimatorSoundTest,
    ::testing::Values(SoundCase{"Opening", {}, true, {{"open", 2}}},
                      SoundCase{"Closing", {}, false, {{"close1", 4}, {"close2", 8}}},
                      SoundCase{"OpeningWithoutDoor1IsSilent", {false, true, true, true}, true, {}},
                      SoundCase{"ClosingWithoutDoor1IsSilent", {false, true, true, true}, false, {}}),
    [](const ::testing::TestParamInfo<SoundCase>& param) { return std::string(param.param.name); });

TEST_F(ObjectAnimatorTest, EmptySoundNamesPlayNothing) {
  // An entry under the empty name would make any call with it heard.
  AddSoundManager({}).seSoundDatas.push_back(SESoundData{"", "blank", 1.0f});
  ObjectAnimator& animator = MakeCabinet();
  // An opening, a closing and a lock follow one another with the sound names left at their
  // defaults. The three completions show that each of them really ran.
  animator.StartAnimation();
  Settle(animator);
  animator.StartAnimation();
  Settle(animator);
  animator.LockAnimation();
  Settle(animator);
  EXPECT_TRUE(PlayedSounds().empty());
  EXPECT_EQ(completions.Count(), 3u);
}

// ---- lock ----

TEST_F(ObjectAnimatorTest, LockShakesEveryPartPlaysTheLockSoundAndFinishesAfterTheShake) {
  AddSoundManager({"lock"});
  ObjectAnimator& animator = MakeCabinet([](ObjectAnimator& a) {
    a._lockSound = "lock";
    a._shakeDuration = 0.25f;  // 4 frames
    a._shakeStrength = 0.1f;
  });
  animator.LockAnimation();
  EXPECT_TRUE(animator._isAnimating);
  float largestOffset = 0.0f;  // of door 1, on any axis, over the shake
  // Frame 4 is left out of the sampling: the shake ends there, and the checks after the loop want
  // the parts back in place.
  for (int frame = 1; frame <= 3; ++frame) {
    Step();
    // Measured per axis because the strength limits each axis on its own. An offset of 0.1 on two
    // axes at once is about 0.14 long and still allowed.
    const glm::vec3 offset = glm::abs(Position(door1) - kDoor1Closed);
    largestOffset = std::max({largestOffset, offset.x, offset.y, offset.z});
    if (frame == 2) {
      EXPECT_NE(Position(door2), kDoor2Closed);
      EXPECT_NE(Position(knob1), kKnobClosed);
      EXPECT_NE(Position(knob2), kKnobClosed);
    }
  }
  EXPECT_GT(largestOffset, 0.0f) << "door 1 shook";
  EXPECT_LE(largestOffset, 0.1f + 1e-5f) << "within the strength on each axis";
  EXPECT_EQ(completions.Count(), 0u);
  Step();
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{4}));
  EXPECT_FALSE(animator._isAnimating);
  EXPECT_FALSE(animator._opened) << "a lock changes no state";
  ExpectClosed();
  ExpectNear(Position(knob1), kKnobClosed, "knob 1 back in place");
  // Played by the call itself, before any frame.
  EXPECT_EQ(PlayedSounds(), (std::vector<std::pair<std::string, std::int64_t>>{{"lock", 0}}));
}

TEST_F(ObjectAnimatorTest, LockWithoutShakeDurationFinishesOnTheNextUpdateWithoutMoving) {
  ObjectAnimator& animator = MakeCabinet([](ObjectAnimator& a) { a._shakeDuration = 0.0f; });
  animator.LockAnimation();
  Step();
  // Even with nothing to wait for, completion comes from the first update and not from inside the
  // call, so a caller can still attach a listener after calling.
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{1}));
  ExpectClosed();
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

// ---- force ----

struct ForceCase {
  const char* name;
  friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }
  // Both flags apply to the two doors only. The knobs keep the fixture's rotate flags, which is
  // why their expected angle is the same in every case.
  bool move;
  bool rotate;
};

class ObjectAnimatorForceTest : public ObjectAnimatorTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ObjectAnimatorForceTest, JumpsToTheFlaggedOpenPoseWithoutEventOrSound) {
  const ForceCase& c = GetParam();
  AddSoundManager({"open"});
  ObjectAnimator& animator = MakeCabinet([&](ObjectAnimator& a) {
    a._openSound = "open";
    a._useMoveDoor1 = a._useMoveDoor2 = c.move;
    a._useRotateDoor1 = a._useRotateDoor2 = c.rotate;
  });
  // State and poses change inside the call, so they are checked before any frame is stepped.
  animator.ForceAnimation();
  EXPECT_TRUE(animator._opened);
  EXPECT_FALSE(animator._isAnimating);
  ExpectNear(Position(door1), c.move ? kDoor1Open : kDoor1Closed, "door 1 position");
  ExpectNear(Angles(door1), c.rotate ? kDoor1OpenAngles : kDoor1ClosedAngles, "door 1 angles");
  ExpectNear(Position(door2), c.move ? kDoor2Open : kDoor2Closed, "door 2 position");
  ExpectNear(Angles(door2), c.rotate ? kDoor2OpenAngles : kDoor2ClosedAngles, "door 2 angles");
  ExpectNear(Angles(knob1), kKnobOpenAngles, "knob 1 angles");
  // 30 frames are 1.875 s, past the default 1 s opening, so a completion from a run started by the
  // force would have arrived.
  Step(30);
  EXPECT_EQ(completions.Count(), 0u);
  EXPECT_TRUE(PlayedSounds().empty());

  // The next start closes it, back to the poses it was created with.
  animator.StartAnimation();
  Settle(animator);
  EXPECT_FALSE(animator._opened);
  ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectAnimatorForceTest,
                         ::testing::Values(ForceCase{"RotateOnlyLeavesPositions", false, true},
                                           ForceCase{"MoveOnlyLeavesAngles", true, false},
                                           ForceCase{"MoveAndRotate", true, true}),
                         [](const ::testing::TestParamInfo<ForceCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(ObjectAnimatorTest, ForceOnAnAnimatorCreatedOpenMeansClosed) {
  ObjectAnimator& animator = MakeCabinet([](ObjectAnimator& a) { a._opened = true; });
  animator.ForceAnimation();
  EXPECT_FALSE(animator._opened);
  animator.ForceAnimation();
  EXPECT_FALSE(animator._opened) << "force sets the opposite of the state at creation, it does not toggle";
}

TEST_F(ObjectAnimatorTest, PendingTimersStillFinishAfterAForceDuringTheAnimation) {
  ObjectAnimator& animator = MakeCabinet();
  animator.StartAnimation();
  Step(2);
  // The run began closed and would have ended open. The force sets `_opened` to true early, and
  // the finish timer, still pending from the start, then inverts that to false.
  animator.ForceAnimation();
  EXPECT_TRUE(animator._isAnimating) << "force leaves the animating flag alone";
  Settle(animator);
  EXPECT_EQ(completions.Count(), 1u);
  EXPECT_FALSE(animator._opened) << "the finish flips the forced open state";
}

// ---- lifetime ----

TEST_F(ObjectAnimatorTest, DestroyedAnimatorTakesItsTimersAndTweensWithIt) {
  AddSoundManager({"open"});
  ObjectAnimator& animator = MakeCabinet([](ObjectAnimator& a) {
    a._openSound = "open";
    // 8 frames, so the sound is still pending when the animator is destroyed at frame 4.
    a._openSoundDelayTime = 0.5f;
  });
  animator.StartAnimation();
  Step(4);
  const glm::vec3 stoppedAt = Position(door1);
  // Makes sure the door tween was already moving; otherwise a door that never left its place would
  // pass the later check.
  ASSERT_NE(stoppedAt, kDoor1Closed);
  // Only the component goes. The cabinet and its doors stay, so the door's resting place can still
  // be read afterwards.
  animator.Destroy();
  Step(40);
  EXPECT_EQ(completions.Count(), 0u);
  EXPECT_TRUE(PlayedSounds().empty());
  ExpectNear(Position(door1), stoppedAt, "door stops where it was");
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace kestrova
