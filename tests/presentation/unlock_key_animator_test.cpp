/*
 * Runs a key-and-lock animator frame by frame and checks what a player would perceive: poses,
 * visibility, sounds and the frame at which completion is reported. MakeDoor builds a door with
 * key, cylinder and lock body, fills in the animator's fields and wakes it; a test then calls
 * StartAnimation, LockAnimation or ResetAnimation and advances time with Step, StepTo or Settle.
 * With frames of 1/16 s, events can be compared by exact frame number, while poses midway are held
 * to loose bounds. Completions and played sounds are logged with their frames, so one comparison
 * covers count, order and moment.
 */
#include "presentation/unlock_key_animator.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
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
using test::ExpectNear;

// The key lies on a table until it is used; the lock's cylinder sits in the
// door. All angles stay below 180°, so the short way is the plain way.
const glm::vec3 kKeyRest{2.0f, 0.0f, 0.0f};
const glm::vec3 kKeyRestAngles{0.0f, 0.0f, 90.0f};
const glm::vec3 kKeyFront{0.0f, 1.0f, -0.5f};
const glm::vec3 kKeyFrontAngles{0.0f, 10.0f, 0.0f};
// Between the front pose and this one only z (-0.5 to -0.1) and the y angle (10 to 0) change, so
// the timeline test can gauge the insertion by z alone.
const glm::vec3 kKeyInserted{0.0f, 1.0f, -0.1f};
const glm::vec3 kKeyInsertedAngles{0.0f, 0.0f, 0.0f};
const glm::vec3 kCylinderRest{0.0f, 1.0f, 0.0f};
// Equal to the inserted key position, so a key that turns by itself turns on the spot, while a
// cylinder also slides from z 0 to -0.1.
const glm::vec3 kUnlocked{0.0f, 1.0f, -0.1f};
const glm::vec3 kUnlockedAngles{0.0f, 0.0f, 90.0f};
const glm::vec3 kLockRest{0.0f, 1.0f, 0.1f};

// Times of the test timeline, in frames of 1/16 s.
constexpr float kInsertSoundDelay = 0.125f;  // sound at frame 2
constexpr float kInsertDelay = 0.25f;        // key moves from frame 4
constexpr float kInsertTime = 0.5f;          // ... to frame 12 (= I)
constexpr float kUnlockSoundDelay = 0.125f;  // sound at frame 14
constexpr float kUnlockDelay = 0.25f;        // turn from frame 16
constexpr float kUnlockTime = 0.5f;          // ... to frame 24, the finish
// The sum of both delays and both moves: 0.25 + 0.5 + 0.25 + 0.5 = 1.5 s, which is 24 frames. The
// sound delays run alongside and add nothing. Changing a time above means recomputing this and the
// frames written out in the tests.
constexpr std::int64_t kFinishFrame = 24;

// Chooses which references the animator receives. MakeDoor creates the key, cylinder and lock
// objects regardless, so a test can still look at a part the animator was not given and check that
// it stayed put.
struct LockParts {
  bool key = true;
  bool cylinder = true;
  bool shakeObject = true;
  bool keyStartsHidden = true;
};

