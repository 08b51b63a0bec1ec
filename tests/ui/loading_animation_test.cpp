/*
 * Checks that a loading spinner turns its circle clockwise while shown and leaves it still once
 * hidden. A scene built from JSON text is loaded into a real engine, and the tests then advance it
 * by hand in fixed 0.05 s frames. The angle is read back from the circle's rotation, so the
 * expected values follow from frames run and seconds per turn.
 */
#include "ui/loading_animation_controller.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/test_support.h"
#include "ui/register_components.h"

namespace kestrova {
namespace {

constexpr float kFrame = 0.05f;

// The spinner as a scene file holds it: a hidden canvas with the circle.
struct SpinnerScene {
  // Declared before the engine, which is built from its path; members are destroyed in reverse, so
  // the directory outlives the engine.
  test::TempDir saves;
  platform::Engine engine{platform::EngineSettings{KESTROVA_TEST_DATA, saves.Path()},
                          std::make_unique<platform::FixedDeviceInfo>("English")};
  LoadingAnimationController* spinner = nullptr;
  platform::Transform* circle = nullptr;
  platform::Canvas* canvas = nullptr;

  explicit SpinnerScene(float duration = 1.0f) {
    RegisterUiComponents(engine.Registry());
    const std::string scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
      {"name": "Loading", "components": [
         {"type": "Canvas", "enabled": false, "sortingOrder": 50},
         {"type": "LoadingAnimationController", "_loadingAnimationCanvas": "Loading",
          "loadingCircle": "Loading/Circle", "rotationDuration": )" +
                              std::to_string(duration) + R"(}],
       "children": [{"name": "Circle", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})";
    EXPECT_TRUE(engine.LoadSceneFromText("Spinner", scene, "Spinner.scene.json"))
        << ::testing::PrintToString(engine.LastSceneErrors());
    engine.Step(kFrame);
    spinner = engine.Find("Loading")->GetComponent<LoadingAnimationController>();
    circle = &engine.Find("Loading/Circle")->GetTransform();
    canvas = engine.Find("Loading")->GetComponent<platform::Canvas>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  // The circle's turn about the screen axis, in degrees within (-360, 0].
  float Angle() const {
    const glm::quat q = circle->LocalRotation();
    // For a turn about z, q.z and q.w are the sine and cosine of half the angle, hence the
    // doubling. The negated quaternion means the same turn but reads 270 instead of -90; the loops
    // bring it back. Up to 0.001 is left alone, so rounding near zero does not become almost -360.
    float degrees = glm::degrees(2.0f * std::atan2(q.z, q.w));
    while (degrees > 0.001f) degrees -= 360.0f;
    while (degrees <= -360.0f) degrees += 360.0f;
    return degrees;
  }
};

TEST(LoadingAnimationController, ShowingTurnsTheCircleClockwiseUntilHidden) {
  SpinnerScene s(2.0f);
  ASSERT_FALSE(s.spinner->IsShown());
  s.spinner->ShowLoadingAnimation();
  EXPECT_TRUE(s.canvas->IsEnabled());
  EXPECT_TRUE(s.spinner->IsTurning());

  s.Frames(10);  // 0.5 s
  EXPECT_NEAR(s.Angle(), -90.0f, 0.5f) << "a quarter of the way in 0.5 s of a 2 s turn";
  s.Frames(20);  // 1.5 s in
  EXPECT_NEAR(s.Angle(), -270.0f, 0.5f);
  EXPECT_TRUE(s.spinner->IsTurning()) << "endless";

  s.spinner->HideLoadingAnimation();
  EXPECT_FALSE(s.canvas->IsEnabled());
  EXPECT_FALSE(s.spinner->IsTurning());
  const float stopped = s.Angle();
  s.Frames(10);
  EXPECT_FLOAT_EQ(s.Angle(), stopped);
}

TEST(LoadingAnimationController, ShowingTwiceOrHidingTwiceChangesNothing) {
  SpinnerScene s;
  s.spinner->HideLoadingAnimation();
  EXPECT_FALSE(s.canvas->IsEnabled());
  s.spinner->ShowLoadingAnimation();
  s.Frames(6);
  const float angle = s.Angle();
  s.spinner->ShowLoadingAnimation();  // no second rotation on top of the first
  s.Frames(5);
  // At 1 s a turn a frame is 18 degrees, so 5 frames give -90. The total is -198 after 11 frames,
  // short of a wrap that would spoil the subtraction.
  EXPECT_NEAR(s.Angle() - angle, -90.0f, 0.5f);
  s.spinner->HideLoadingAnimation();
  s.spinner->HideLoadingAnimation();
  EXPECT_FALSE(s.canvas->IsEnabled());
}

}  // namespace
}  // namespace kestrova
