/*
 * Checks how an AnimationAnimator plays a clip, answers a blocked start with a shake or a
 * displaced pose, and reports completion, by stepping a small engine frame by frame. MakeChest
 * builds the object under test, a test then calls StartAnimation or LockAnimation and advances
 * with Step (a number of frames) or StepTo (a given frame). Results are read from the transforms,
 * the completion log, the played sounds and, for the camera, a log of strings. The expected frame
 * numbers follow from 16 frames a second, so 0.5 s is 8 frames, 0.25 s is 4 and 0.125 s is 2.
 */
#include "presentation/animation_animator.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/fields.h"
#include "presentation/animator_fixture.h"

namespace kestrova {
namespace {

using test::CompletionLog;
using test::ExpectNear;

const glm::vec3 kLidOpenAngles{60.0f, 0.0f, 0.0f};
// The handle's rest pose is non-zero in both position and angles, so a capture or restore that
// fell back to zero would fail the comparisons.
const glm::vec3 kHandlePosition{0.0f, 0.5f, 0.25f};
const glm::vec3 kHandleAngles{0.0f, 30.0f, 0.0f};

// Stands in for the camera animator: records what the clip animator asks.
class FakeCameraAnimator : public platform::Component, public CameraAnimatorHook {
  KESTROVA_COMPONENT_NO_FIELDS("FakeCameraAnimator")
 public:
  // Keeps a reference to the caller's log, so the vector must outlive every start or cancel call
  // made on this component.
  explicit FakeCameraAnimator(std::vector<std::string>& log) : _log(log) {}

  void StartAnimation() override {
    _log.push_back("camera start");
    running = true;
  }
  bool IsAnimating() const override { return running; }
  // Logs each call, even when nothing is running, so an unneeded cancel shows up as an extra entry
  // in the log.
  void CancelAnimation() override {
    _log.push_back("camera cancel");
    running = false;
  }

  // Public so that a test can clear it directly and make the camera move look finished without a
  // "camera cancel" entry.
  bool running = false;

 private:
  std::vector<std::string>& _log;
};

// A chest whose lid an authored clip "Open" (0.5 s) lifts; the clip's end
// event finishes the animation. The animator sits on the chest next to the
// controller, so it receives the clip's events.
class AnimationAnimatorTest : public test::AnimatorTest {
 protected:
  // Builds the chest, lets the optional configure callback adjust the animator, and only then
  // activates the chest. Call it before using HandlePosition, HandleAngles or the pointers below,
  // which are null until it has run. An empty callback is skipped, leaving the default setup.
  AnimationAnimator& MakeChest(const std::function<void(AnimationAnimator&)>& configure = {}) {
    chest = &engine.CreateObject("Chest");
    // The chest stays inactive while it is put together, so the animator's activation sees the
    // final fields and the handle's rest pose. Activating earlier would let it capture its
    // defaults before they are set.
    chest->SetActive(false);
    lid = &chest->AddChild("Lid");
    handle = &chest->AddChild("Handle");
    handle->GetTransform().SetLocalPosition(kHandlePosition);
    handle->GetTransform().SetLocalEulerAngles(kHandleAngles);

    controller = &chest->AddComponent<platform::Animator>();
    platform::AnimatorState closed;
    closed.name = "Closed";
    closed.clip.length = 0.0f;
    platform::AnimatorState open;
    open.name = "Open";
    open.clip.length = 0.5f;
    // The track reaches the lid by its child name, so "Lid" here must match the name given to
    // AddChild.
    open.clip.tracks.push_back(platform::AnimationTrack{
        "Lid", "localEulerAngles", {platform::AnimationKey{0.0f, glm::vec3(0.0f)}, {0.5f, kLidOpenAngles}}});
    // The event sits exactly at the clip's length, so it fires in the frame that reaches 0.5 s,
    // which is frame 8 for a start in frame 0.
    open.clip.events.push_back(platform::AnimationEvent{0.5f, AnimationAnimator::kFinishEventName, ""});
    controller->states = {closed, open};

    AnimationAnimator& animator = chest->AddComponent<AnimationAnimator>();
    animator._animator.Set(controller);
    animator._clipName = "Open";
    animator._shakeObject.Set(handle);
    animator._shakeStrength = 0.1f;
    // Runs after the default assignments, so a test can override any of them, for example by
    // clearing the controller or the shake object.
    if (configure) configure(animator);
    chest->SetActive(true);
    // Attached after activation and before the reference is returned, so listeners a test adds
    // later are registered after this one.
    completions.Attach(animator);
    return animator;
  }

