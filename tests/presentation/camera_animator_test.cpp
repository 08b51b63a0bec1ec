/*
 * Checks how a CameraAnimator takes a camera through a list of timed poses, from the saved pose to
 * the end or a cancel. MakePath builds a camera under an offset rig and a two-step path for it; a
 * test then calls StartAnimation and advances the clock to chosen frames, often the one just
 * before an event and then the event itself. At 16 frames per second a 1 s step takes 16 frames.
 * World and local positions are read separately because the two modes write different ones.
 */
#include "presentation/camera_animator.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/fields.h"
#include "platform/scene3d.h"
#include "platform/transform.h"
#include "presentation/animation_animator.h"
#include "presentation/animator_fixture.h"

namespace kestrova {
namespace {

using test::DueFrame;
using test::ExpectNear;

// The room camera hangs under a rig that is offset and turned, so local and
// world coordinates differ: the glide works in local, the cut in world
// coordinates.
const glm::vec3 kRigPosition{10.0f, 0.0f, 0.0f};
const glm::vec3 kCameraLocal{0.0f, 1.5f, -4.0f};
const glm::vec3 kStep1Pose{1.0f, 2.0f, 3.0f};
const glm::vec3 kStep1Angles{0.0f, 30.0f, 0.0f};
const glm::vec3 kStep2Pose{-1.0f, 0.5f, 2.0f};
const glm::vec3 kStep2Angles{20.0f, 0.0f, 0.0f};

// MakePath reassigns both pointers, so WorldPosition and LocalPosition describe the camera of the
// latest path. They are null before the first call: build a path before reading a position.
class CameraAnimatorTest : public test::AnimatorTest {
 protected:
  // Two steps of 1 s each; the second switches the camera off.
  CameraAnimator& MakePath(bool glide, float wait) {
    platform::GameObject& rig = engine.CreateObject("Rig");
    rig.GetTransform().SetLocalPosition(kRigPosition);
    cameraObject = &rig.AddChild("Camera");
    cameraObject->GetTransform().SetLocalPosition(kCameraLocal);
    camera = &cameraObject->AddComponent<platform::Camera>();
    CameraAnimator& path = engine.CreateObject("CameraPath").AddComponent<CameraAnimator>();
    path._targetCamera.Set(camera);
    path._useCameraStream = glide;
    path._delayTimeForCameraStream = wait;
    path._changeCameraList = {ChangeCameraItem{1.0f, kStep1Pose, kStep1Angles, false},
                              ChangeCameraItem{1.0f, kStep2Pose, kStep2Angles, true}};
    return path;
  }

  glm::vec3 WorldPosition() const { return cameraObject->GetTransform().Position(); }
  glm::vec3 LocalPosition() const { return cameraObject->GetTransform().LocalPosition(); }

  platform::GameObject* cameraObject = nullptr;
  platform::Camera* camera = nullptr;
};

// The keys are compared as an ordered list, so a merely reordered field fails here as well.
TEST_F(CameraAnimatorTest, SceneFieldsAreNamedAndOrderedAsAuthorsSeeThem) {
  CameraAnimator& path = engine.CreateObject("Probe").AddComponent<CameraAnimator>();
  platform::JsonWriter writer;
  path.WriteFields(writer);
  std::vector<std::string> keys;
  for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"_targetCamera", "_defaultPosition", "_defaultRotation", "_isAnimating",
                                            "_useCameraStream", "_delayTimeForCameraStream", "_changeCameraList",
                                            "_dontResetCameraAtEnd"}));
  EXPECT_TRUE(path._changeCameraList.empty());
  EXPECT_FALSE(path.IsAnimating());
}

// The wait of 0.5 s and two steps of 1 s give 2.5 s; with the list empty the wait alone remains.
TEST_F(CameraAnimatorTest, TotalTimeIsTheWaitPlusEveryStep) {
  CameraAnimator& path = MakePath(true, 0.5f);
  EXPECT_FLOAT_EQ(path.GetTotalAnimationTime(), 2.5f);
  path._changeCameraList.clear();
  EXPECT_FLOAT_EQ(path.GetTotalAnimationTime(), 0.5f);
}

