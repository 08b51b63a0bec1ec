/*
 * Moves and turns transforms through MotMovement, each motion running as a task on a separate
 * component, and compares where they are after each quarter-second step. The ways to start a plain
 * position move are wrapped in a table, so the same curve, delay and clock checks run over all of
 * them; turning, lost objects, a missing curve and ChangeFrameRate have tests of their own.
 * Without a delay, starting a move already puts the target on its first point, so n steps show n
 * quarters of a one-second move. The returned task id tells whether the move is still running.
 */
#include "toolkit/mot_movement.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/engine.h"
#include "support/test_support.h"
#include "toolkit/mot_frame_rate.h"
#include "toolkit/mot_tween.h"

namespace kestrova {
namespace {

// Frames of a quarter second: a one-second move has its quarter points exact.
constexpr float kFrame = 0.25f;

std::shared_ptr<MotTweenType> Curve(MotTweenCurve curve) { return std::make_shared<MotTweenType>(curve); }

// Compares axis by axis. The default tolerance is tight: near x = 100, where the parent stands,
// neighbouring floats are already about 7.6e-6 apart, so one check under the turned parent passes
// a wider one.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Hosts the tasks, apart from the objects they move.
class Runner : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("MoveRunner")
};

// The members are public because the lambdas in the tables below are not part of the class, yet
// reach into the fixture.
class MotMovementTest : public ::testing::Test {
 public:
  MotMovementTest() : engine(platform::EngineSettings{dir.Path(), dir.Path()}) {
    runner = &engine.CreateObject("Runner").AddComponent<Runner>();
    // The target hangs under a moved parent, so world and local positions differ.
    parent = &engine.CreateObject("Parent");
    // With this offset the world point (8, 4, -4) is (-92, 4, -4) locally, so a move that writes
    // the wrong kind of position is off by 100.
    parent->GetTransform().SetLocalPosition(glm::vec3(100.0f, 0.0f, 0.0f));
    target = &parent->AddChild("Target");
    from = &engine.CreateObject("From");
    to = &engine.CreateObject("To");
  }

  // Looked up on each call, because one test replaces the target. A reference kept across that
  // would point at the old object.
  platform::Transform& T() { return target->GetTransform(); }

