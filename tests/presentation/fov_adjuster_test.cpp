/*
 * Checks a one-time widening of a camera's field of view for pictures narrower than a threshold
 * shape, 9 : 16 by default. A test builds a camera and an adjuster, runs one engine step so that
 * the adjuster starts, and reads the angle back from the camera. The expected angle is 2 atan(k
 * tan(fov / 2)), where k is the threshold aspect divided by the picture's aspect, both width over
 * height.
 */
#include "presentation/fov_adjuster.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/scene3d.h"
#include "presentation/register_components.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

struct FovCase {
  const char* name;
  // GoogleTest calls this to print the parameter, so messages show the case name and not the
  // struct's bytes.
  friend void PrintTo(const FovCase& c, std::ostream* os) { *os << c.name; }
  float width;
  float height;
  float authoredFov;
  float expectedFov;
};

class FovAdjusterTest : public ::testing::TestWithParam<FovCase> {
 protected:
  FovAdjusterTest() : engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"}) {}
  // Declared before the engine because the constructor takes the engine's paths from it. Members
  // are destroyed in reverse order, so the directory outlives the engine.
  test::TempDir dir;
  platform::Engine engine;
};

// A camera whose picture has the screen's shape gets its view adjusted once,
// when the adjuster starts.
TEST_P(FovAdjusterTest, WidensTheViewOnlyOnScreensNarrowerThanNineBySixteen) {
  const FovCase& c = GetParam();
  platform::GameObject& object = engine.CreateObject("MainCamera");
  auto& camera = object.AddComponent<platform::Camera>();
  camera.fieldOfView = c.authoredFov;
  camera.aspect = c.width / c.height;
  auto& adjuster = object.AddComponent<FovAdjuster>();
  engine.Step(1.0f / 60.0f);

  EXPECT_NEAR(camera.fieldOfView, c.expectedFov, 0.05f);
  EXPECT_FLOAT_EQ(adjuster.baseFieldOfView, c.authoredFov);
  EXPECT_FLOAT_EQ(adjuster.LastAspect(), c.width / c.height);
  // The same figure from the screen size directly.
  EXPECT_NEAR(adjuster.AdjustedFieldOfView(c.height, c.width), c.expectedFov, 0.05f);
}

// For Tall1080x2400 the aspect is 0.45, so k = 0.5625 / 0.45 = 1.25 and 2 atan(1.25 tan 30°) is
// about 71.6°. At exactly 9 : 16 k is 1 and the authored angle stays.
INSTANTIATE_TEST_SUITE_P(Cases, FovAdjusterTest,
                         ::testing::Values(FovCase{"Tall1080x2400", 1080.0f, 2400.0f, 60.0f, 71.6f},
                                           FovCase{"Exactly9x16", 1080.0f, 1920.0f, 60.0f, 60.0f},
                                           FovCase{"Wider3x4", 1536.0f, 2048.0f, 60.0f, 60.0f},
                                           FovCase{"Landscape", 1920.0f, 1080.0f, 45.0f, 45.0f},
                                           // 2 atan(2 tan 20°): twice as tall as 9 : 16.
                                           FovCase{"TwiceAsTall", 900.0f, 3200.0f, 40.0f, 72.1f}),
                         [](const ::testing::TestParamInfo<FovCase>& p) { return std::string(p.param.name); });

// It works once: later frames and aspect changes leave the view alone.
TEST(FovAdjusterOnceTest, AdjustsOnlyWhenItStarts) {
  test::TempDir dir;
  platform::Engine engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"});
  platform::GameObject& object = engine.CreateObject("MainCamera");
  auto& camera = object.AddComponent<platform::Camera>();
  camera.aspect = 1080.0f / 2400.0f;
  object.AddComponent<FovAdjuster>();
  engine.Step(1.0f / 60.0f);
  const float adjusted = camera.fieldOfView;
  ASSERT_GT(adjusted, 60.0f);

  // This narrower shape, 0.36, would give about 84.1° from the default 60°, so a second adjustment
  // would show.
  camera.aspect = 1080.0f / 3000.0f;
  engine.Step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(camera.fieldOfView, adjusted);
}

// Without a camera on its object, or with a camera without a shape, nothing changes.
TEST(FovAdjusterOnceTest, LeavesCamerasItCannotAdjustAlone) {
  test::TempDir dir;
  platform::Engine engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"});
  platform::GameObject& parent = engine.CreateObject("Rig");
  auto& elsewhere = parent.AddComponent<platform::Camera>();
  // Narrow enough to be widened if the child's adjuster searched its parent for a camera.
  elsewhere.aspect = 0.4f;
  auto& lonely = parent.AddChild("Adjuster").AddComponent<FovAdjuster>();

  platform::GameObject& flat = engine.CreateObject("Flat");
  auto& flatCamera = flat.AddComponent<platform::Camera>();
  // The aspect is a divisor in the formula, so a camera with zero here has to be left alone.
  flatCamera.aspect = 0.0f;
  auto& flatAdjuster = flat.AddComponent<FovAdjuster>();
  engine.Step(1.0f / 60.0f);

  EXPECT_FLOAT_EQ(elsewhere.fieldOfView, 60.0f);
  EXPECT_FLOAT_EQ(lonely.LastAspect(), 0.0f);
  EXPECT_FLOAT_EQ(flatCamera.fieldOfView, 60.0f);
  EXPECT_FLOAT_EQ(flatAdjuster.LastAspect(), 0.0f);
}

TEST(FovAdjusterOnceTest, SceneFileSetsTheThresholds) {
  test::TempDir dir;
  platform::Engine engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"});
  // Comes before the load, because the scene text names its components by type.
  RegisterPresentationComponents(engine.Registry());
  // A 3 : 4 threshold: a 9 : 16 picture is narrower and widens.
  const char* scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 50, "aspect": 0.5625},
      {"type": "FovAdjuster", "aspectThresholdV": 4, "aspectThresholdH": 3}]}]})";
  ASSERT_TRUE(engine.LoadSceneFromText("Stage", scene, "fixture.json"));
  // With the default threshold this 0.5625 picture would keep its 50°, so a change shows that the
  // file's values were used.
  engine.Step(1.0f / 60.0f);
  // (16 / 4) * (3 / 9) = 4 / 3 times the tangent of 25°.
  EXPECT_NEAR(engine.Find("Cam")->GetComponent<platform::Camera>()->fieldOfView, 63.74f, 0.05f);
}

}  // namespace
}  // namespace kestrova