  const glm::vec3& HandlePosition() const { return handle->GetTransform().LocalPosition(); }
  const glm::vec3& HandleAngles() const { return handle->GetTransform().LocalEulerAngles(); }

  platform::GameObject* chest = nullptr;
  platform::GameObject* lid = nullptr;
  platform::GameObject* handle = nullptr;
  platform::Animator* controller = nullptr;
  CompletionLog completions;
};

TEST_F(AnimationAnimatorTest, SceneFieldsAreNamedAndOrderedAsAuthorsSeeThem) {
  platform::GameObject& object = engine.CreateObject("Probe");
  AnimationAnimator& animator = object.AddComponent<AnimationAnimator>();
  platform::JsonWriter writer;
  animator.WriteFields(writer);
  std::vector<std::string> keys;
  // Keys are gathered in the order the writer holds them and compared as a vector, so renaming,
  // adding, removing or reordering a field fails the test.
  for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {"usePostLockMessage",
                                             "postLockMessageId",
                                             "_cameraAnimator",
                                             "_animator",
                                             "_clipName",
                                             "AnimatorSoundItemList",
                                             "_shakeObject",
                                             "_lockSound",
                                             "_shakeDuration",
                                             "_shakeStrength",
                                             "_shakeVibration",
                                             "_shakeRandomness",
                                             "_shakeSnapping",
                                             "_shakeFadeOut",
                                             "_useMovementRestrictions",
                                             "_toPositionForMovementRestrictions",
                                             "_toRotationForMovementRestrictions",
                                             "_defaultPositionForLinkedObject",
                                             "_defaultRotationForLinkedObject"};
  EXPECT_EQ(keys, expected);
}

TEST_F(AnimationAnimatorTest, CreationStopsTheControllerAndCapturesTheShakeObjectPose) {
  AnimationAnimator& animator = MakeChest();
  EXPECT_FALSE(controller->IsEnabled());
  ExpectNear(animator._defaultPositionForLinkedObject, kHandlePosition, "captured position");
  ExpectNear(animator._defaultRotationForLinkedObject, kHandleAngles, "captured angles");
  // Ten frames are 0.625 s, longer than the whole clip, so a clip that had started by itself would
  // have moved the lid by now.
  Step(10);
  ExpectNear(lid->GetTransform().LocalEulerAngles(), glm::vec3(0.0f), "nothing plays by itself");
}

TEST_F(AnimationAnimatorTest, StartPlaysTheClipAndFinishesOnItsEndEvent) {
  AnimationAnimator& animator = MakeChest();
  animator.StartAnimation();
  EXPECT_TRUE(animator._isAnimating);
  EXPECT_TRUE(controller->IsEnabled());
  EXPECT_EQ(controller->CurrentStateName(), "Open");
  Step(4);
  EXPECT_GT(lid->GetTransform().LocalEulerAngles().x, 10.0f);
  StepTo(7);
  EXPECT_EQ(completions.Count(), 0u);
  Step();  // the clip's end (0.5 s) is crossed in frame 8
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{8}));
  EXPECT_FALSE(animator._isAnimating);
  EXPECT_FALSE(controller->IsEnabled());
  ExpectNear(lid->GetTransform().LocalEulerAngles(), kLidOpenAngles, "lid open");

  // A second start plays the clip again from its beginning.
  animator.StartAnimation();
  // One frame into the replay the lid should be near its start: 1/16 s of a 0.5 s clip is an
  // eighth of the way, about 7.5 of 60 degrees with linear keys. A clip that resumed from its end
  // would still show 60.
  Step();
  EXPECT_LT(lid->GetTransform().LocalEulerAngles().x, 30.0f);
  Step(10);
  // The second start happens in frame 8 and the clip takes 8 frames, hence 16.
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{8, 16}));
}

TEST_F(AnimationAnimatorTest, StartWhileBusyIsIgnoredAndFiresNoSecondCompletion) {
  AnimationAnimator& animator = MakeChest();
  animator.StartAnimation();
  Step(3);
  animator.StartAnimation();  // would restart the clip and end it in frame 11
  // A lock that was accepted here would run for the default 0.125 s and add a completion in frame
  // 5.
  animator.LockAnimation();
  // Runs on to frame 23, well past frame 11, so a late second completion would be caught too.
  Step(20);
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{8}));
  ExpectNear(HandlePosition(), kHandlePosition, "the ignored lock moved nothing");
}