// The lead-in lasts until frame 8, the first pose is reached at frame 24 and the path ends at
// frame 40. The saved pose is a world pose although the steps are local, so start and end are
// compared in world coordinates and the steps in local ones.
TEST_F(CameraAnimatorTest, GlideLeadsInThenMovesInLocalCoordinatesStepAfterStep) {
  CameraAnimator& path = MakePath(true, 0.5f);
  const glm::vec3 home = WorldPosition();
  path.StartAnimation();
  EXPECT_TRUE(path.IsAnimating());
  ExpectNear(path._defaultPosition, home, "the world pose was saved");
  StepTo(DueFrame(0, 0.5f));
  ExpectNear(LocalPosition(), kCameraLocal, "still during the lead-in");
  StepTo(DueFrame(0, 1.0f));
  EXPECT_NE(LocalPosition(), kCameraLocal);
  StepTo(DueFrame(0, 1.5f));
  ExpectNear(LocalPosition(), kStep1Pose, "first pose, local");
  ExpectNear(cameraObject->GetTransform().LocalEulerAngles(), kStep1Angles, "first angles, local");
  EXPECT_TRUE(camera->IsEnabled());
  // Stops at frame 39, so that the single Step below pins the completion to frame 40.
  StepTo(DueFrame(0, 2.5f) - 1);
  EXPECT_TRUE(path.IsAnimating());
  Step();
  EXPECT_FALSE(path.IsAnimating()) << "completes after the lead-in and both steps";
  EXPECT_FALSE(camera->IsEnabled()) << "the last step switches it off";
  ExpectNear(WorldPosition(), home, "back at the saved pose");
}

// In this mode a step's time passes first and the jump comes at its end, at frames 16 and 32. The
// 0.5 s wait comes last instead of first, so the run again ends at frame 40, while the camera
// already goes off with the second jump.
TEST_F(CameraAnimatorTest, CutJumpsInWorldCoordinatesAfterEachStepThenWaits) {
  CameraAnimator& path = MakePath(false, 0.5f);
  path._dontResetCameraAtEnd = true;
  path.StartAnimation();
  StepTo(DueFrame(0, 1.0f) - 1);
  ExpectNear(LocalPosition(), kCameraLocal, "no move before the first step's time");
  Step();
  ExpectNear(WorldPosition(), kStep1Pose, "jumped to the first pose, world");
  ExpectNear(cameraObject->GetTransform().EulerAngles(), kStep1Angles, "first angles, world");
  EXPECT_TRUE(camera->IsEnabled());
  StepTo(DueFrame(0, 2.0f) - 1);
  ExpectNear(WorldPosition(), kStep1Pose, "holds between the cuts");
  Step();
  ExpectNear(WorldPosition(), kStep2Pose, "jumped to the second pose");
  EXPECT_FALSE(camera->IsEnabled());
  StepTo(DueFrame(0, 2.5f) - 1);
  EXPECT_TRUE(path.IsAnimating()) << "the trailing wait";
  Step();
  EXPECT_FALSE(path.IsAnimating());
  ExpectNear(WorldPosition(), kStep2Pose, "kept the last pose");
}