  // Declared before engine, which is built from its path and is destroyed before it.
  test::TempDir dir;
  platform::Engine engine;
  Runner* runner = nullptr;
  platform::GameObject* parent = nullptr;
  platform::GameObject* target = nullptr;
  platform::GameObject* from = nullptr;
  platform::GameObject* to = nullptr;
};

// A position move from (0,0,0) to (8,4,-4): how to start it and where it shows.
struct MoveForm {
  std::string name;
  // The duration is not a parameter: the forms all use one second, so that a frame is a quarter of
  // the move.
  std::function<platform::TaskId(MotMovementTest&, std::shared_ptr<MotTweenType>, float delay, bool unscaled)> start;
  // Reads the position in the space this form writes, world or local.
  std::function<glm::vec3(MotMovementTest&)> position;
};

const glm::vec3 kOrigin(0.0f);
// The values are exact in floats, so arrival can be tested with plain equality. The axes differ
// from one another, which would expose a swapped pair.
const glm::vec3 kDestination(8.0f, 4.0f, -4.0f);

std::vector<MoveForm> Forms() {
  return {
      {"MoveTransform (points, world position)",
       [](MotMovementTest& t, std::shared_ptr<MotTweenType> curve, float delay, bool unscaled) {
         return MotMovement::MoveTransform(*t.runner, t.T(), kOrigin, kDestination, 1.0f, delay, std::move(curve),
                                           unscaled);
       },
       [](MotMovementTest& t) { return t.T().Position(); }},
      {"MoveRectTransform (local position)",
       [](MotMovementTest& t, std::shared_ptr<MotTweenType> curve, float delay, bool unscaled) {
         return MotMovement::MoveRectTransform(*t.runner, t.T(), kOrigin, kDestination, 1.0f, delay,
                                               std::move(curve), unscaled);
       },
       [](MotMovementTest& t) { return t.T().LocalPosition(); }},
      {"MoveTransform (reference objects, world position)",
       [](MotMovementTest& t, std::shared_ptr<MotTweenType> curve, float delay, bool unscaled) {
         // This form takes its end points from objects, so they have to be in place before the
         // move starts. Neither has a parent, so local and world positions agree.
         t.from->GetTransform().SetLocalPosition(kOrigin);
         t.to->GetTransform().SetLocalPosition(kDestination);
         // The two flags are position, then rotation: this form moves the target without turning
         // it.
         return MotMovement::MoveTransform(*t.runner, t.T(), t.from->GetTransform(), t.to->GetTransform(), 1.0f,
                                           delay, std::move(curve), true, false, unscaled);
       },
       [](MotMovementTest& t) { return t.T().Position(); }},
  };
}

TEST_F(MotMovementTest, FollowsTheCurveAndEndsOnTheDestination) {
  // EaseInQuadratic: t² of the way at each quarter.
  const std::vector<float> progress = {0.0f, 0.0625f, 0.25f, 0.5625f};
  for (const MoveForm& form : Forms()) {
    SCOPED_TRACE(form.name);
    // Away from the path, so the check at quarter 0, made before any step, shows that starting the
    // move places the target at the origin.
    T().SetLocalPosition(glm::vec3(-50.0f));
    const platform::TaskId id = form.start(*this, Curve(MotTweenCurve::EaseInQuadratic), 0.0f, false);
    for (std::size_t i = 0; i < progress.size(); ++i) {
      SCOPED_TRACE("quarter " + std::to_string(i));
      // At quarter 2, t = 0.5 gives 0.25 of the way, which is (2, 1, -1).
      ExpectNear(form.position(*this), kOrigin + (kDestination - kOrigin) * progress[i]);
      EXPECT_TRUE(runner->IsTaskRunning(id));
      engine.Step(kFrame);
    }
    // Plain equality on purpose: the last step must land on the destination itself, without a
    // rounding error left over from the curve.
    EXPECT_EQ(form.position(*this), kDestination);
    EXPECT_FALSE(runner->IsTaskRunning(id));
  }
}

// The 0.5 s delay takes two frames and the move another four. The second step ends the wait and
// already puts the target on the start point.
TEST_F(MotMovementTest, WaitsForTheDelayFirst) {
  for (const MoveForm& form : Forms()) {
    SCOPED_TRACE(form.name);
    const glm::vec3 before(-50.0f);
    T().SetLocalPosition(before);
    T().SetPosition(before);
    // The world position is written last, so the local one is no longer -50. Reading through the
    // form gives the right value to compare with in either space.
    const glm::vec3 shownBefore = form.position(*this);
    const platform::TaskId id = form.start(*this, Curve(MotTweenCurve::LinearTween), 0.5f, false);
    engine.Step(kFrame);
    EXPECT_EQ(form.position(*this), shownBefore);  // untouched while waiting
    engine.Step(kFrame);
    ExpectNear(form.position(*this), kOrigin);  // the move starts
    engine.Step(kFrame);
    engine.Step(kFrame);
    ExpectNear(form.position(*this), (kOrigin + kDestination) * 0.5f);
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_EQ(form.position(*this), kDestination);
    EXPECT_FALSE(runner->IsTaskRunning(id));
  }
}

// Four frames are one real second. At half speed the game clock sees 0.5 s of it, hence progress
// 0.5; the real-time move with a 0.5 s delay has the other 0.5 s left for moving.
TEST_F(MotMovementTest, ClockOfTheMove) {
  struct Case {
    const char* name;
    float timeScale;
    bool unscaled;
    float delay;
    float expectedProgress;  // after four frames of 1/4 s
  };
  const std::vector<Case> cases = {
      {"game time at half speed", 0.5f, false, 0.0f, 0.5f},
      {"game time paused", 0.0f, false, 0.0f, 0.0f},
      {"real time while paused", 0.0f, true, 0.0f, 1.0f},
      {"real-time delay while paused", 0.0f, true, 0.5f, 0.5f},
  };
  for (const MoveForm& form : Forms()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(form.name + ", " + c.name);
      // Some cases end with the move unfinished, and a paused one would never end. Left running,
      // it would go on writing to the same target during the next case.
      runner->StopAllTasks();
      T().SetLocalPosition(glm::vec3(0.0f));
      T().SetPosition(glm::vec3(0.0f));
      engine.SetTimeScale(c.timeScale);
      form.start(*this, Curve(MotTweenCurve::LinearTween), c.delay, c.unscaled);
      for (int i = 0; i < 4; ++i) engine.Step(kFrame);
      ExpectNear(form.position(*this), kDestination * c.expectedProgress);
    }
  }
}