TEST_F(AnimationAnimatorTest, StrayEndEventWhileIdleFiresNothing) {
  AnimationAnimator& animator = MakeChest();
  // Calls the finish handler directly with no start before it, so there is no running animation
  // for it to complete.
  animator.CallFinishAnimationFromAnimationClip();
  Step();
  EXPECT_EQ(completions.Count(), 0u);
  EXPECT_FALSE(controller->IsEnabled());
}

TEST_F(AnimationAnimatorTest, PlaysEachNamedSoundAtItsDelay) {
  // An entry under the empty name would make a call with it heard.
  AddSoundManager({"creak", "thud"}).seSoundDatas.push_back(SESoundData{"", "blank", 1.0f});
  AnimationAnimator& animator = MakeChest([](AnimationAnimator& a) {
    // The list is deliberately not in delay order: the sounds must be heard by delay, 0.125 s
    // giving frame 2 and 0.375 s giving frame 6.
    a.AnimatorSoundItemList = {{0.375f, "thud"}, {0.0f, ""}, {0.125f, "creak"}};
  });
  animator.StartAnimation();
  Step(12);
  EXPECT_EQ(PlayedSounds(), (std::vector<std::pair<std::string, std::int64_t>>{{"creak", 2}, {"thud", 6}}));
}

// ---- without anything to play, a start is answered with the lock feedback ----

struct NothingToPlayCase {
  const char* name;
  // GoogleTest finds this friend through argument-dependent lookup and prints the case by name
  // instead of dumping its bytes.
  friend void PrintTo(const NothingToPlayCase& c, std::ostream* os) { *os << c.name; }
  bool hasController;
  const char* clipName;
};

class AnimationAnimatorNothingToPlayTest : public AnimationAnimatorTest,
                                           public ::testing::WithParamInterface<NothingToPlayCase> {};

TEST_P(AnimationAnimatorNothingToPlayTest, StartGivesTheLockFeedbackAndCompletesAfterTheShake) {
  const NothingToPlayCase& c = GetParam();
  AddSoundManager({"locked"});
  AnimationAnimator& animator = MakeChest([&](AnimationAnimator& a) {
    // Only the animator's reference is cleared. The controller component stays on the chest, which
    // is why its enabled state is checked just for the case that keeps the reference.
    if (!c.hasController) a._animator.Set(nullptr);
    a._clipName = c.clipName;
    a._lockSound = "locked";
    a._shakeDuration = 0.25f;  // 4 frames
  });
  animator.StartAnimation();
  EXPECT_TRUE(animator._isAnimating);
  if (c.hasController) {
    EXPECT_FALSE(controller->IsEnabled()) << "nothing to play, so nothing runs";
  }
  Step(2);
  EXPECT_NE(HandlePosition(), kHandlePosition) << "shaking";
  // Accepting this start in frame 2 would begin a new 4-frame shake, moving the completion to
  // frame 6 and playing "locked" again.
  animator.StartAnimation();  // busy: ignored
  StepTo(3);
  EXPECT_EQ(completions.Count(), 0u);
  Step();
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{4}));
  EXPECT_FALSE(animator._isAnimating);
  ExpectNear(HandlePosition(), kHandlePosition, "back in place");
  EXPECT_EQ(PlayedSounds(), (std::vector<std::pair<std::string, std::int64_t>>{{"locked", 0}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimationAnimatorNothingToPlayTest,
                         ::testing::Values(NothingToPlayCase{"NoController", false, "Open"},
                                           NothingToPlayCase{"NoClipName", true, ""}),
                         [](const ::testing::TestParamInfo<NothingToPlayCase>& param) {
                           // The returned text becomes part of the test name, so case names must
                           // be unique and limited to letters, digits and underscores.
                           return std::string(param.param.name);
                         });

// ---- lock ----

TEST_F(AnimationAnimatorTest, MovementRestrictionShowsTheDisplacedPoseForTheShakeDurationThenRestores) {
  const glm::vec3 displaced{0.0f, 0.5f, 0.4f};
  const glm::vec3 displacedAngles{0.0f, 45.0f, 0.0f};
  AnimationAnimator& animator = MakeChest([&](AnimationAnimator& a) {
    a._useMovementRestrictions = true;
    a._toPositionForMovementRestrictions = displaced;
    a._toRotationForMovementRestrictions = displacedAngles;
    a._shakeDuration = 0.25f;  // 4 frames
  });
  // The listener copies the handle's position at the moment of completion, because by the time
  // Step returns the pose has already been restored.
  std::vector<glm::vec3> poseSeenAtCompletion;
  animator.OnComplete.AddListener([&] { poseSeenAtCompletion.push_back(HandlePosition()); });

  animator.LockAnimation();
  // Each pass checks before it steps, so the pose is verified in frames 0 to 3 and the last Step
  // enters frame 4, where completion and restore happen.
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    ExpectNear(HandlePosition(), displaced, "displaced position");
    ExpectNear(HandleAngles(), displacedAngles, "displaced angles");
    EXPECT_EQ(completions.Count(), 0u);
    Step();
  }
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{4}));
  ExpectNear(HandlePosition(), kHandlePosition, "restored position");
  ExpectNear(HandleAngles(), kHandleAngles, "restored angles");
  ASSERT_EQ(poseSeenAtCompletion.size(), 1u);
  ExpectNear(poseSeenAtCompletion[0], displaced, "listeners run before the restore");
}