// A door with a lock (its cylinder and a lock body to shake) and a key
// object; the animator sits on the door and is configured before it wakes,
// as a scene file would.
class UnlockKeyAnimatorTest : public test::AnimatorTest {
 protected:
  // Builds the door in an order that matters: objects while it is inactive, then the component and
  // its fields, then activation. Capturing the key's rest pose needs _key to be set already, so it
  // has to come with that last step.
  UnlockKeyAnimator& MakeDoor(const std::function<void(UnlockKeyAnimator&)>& configure = {}, LockParts parts = {}) {
    platform::GameObject& door = engine.CreateObject("Door");
    door.SetActive(false);
    key = &MakePart(door, "Key", kKeyRest, kKeyRestAngles);
    if (parts.keyStartsHidden) key->SetActive(false);
    cylinder = &MakePart(door, "Cylinder", kCylinderRest, glm::vec3(0.0f));
    lock = &MakePart(door, "Lock", kLockRest, glm::vec3(0.0f));
    UnlockKeyAnimator& animator = door.AddComponent<UnlockKeyAnimator>();
    if (parts.key) animator._key.Set(key);
    if (parts.cylinder) animator._cylinder.Set(cylinder);
    if (parts.shakeObject) animator._shakeObject.Set(lock);
    animator._fromInsertPosition1 = kKeyFront;
    animator._fromInsertRotation1 = kKeyFrontAngles;
    animator._toInsertPosition1 = kKeyInserted;
    animator._toInsertRotation1 = kKeyInsertedAngles;
    animator._unlockPosition1 = kUnlocked;
    animator._unlockRotation1 = kUnlockedAngles;
    animator._insertSoundDelayTime = kInsertSoundDelay;
    animator._insertDelayTime = kInsertDelay;
    animator._insertTime = kInsertTime;
    animator._unlockSoundDelayTime = kUnlockSoundDelay;
    animator._unlockDelayTime = kUnlockDelay;
    animator._unlockTime = kUnlockTime;
    // Runs after the defaults so that a test can override any of them, and before activation so
    // that the animator wakes with the final values.
    if (configure) configure(animator);
    door.SetActive(true);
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

  // Steps until the animator is idle, at most limit frames (200 are 12.5 s), then two more so that
  // a second completion or a late sound right after the finish gets logged. Reaching the limit is
  // not reported here, so callers check the completions or _isAnimating themselves.
  void Settle(const UnlockKeyAnimator& animator, int limit = 200) {
    for (int i = 0; i < limit && animator._isAnimating; ++i) Step();
    Step(2);
  }

  static const glm::vec3& Position(platform::GameObject* part) { return part->GetTransform().LocalPosition(); }
  static const glm::vec3& Angles(platform::GameObject* part) { return part->GetTransform().LocalEulerAngles(); }

  // Set by MakeDoor and null before it, so a test that reads them has to build the door first.
  // They point at the parts even when LockParts withholds the reference from the animator.
  platform::GameObject* key = nullptr;
  platform::GameObject* cylinder = nullptr;
  platform::GameObject* lock = nullptr;
  CompletionLog completions;
};

// ---- fields ----

TEST_F(UnlockKeyAnimatorTest, SceneFieldsAreNamedAndOrderedAsAuthorsSeeThem) {
  platform::GameObject& object = engine.CreateObject("Probe");
  UnlockKeyAnimator& animator = object.AddComponent<UnlockKeyAnimator>();
  platform::JsonWriter writer;
  animator.WriteFields(writer);
  std::vector<std::string> keys;
  for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) keys.push_back(it.key());

  // Comparing whole vectors fixes the order and number of fields as well as their names: a field
  // that is renamed, moved, added or dropped fails here.
  const std::vector<std::string> expected = {
      "usePostLockMessage", "postLockMessageId", "_key", "_fromInsertPosition1", "_fromInsertRotation1",
      "_insertDelayTime", "_insertTime", "_insertSound", "_insertSoundDelayTime", "_toInsertPosition1",
      "_toInsertRotation1", "_cylinder", "_unlockDelayTime", "_unlockTime", "_unlockSound", "_unlockSoundDelayTime",
      "_unlockPosition1", "_unlockRotation1", "_shakeObject", "_lockSound", "_shakeDuration", "_shakeStrength",
      "_shakeVibration", "_shakeRandomness", "_shakeSnapping", "_shakeFadeOut", "_defaultInsertPosition1",
      "_defaultInsertRotation1"};
  EXPECT_EQ(keys, expected);
}

