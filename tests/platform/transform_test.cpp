#include "platform/transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>
#include <glm/vector_relational.hpp>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/game_object.h"

namespace kestrova::platform {
namespace {

using test::EngineHarness;

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance)))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << glm::to_string(actual) << " is not " << glm::to_string(expected);
}

// Two quaternions for the same rotation (q and -q are the same one).
::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b) {
  if (std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) > 1.0f - 1e-6f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << glm::to_string(a) << " and " << glm::to_string(b) << " differ";
}

// Angles equal on the circle, in degrees.
::testing::AssertionResult SameAngles(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-2f) {
  for (int i = 0; i < 3; ++i) {
    const float d = std::fmod(std::abs(actual[i] - expected[i]), 360.0f);
    if (std::min(d, 360.0f - d) > tolerance) {
      return ::testing::AssertionFailure() << glm::to_string(actual) << " is not " << glm::to_string(expected);
    }
  }
  return ::testing::AssertionSuccess();
}

// Z first, then X, then Y: each case is worked out by hand, turning one axis
// at a time (a positive angle turns counter-clockwise looking down the axis).
TEST(TransformEuler, AppliesZThenXThenY) {
  struct Case {
    glm::vec3 euler;
    glm::vec3 input;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},  {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
      {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}}, {{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(glm::to_string(c.euler));
    EXPECT_TRUE(Near(EulerToQuat(c.euler) * c.input, c.expected));
  }
}

TEST(TransformEuler, RoundTrip) {
  struct Case {
    glm::vec3 in;
    glm::vec3 out;  // the same rotation as read back, angles in [0, 360)
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 45, 60}, {30, 45, 60}},
      {{10, 350, 20}, {10, 350, 20}},
      {{300, 200, 100}, {300, 200, 100}},
      {{0, 0, 270}, {0, 0, 270}},
      {{89.5f, 10, 20}, {89.5f, 10, 20}},  // close to the X = 90 lock, but not at it
      {{271, 120, 5}, {271, 120, 5}},
      {{-30, 0, 0}, {330, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 735, 0}, {0, 15, 0}},
      {{100, 0, 0}, {80, 180, 180}},  // X past 90 reads back the other way round
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(glm::to_string(c.in));
    const glm::quat q = EulerToQuat(c.in);
    const glm::vec3 back = QuatToEuler(q);
    EXPECT_TRUE(SameAngles(back, c.out));
    EXPECT_TRUE(SameRotation(EulerToQuat(back), q));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
}

// At X = +-90 only the sum (or difference) of Y and Z is defined; any answer
// must still be the same rotation.
TEST(TransformEuler, GimbalLockKeepsTheRotation) {
  const glm::vec3 cases[] = {{90, 30, 0}, {90, 30, 40}, {270, 10, 70}, {-90, 0, 45}};
  for (const auto& e : cases) {
    SCOPED_TRACE(glm::to_string(e));
    const glm::quat q = EulerToQuat(e);
    EXPECT_TRUE(SameRotation(EulerToQuat(QuatToEuler(q)), q));
  }
}

TEST(TransformEuler, LocalRotationGoesThroughEuler) {
  EngineHarness h;
  Transform& t = h.engine.CreateObject("obj").GetTransform();
  t.SetLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
  EXPECT_TRUE(SameAngles(t.LocalEulerAngles(), {0, 30, 0}));
  t.SetLocalEulerAngles({10, 20, 30});
  EXPECT_TRUE(SameRotation(t.LocalRotation(), EulerToQuat({10, 20, 30})));
}

// A parent at (10, 0, 0), turned 90 degrees about Y and scaled (2, 3, 4);
// its child at local (1, 1, 0) turned 90 degrees about Z; a grandchild at
// local (0, 2, 0). Worked by hand: scale, then turn, then move, up the chain.
TEST(TransformWorld, PoseThroughARotatedScaledParent) {
  EngineHarness h;
  GameObject& parent = h.engine.CreateObject("parent");
  GameObject& child = parent.AddChild("child");
  GameObject& grandchild = child.AddChild("grandchild");
  parent.GetTransform().SetLocalPosition({10, 0, 0});
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 3, 4});
  child.GetTransform().SetLocalPosition({1, 1, 0});
  child.GetTransform().SetLocalEulerAngles({0, 0, 90});
  grandchild.GetTransform().SetLocalPosition({0, 2, 0});

  // (1,1,0) scaled -> (2,3,0), turned about Y -> (0,3,-2), moved -> (10,3,-2).
  EXPECT_TRUE(Near(child.GetTransform().Position(), {10, 3, -2}));
  // (0,2,0) turned about Z -> (-2,0,0), + (1,1,0) -> (-1,1,0); then as above.
  EXPECT_TRUE(Near(grandchild.GetTransform().Position(), {10, 3, 2}));
  EXPECT_TRUE(Near(glm::vec3(grandchild.GetTransform().WorldMatrix()[3]), {10, 3, 2}));

  // World rotation: the child's local X axis points along world Y, its Y along world Z.
  const glm::quat world = child.GetTransform().Rotation();
  EXPECT_TRUE(Near(world * glm::vec3(1, 0, 0), {0, 1, 0}));
  EXPECT_TRUE(Near(world * glm::vec3(0, 1, 0), {0, 0, 1}));
  EXPECT_TRUE(SameAngles(child.GetTransform().EulerAngles(), {0, 90, 90}));
  EXPECT_TRUE(SameRotation(grandchild.GetTransform().Rotation(), world));

  // Setting world values keeps them through the same parents.
  grandchild.GetTransform().SetPosition({1, 2, 3});
  EXPECT_TRUE(Near(grandchild.GetTransform().Position(), {1, 2, 3}));
  const glm::quat wanted = EulerToQuat({20, 40, 60});
  grandchild.GetTransform().SetRotation(wanted);
  EXPECT_TRUE(SameRotation(grandchild.GetTransform().Rotation(), wanted));
  // The root's world pose is its local pose.
  EXPECT_TRUE(Near(parent.GetTransform().Position(), {10, 0, 0}));
  EXPECT_EQ(parent.GetTransform().Parent(), nullptr);
  EXPECT_EQ(child.GetTransform().Parent(), &parent.GetTransform());
}

}  // namespace
}  // namespace kestrova::platform