TEST_F(AnimationAnimatorTest, MovementRestrictionWithoutShakeDurationStillRestores) {
  AnimationAnimator& animator = MakeChest([](AnimationAnimator& a) {
    a._useMovementRestrictions = true;
    a._toPositionForMovementRestrictions = glm::vec3(5.0f);
    a._shakeDuration = 0.0f;
  });
  animator.LockAnimation();
  ExpectNear(HandlePosition(), glm::vec3(5.0f), "displaced at once");
  Step();
  // Even a zero duration completes one frame later, not inside LockAnimation, so the displaced
  // pose can be observed right after the call.
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{1}));
  ExpectNear(HandlePosition(), kHandlePosition, "restored");
}

TEST_F(AnimationAnimatorTest, LockWithoutShakeObjectOnlyWaitsAndCompletes) {
  AnimationAnimator& animator = MakeChest([](AnimationAnimator& a) { a._shakeObject.Set(nullptr); });
  animator.LockAnimation();
  Step(2);
  EXPECT_EQ(completions.frames, (std::vector<std::int64_t>{2}));  // default shake duration 0.125 s
  EXPECT_FALSE(controller->IsEnabled()) << "a lock never plays the clip";
}

// ---- camera ----

struct CameraCase {
  const char* name;
  friend void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }
  bool cameraStillRunningAtEnd;
  std::vector<std::string> expected;
};

class AnimationAnimatorCameraTest : public AnimationAnimatorTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(AnimationAnimatorCameraTest, CameraMoveStartsWithTheClipAndIsCancelledIfStillRunning) {
  const CameraCase& c = GetParam();
  std::vector<std::string> log;
  platform::GameObject& cameraObject = engine.CreateObject("CameraPath");
  auto& camera = cameraObject.AddComponent<FakeCameraAnimator>(log);
  // The field is given the camera's game object, not the component, so the animator has to reach
  // the hook through that object.
  AnimationAnimator& animator =
      MakeChest([&](AnimationAnimator& a) { a._cameraAnimator.Set(&cameraObject); });
  // Writes to the same log as the camera, which makes the order of completion and cancel visible.
  animator.OnComplete.AddListener([&] { log.push_back("complete"); });

  animator.StartAnimation();
  Step(4);
  if (!c.cameraStillRunningAtEnd) camera.running = false;  // its path was shorter than the clip
  // Brings the run to frame 10, two frames past the clip's end in frame 8.
  Step(6);
  EXPECT_EQ(log, c.expected);
  EXPECT_FALSE(animator._isAnimating);
}

// Listeners are told of the completion before the camera is cancelled, and a camera that no longer
// reports itself as animating gets no cancel at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationAnimatorCameraTest,
    ::testing::Values(CameraCase{"StillRunning", true, {"camera start", "complete", "camera cancel"}},
                      CameraCase{"AlreadyDone", false, {"camera start", "complete"}}),
    [](const ::testing::TestParamInfo<CameraCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kestrova