TEST_F(UnlockKeyAnimatorTest, NewAnimatorHasTheAuthoringDefaults) {
  platform::GameObject& object = engine.CreateObject("Probe");
  UnlockKeyAnimator& a = object.AddComponent<UnlockKeyAnimator>();
  struct Default {
    const char* name;
    double actual;
    double expected;
  };
  const Default defaults[] = {
      {"_insertDelayTime", a._insertDelayTime, 0.0},
      {"_insertTime", a._insertTime, 1.0},
      {"_insertSoundDelayTime", a._insertSoundDelayTime, 0.0},
      {"_unlockDelayTime", a._unlockDelayTime, 0.0},
      {"_unlockTime", a._unlockTime, 1.0},
      {"_unlockSoundDelayTime", a._unlockSoundDelayTime, 0.0},
      {"_shakeDuration", a._shakeDuration, 0.125},
      {"_shakeStrength", a._shakeStrength, 0.0025},
      {"_shakeVibration", static_cast<double>(a._shakeVibration), 5.0},
      {"_shakeRandomness", a._shakeRandomness, 15.0},
  };
  for (const Default& d : defaults) {
    SCOPED_TRACE(d.name);
    EXPECT_NEAR(d.actual, d.expected, 1e-6);
  }
  EXPECT_EQ(a._insertSound, "key_insert1");
  EXPECT_EQ(a._unlockSound, "key_unlock1");
  EXPECT_TRUE(a._lockSound.empty());
  EXPECT_FALSE(a._shakeSnapping);
  EXPECT_FALSE(a._shakeFadeOut);
  EXPECT_FALSE(a._isAnimating);
  EXPECT_FALSE(a._key);
  EXPECT_FALSE(a._cylinder);
  EXPECT_FALSE(a._shakeObject);
}

TEST_F(UnlockKeyAnimatorTest, SceneFileSetsTheFieldsAndTheKeyPoseIsCapturedOnCreation) {
  RegisterPresentationComponents(engine.Registry());
  const char* scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Safe", "children": [
       {"name": "Key", "transform": {"position": [1, 2, 3], "rotation": [0, 45, 0]}},
       {"name": "Dial"}],
     "components": [{"type": "UnlockKeyAnimator", "_key": "Safe/Key", "_cylinder": "Safe/Dial",
       "_insertTime": 0.5, "_insertSound": "insert_b", "_unlockSound": "", "_unlockRotation1": [0, 0, 45],
       "_lockSound": "locked", "_shakeDuration": 0.25}]}]})";
  ASSERT_TRUE(engine.LoadSceneFromText("Room", scene, "fixture.json"));
  auto* animator = engine.Find("Safe")->GetComponent<UnlockKeyAnimator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->_key.Get(), engine.Find("Safe/Key"));
  EXPECT_EQ(animator->_cylinder.Get(), engine.Find("Safe/Dial"));
  EXPECT_FLOAT_EQ(animator->_insertTime, 0.5f);
  EXPECT_EQ(animator->_insertSound, "insert_b");
  EXPECT_TRUE(animator->_unlockSound.empty());
  ExpectNear(animator->_unlockRotation1, glm::vec3(0.0f, 0.0f, 45.0f), "unlock angles");
  EXPECT_EQ(animator->_lockSound, "locked");
  EXPECT_FLOAT_EQ(animator->_shakeDuration, 0.25f);
  // The scene gives no value for the two default fields, so these numbers can come only from the
  // Key child's own transform.
  ExpectNear(animator->_defaultInsertPosition1, glm::vec3(1.0f, 2.0f, 3.0f), "captured key position");
  ExpectNear(animator->_defaultInsertRotation1, glm::vec3(0.0f, 45.0f, 0.0f), "captured key angles");
}

// ---- the unlock timeline ----

// With a cylinder the cylinder turns and the key stays inserted; without one
// the key itself turns. Either way the key is hidden at the end.
struct TurnCase {
  const char* name;
  // GoogleTest finds this overload through the argument's type and prints the name instead of raw
  // bytes when a case fails. As a friend it is not a member, so the braces of a case still list
  // just the name and the two flags.
  friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
  bool cylinder;
  bool keyStartsHidden;
};

class UnlockKeyTimelineTest : public UnlockKeyAnimatorTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(UnlockKeyTimelineTest, ShowsInsertsTurnsHidesAndCompletesOnce) {
  const TurnCase& c = GetParam();
  AddSoundManager({"key_insert1", "key_unlock1"});
  UnlockKeyAnimator& animator = MakeDoor({}, LockParts{true, c.cylinder, true, c.keyStartsHidden});
  platform::GameObject* turning = c.cylinder ? cylinder : key;