// The parent's own 30° turn keeps world and local angles apart. During the move the world rotation
// is driven, so half way is 45° in the world; at the end the local angles become 90°, which under
// this parent is 120° in the world.
TEST_F(MotMovementTest, ReferenceObjectsTurnTheTargetAndEndOnTheirLocalAngles) {
  from->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f));
  to->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, 90.0f, 0.0f));
  parent->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, 30.0f, 0.0f));
  T().SetLocalPosition(glm::vec3(1.0f, 2.0f, 3.0f));
  const glm::vec3 position = T().Position();

  const platform::TaskId id =
      MotMovement::MoveTransform(*runner, T(), from->GetTransform(), to->GetTransform(), 1.0f, 0.0f,
                                 Curve(MotTweenCurve::LinearTween), false, true);
  engine.Step(kFrame);
  engine.Step(kFrame);
  // Half way: a world rotation of 45° about the vertical.
  const glm::quat halfWay = glm::angleAxis(glm::radians(45.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped; a magnitude of 1 means the rotations match.
  EXPECT_NEAR(std::abs(glm::dot(T().Rotation(), halfWay)), 1.0f, 1e-5f);
  ExpectNear(T().Position(), position, 1e-4f);  // updatePosition off
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_FALSE(runner->IsTaskRunning(id));
  // The end copies the destination's local angles, not its world rotation.
  EXPECT_EQ(T().LocalEulerAngles(), glm::vec3(0.0f, 90.0f, 0.0f));
}

TEST_F(MotMovementTest, RotatesAroundTheCentreTowardsTheDestination) {
  platform::GameObject& centre = engine.CreateObject("Centre");
  centre.GetTransform().SetLocalPosition(glm::vec3(1.0f, 0.0f, 1.0f));
  // Straight ahead of the centre and 4 away, while the mover circles at 2. The mover ends at z =
  // 3, not 5, so this object gives the direction and the radius stays as it was.
  to->GetTransform().SetLocalPosition(glm::vec3(1.0f, 0.0f, 5.0f));
  platform::GameObject& mover = engine.CreateObject("Mover");
  mover.GetTransform().SetLocalPosition(glm::vec3(3.0f, 0.0f, 1.0f));  // 2 to the centre's right

  const platform::TaskId id = MotMovement::RotateTransformAround(
      *runner, mover.GetTransform(), centre.GetTransform(), to->GetTransform(), 90.0f, 1.0f, 0.0f,
      Curve(MotTweenCurve::LinearTween));
  engine.Step(kFrame);
  engine.Step(kFrame);
  // At 45° both offsets from the centre are 2 * sqrt(0.5), about 1.414, which puts the mover near
  // (2.414, 0, 2.414).
  const float r = 2.0f * std::sqrt(0.5f);
  ExpectNear(mover.GetTransform().Position(), glm::vec3(1.0f + r, 0.0f, 1.0f + r));
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_FALSE(runner->IsTaskRunning(id));
  ExpectNear(mover.GetTransform().Position(), glm::vec3(1.0f, 0.0f, 3.0f));  // a quarter turn, on the way to `to`
  // It turned with the motion: its forward axis now points back along -x.
  ExpectNear(mover.GetTransform().Rotation() * glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(-1.0f, 0.0f, 0.0f));
}

// Two moves run on the same target, one given points and one given objects. Only half of their one
// second passes, so a task found ended here stopped because of the loss and not because it
// arrived.
TEST_F(MotMovementTest, EndsQuietlyWhenATargetOrReferenceGoes) {
  struct Case {
    const char* name;
    std::function<void(MotMovementTest&)> destroy;
  };
  const std::vector<Case> cases = {
      {"target", [](MotMovementTest& t) { t.target->Destroy(); }},
      {"target's parent", [](MotMovementTest& t) { t.parent->Destroy(); }},
      {"destination object", [](MotMovementTest& t) { t.to->Destroy(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotMovementTest& t = *this;
    const platform::TaskId byPoints = MotMovement::MoveTransform(*runner, T(), kOrigin, kDestination, 1.0f, 0.0f,
                                                                 Curve(MotTweenCurve::LinearTween));
    const platform::TaskId byObjects =
        MotMovement::MoveTransform(*runner, T(), from->GetTransform(), to->GetTransform(), 1.0f, 0.0f,
                                   Curve(MotTweenCurve::LinearTween));
    engine.Step(kFrame);
    c.destroy(t);
    engine.Step(kFrame);
    EXPECT_FALSE(runner->IsTaskRunning(byObjects));
    // The move by points does not use the destination object, so losing that object gives it no
    // reason to end. The std::string makes this a comparison of text rather than of pointers.
    if (c.name != std::string("destination object")) {
      EXPECT_FALSE(runner->IsTaskRunning(byPoints));
    }
    // In the destination case the move by points may still be running, and it must not carry over
    // into the next case.
    runner->StopAllTasks();
    // Fresh objects for the next case.
    parent = &engine.CreateObject("Parent");
    target = &parent->AddChild("Target");
    to = &engine.CreateObject("To");
  }
}

// After one quarter a linear move is at 0.25 of the way, where EaseInQuadratic would be at 0.0625,
// so a single step is enough to tell them apart.
TEST_F(MotMovementTest, MissingCurveMovesLinearly) {
  MotMovement::MoveTransform(*runner, T(), kOrigin, kDestination, 1.0f, 0.0f, nullptr);
  engine.Step(kFrame);
  ExpectNear(T().Position(), kDestination * 0.25f);
}

TEST_F(MotMovementTest, ChangeFrameRateTurnsVSyncOff) {
  // Requires vSync to be on beforehand; otherwise finding it off below would say nothing about
  // ChangeFrameRate.
  ASSERT_TRUE(engine.Time().vSync);
  ChangeFrameRate(engine, 30);
  EXPECT_FALSE(engine.Time().vSync);
  EXPECT_EQ(engine.Time().targetFrameRate, 30);
}

}  // namespace
}  // namespace kestrova