TEST_F(CameraAnimatorTest, EndOfThePathRestoresOrKeepsThePoseByTheFlag) {
  struct Case {
    const char* name;
    bool glide;
    bool keep;
    glm::vec3 expectedWorld;
  };
  // The sums hold because MakePath gives the rig a position and sets no rotation or scale. Glide
  // and keep ends at (10, 0, 0) + (-1, 0.5, 2) = (9, 0.5, 2); cut and keep ends at the step's own
  // values, which are world coordinates.
  const Case cases[] = {
      {"glide, reset", true, false, kRigPosition + kCameraLocal},
      {"glide, keep", true, true, kRigPosition + kStep2Pose},
      {"cut, reset", false, false, kRigPosition + kCameraLocal},
      {"cut, keep", false, true, kStep2Pose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraAnimator& path = MakePath(c.glide, 0.0f);
    path._dontResetCameraAtEnd = c.keep;
    path.StartAnimation();
    // Outlasts the two 1 s steps, which take 32 frames.
    Step(40);
    EXPECT_FALSE(path.IsAnimating());
    ExpectNear(WorldPosition(), c.expectedWorld, "final world position");
    path.GetGameObject().Destroy();
    camera->GetGameObject().Destroy();
    Step();
  }
}

// The first run spans frames 0 to 32, and the second start comes at frame 16, right after the
// first jump. A restarted run would last until frame 48, so the last 40 frames, up to frame 72,
// also cover its end.
TEST_F(CameraAnimatorTest, StartWhileRunningIsIgnored) {
  CameraAnimator& path = MakePath(false, 0.0f);
  path.StartAnimation();
  StepTo(DueFrame(0, 1.0f));
  // A start always saves the pose first; only the path itself is not
  // restarted, so the camera ends where this second start found it.
  path.StartAnimation();
  ExpectNear(path._defaultPosition, kStep1Pose, "the pose at the second start");
  StepTo(DueFrame(0, 2.0f) - 1);
  EXPECT_TRUE(path.IsAnimating());
  Step();
  EXPECT_FALSE(path.IsAnimating()) << "the first run ended on its own time";
  ExpectNear(WorldPosition(), kStep1Pose, "restored to the last saved pose");
  Step(40);
  ExpectNear(WorldPosition(), kStep1Pose, "no second run");
}

// Either lack is enough to keep the path idle: an empty list with a camera present, or a step with
// no camera to move.
TEST_F(CameraAnimatorTest, NothingRunsWithoutACameraOrSteps) {
  CameraAnimator& noSteps = MakePath(true, 0.0f);
  noSteps._changeCameraList.clear();
  noSteps.StartAnimation();
  EXPECT_FALSE(noSteps.IsAnimating());

  CameraAnimator& noCamera = engine.CreateObject("Lonely").AddComponent<CameraAnimator>();
  noCamera._changeCameraList = {ChangeCameraItem{1.0f, kStep1Pose, kStep1Angles, false}};
  noCamera.StartAnimation();
  EXPECT_FALSE(noCamera.IsAnimating());
  noCamera.CancelAnimation();  // harmless
  Step(20);
  EXPECT_FALSE(noCamera.IsAnimating());
}

// Cancelling takes effect within the call, and the flag decides whether the camera stays midway or
// goes home. The midway pose is read from the camera and not computed, so the test does not depend
// on the shape of the motion.
TEST_F(CameraAnimatorTest, CancelStopsWhereItIsAndFinishes) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep" : "reset");
    CameraAnimator& path = MakePath(true, 0.0f);
    path._dontResetCameraAtEnd = keep;
    const glm::vec3 home = WorldPosition();
    path.StartAnimation();
    Step(8);  // half way to the first pose
    const glm::vec3 midway = WorldPosition();
    path.CancelAnimation();
    EXPECT_FALSE(path.IsAnimating());
    ExpectNear(WorldPosition(), keep ? midway : home, "after cancel");
    // Goes past the 32 frames of the whole path, and so past the step that would disable the
    // camera.
    Step(40);
    ExpectNear(WorldPosition(), keep ? midway : home, "the path moves no more");
    EXPECT_TRUE(camera->IsEnabled()) << "the step that switches off never came";
    path.GetGameObject().Destroy();
    camera->GetGameObject().Destroy();
    Step();
  }
}

// The clip animator refers to the path's game object, not to the component. The lookup by
// CameraAnimatorHook is checked first because it has to yield this very path.
TEST_F(CameraAnimatorTest, ClipAnimatorFindsItThroughItsCameraReference) {
  CameraAnimator& path = MakePath(false, 0.0f);
  EXPECT_EQ(path.GetGameObject().GetComponent<CameraAnimatorHook>(), &path);

  platform::GameObject& clipObject = engine.CreateObject("Clip");
  // Inactive until the states, the clip name and the references are set, so the components wake
  // fully configured.
  clipObject.SetActive(false);
  auto& controller = clipObject.AddComponent<platform::Animator>();
  platform::AnimatorState lean;
  lean.name = "Lean";
  lean.clip.length = 1.0f;
  controller.states = {lean};
  AnimationAnimator& clip = clipObject.AddComponent<AnimationAnimator>();
  clip._animator.Set(&controller);
  clip._clipName = "Lean";
  clip._cameraAnimator.Set(&path.GetGameObject());
  clipObject.SetActive(true);
  clip.StartAnimation();
  EXPECT_TRUE(path.IsAnimating()) << "the clip animator started the camera path";
}

}  // namespace
}  // namespace kestrova