  animator.StartAnimation();
  EXPECT_TRUE(animator._isAnimating);
  EXPECT_TRUE(key->ActiveInHierarchy()) << "the key is shown at once";
  ExpectNear(Position(key), kKeyFront, "key put in front of the lock at once");
  ExpectNear(Angles(key), kKeyFrontAngles, "key angles in front of the lock");

  StepTo(4);  // the insertion delay has just run out
  ExpectNear(Position(key), kKeyFront, "still in front during the insertion delay");
  // Frame 8 is 4 frames into the 8-frame insertion. Straight-line motion would give z = -0.3; the
  // bounds of -0.45 and -0.15 leave the easing curve open and still rule out both end poses.
  StepTo(8);
  EXPECT_LT(Position(key).z, -0.15f) << "halfway in, not yet inserted";
  EXPECT_GT(Position(key).z, -0.45f) << "halfway in, no longer in front";
  StepTo(13);
  ExpectNear(Position(key), kKeyInserted, "key inserted");
  ExpectNear(Angles(key), kKeyInsertedAngles, "key inserted angles");
  if (c.cylinder) ExpectNear(Position(cylinder), kCylinderRest, "cylinder still before the turn delay");

  StepTo(16);  // the turn delay has just run out
  ExpectNear(Angles(turning), c.cylinder ? glm::vec3(0.0f) : kKeyInsertedAngles, "not turned before the turn delay");
  // Halfway through the turn, which runs from frame 16 to 24: 45° if it were even, with 10° to 80°
  // allowed for easing.
  StepTo(20);
  EXPECT_GT(Angles(turning).z, 10.0f) << "turning";
  EXPECT_LT(Angles(turning).z, 80.0f) << "turning";
  EXPECT_TRUE(key->ActiveInHierarchy()) << "shown while it turns";
  EXPECT_EQ(completions.Count(), 0u);

  Settle(animator);
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{kFinishFrame}));
  EXPECT_FALSE(animator._isAnimating);
  EXPECT_FALSE(key->ActiveSelf()) << "the key is hidden after the turn";
  ExpectNear(Position(turning), kUnlocked, "turned part at its unlocked position");
  ExpectNear(Angles(turning), kUnlockedAngles, "turned part at its unlocked angles");
  if (c.cylinder) {
    ExpectNear(Position(key), kKeyInserted, "the key itself did not turn");
    ExpectNear(Angles(key), kKeyInsertedAngles, "the key itself did not turn");
  }
  EXPECT_EQ(PlayedSounds(), (std::vector<std::pair<std::string, std::int64_t>>{{"key_insert1", 2}, {"key_unlock1", 14}}));

  Step(30);
  EXPECT_EQ(completions.Count(), 1u) << "OnComplete fires once";
}

// The lambda turns each case name into part of the test's name, where GoogleTest accepts only
// letters, digits and underscores and requires uniqueness. KeyAlreadyShown checks that a key
// visible from the start goes through the same timeline.
INSTANTIATE_TEST_SUITE_P(Cases, UnlockKeyTimelineTest,
                         ::testing::Values(TurnCase{"CylinderTurns", true, true},
                                           TurnCase{"KeyTurnsWithoutCylinder", false, true},
                                           TurnCase{"KeyAlreadyShown", true, false}),
                         [](const ::testing::TestParamInfo<TurnCase>& param) { return std::string(param.param.name); });

// The insert sound is set to come after the insertion, which shows that its delay counts from the
// start and holds nothing up: the insertion still ends at frame 4, the turn runs from 4 + 2 = 6 to
// 6 + 2 = 8, and the sound plays in that same last frame. The two sounds therefore stand in
// reverse order in the log.
TEST_F(UnlockKeyAnimatorTest, DelaysOfTheTurnCountFromTheEndOfTheInsertion) {
  AddSoundManager({"in", "turn"});
  UnlockKeyAnimator& animator = MakeDoor([](UnlockKeyAnimator& a) {
    a._insertSound = "in";
    a._unlockSound = "turn";
    a._insertSoundDelayTime = 0.5f;   // frame 8, during the insertion
    a._insertDelayTime = 0.0f;
    a._insertTime = 0.25f;            // I = frame 4
    a._unlockSoundDelayTime = 0.0f;   // frame 4
    a._unlockDelayTime = 0.125f;      // turn from frame 6
    a._unlockTime = 0.125f;           // finish at frame 8
  });
  animator.StartAnimation();
  Settle(animator);
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{8}));
  EXPECT_EQ(PlayedSounds(), (std::vector<std::pair<std::string, std::int64_t>>{{"turn", 4}, {"in", 8}}));
}

// Leaving out the key reference skips the whole show, yet completion is still reported, and from
// an update rather than from inside StartAnimation. A caller waiting for it is thus neither stuck
// nor called back in the middle of its own call.
TEST_F(UnlockKeyAnimatorTest, WithoutKeyFinishesOnTheNextUpdateSilently) {
  AddSoundManager({"key_insert1", "key_unlock1"});
  UnlockKeyAnimator& animator = MakeDoor({}, LockParts{false, true, true, true});
  animator.StartAnimation();
  EXPECT_TRUE(animator._isAnimating);
  EXPECT_EQ(completions.Count(), 0u) << "not within the call";
  Step();
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{1}));
  EXPECT_FALSE(animator._isAnimating);
  // Longer than the 24-frame timeline, so a sound or a turn that had been scheduled anyway would
  // have shown up by now.
  Step(40);
  EXPECT_TRUE(PlayedSounds().empty());
  ExpectNear(Position(cylinder), kCylinderRest, "nothing turned");
  EXPECT_EQ(completions.Count(), 1u);
}

TEST_F(UnlockKeyAnimatorTest, EmptySoundNamesPlayNothing) {
  // An entry with the empty name exists, so looking it up would succeed; the silence has to come
  // from the name being skipped and not from a missing sound.
  AddSoundManager({}).seSoundDatas.push_back(SESoundData{"", "blank", 1.0f});
  UnlockKeyAnimator& animator = MakeDoor([](UnlockKeyAnimator& a) { a._insertSound = a._unlockSound = ""; });
  animator.StartAnimation();
  Settle(animator);
  animator.LockAnimation();
  Settle(animator);
  EXPECT_TRUE(PlayedSounds().empty());
  EXPECT_EQ(completions.Count(), 2u);
}

TEST_F(UnlockKeyAnimatorTest, BusyAnimatorIgnoresStartAndLockAndCompletesOnce) {
  AddSoundManager({"key_insert1", "key_unlock1", "locked"});
  UnlockKeyAnimator& animator = MakeDoor([](UnlockKeyAnimator& a) { a._lockSound = "locked"; });
  animator.StartAnimation();
  // Frame 6 lies inside the insertion (4 to 12), so the key is between its two poses and a restart
  // would visibly throw it back.
  StepTo(6);
  const glm::vec3 midway = Position(key);
  animator.StartAnimation();  // would put the key back in front
  animator.LockAnimation();
  ExpectNear(Position(key), midway, "the ignored start left the key where it was");
  Settle(animator);
  Step(40);
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{kFinishFrame}));
  EXPECT_EQ(PlayedSounds(), (std::vector<std::pair<std::string, std::int64_t>>{{"key_insert1", 2}, {"key_unlock1", 14}}))
      << "no second timeline and no lock sound";

  // Idle again: the next start is accepted.
  animator.StartAnimation();
  Settle(animator);
  EXPECT_EQ(completions.Count(), 2u);
}

// ---- lock ----

TEST_F(UnlockKeyAnimatorTest, LockShakesTheLockPlaysTheLockSoundAndFinishesAfterTheShake) {
  AddSoundManager({"locked"});
  UnlockKeyAnimator& animator = MakeDoor([](UnlockKeyAnimator& a) {
    a._lockSound = "locked";
    a._shakeDuration = 0.25f;  // 4 frames
    a._shakeStrength = 0.1f;
  });
  animator.LockAnimation();
  EXPECT_TRUE(animator._isAnimating);
  float largestOffset = 0.0f;
  // Samples frames 1 to 3, since the shake of 0.25 s ends with frame 4. The largest offset is kept
  // because a single frame could happen to fall near the rest position.
  for (int frame = 1; frame <= 3; ++frame) {
    Step();
    const glm::vec3 offset = glm::abs(Position(lock) - kLockRest);
    largestOffset = std::max({largestOffset, offset.x, offset.y, offset.z});
  }
  EXPECT_GT(largestOffset, 0.0f) << "the lock shook";
  // The strength limits each axis by itself, so the offset's length may exceed 0.1. The 1e-5
  // absorbs float rounding in the subtraction from rest.
  EXPECT_LE(largestOffset, 0.1f + 1e-5f) << "within the strength on each axis";
  EXPECT_EQ(completions.Count(), 0u);
  Step();
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{4}));
  EXPECT_FALSE(animator._isAnimating);
  Step(2);
  ExpectNear(Position(lock), kLockRest, "the shake ends where it began");
  EXPECT_FALSE(key->ActiveSelf()) << "a refused key is not shown";
  ExpectNear(Position(key), kKeyRest, "nor moved");
  // Frame 0 means that the sound was played inside the LockAnimation call, before the first Step,
  // unlike the delayed sounds of the unlock.
  EXPECT_EQ(PlayedSounds(), (std::vector<std::pair<std::string, std::int64_t>>{{"locked", 0}}));
}

// The lock feedback finishes after _shakeDuration whether or not anything shakes.
struct LockCase {
  const char* name;
  friend void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
  bool shakeObject;
  float shakeDuration;
  bool expectShake;
  // The duration times 16, for example 0.5 s gives 8. A duration of zero still completes on the
  // next update, at frame 1, not inside the call.
  std::int64_t expectedFrame;
};

class UnlockKeyLockTest : public UnlockKeyAnimatorTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(UnlockKeyLockTest, FinishesAfterTheShakeDuration) {
  const LockCase& c = GetParam();
  UnlockKeyAnimator& animator = MakeDoor(
      [&](UnlockKeyAnimator& a) {
        a._shakeDuration = c.shakeDuration;
        a._shakeStrength = 0.1f;
      },
      LockParts{true, true, c.shakeObject, true});
  animator.LockAnimation();
  bool moved = false;
  // Steps by hand instead of through Settle, because the lock has to be watched on the way: a
  // shake ends where it began, so the final position would not tell. The limit of 40 frames keeps
  // an animator that does not finish from hanging the test.
  for (int i = 0; i < 40 && animator._isAnimating; ++i) {
    Step();
    moved = moved || Position(lock) != kLockRest;
  }
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{c.expectedFrame}));
  EXPECT_EQ(moved, c.expectShake);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnlockKeyLockTest,
                         ::testing::Values(LockCase{"Shakes", true, 0.5f, true, 8},
                                           LockCase{"NoShakeObject", false, 0.5f, false, 8},
                                           LockCase{"ZeroDurationDoesNotShake", true, 0.0f, false, 1}),
                         [](const ::testing::TestParamInfo<LockCase>& param) { return std::string(param.param.name); });

// ---- reset ----

TEST_F(UnlockKeyAnimatorTest, ResetPutsTheKeyBackAtItsPoseAtCreationWithoutSoundOrEvent) {
  AddSoundManager({"key_insert1", "key_unlock1"});
  // With no cylinder the key itself is both inserted and turned, so its position is far from the
  // table when the reset comes.
  UnlockKeyAnimator& animator = MakeDoor({}, LockParts{true, false, true, false});
  ExpectNear(animator._defaultInsertPosition1, kKeyRest, "captured key position");
  ExpectNear(animator._defaultInsertRotation1, kKeyRestAngles, "captured key angles");
  animator.StartAnimation();
  Settle(animator);
  ASSERT_EQ(completions.Count(), 1u);
  // The log also holds the sounds of the unlock, so the check after the reset is for growth, not
  // for an empty log.
  const std::size_t soundsBefore = PlayedSounds().size();

  animator.ResetAnimation();
  ExpectNear(Position(key), kKeyRest, "key position back");
  ExpectNear(Angles(key), kKeyRestAngles, "key angles back");
  Step(10);
  EXPECT_EQ(completions.Count(), 1u) << "reset fires nothing";
  EXPECT_EQ(PlayedSounds().size(), soundsBefore) << "reset plays nothing";
  EXPECT_FALSE(animator._isAnimating);
}

}  // namespace
}  // namespace kestrova
