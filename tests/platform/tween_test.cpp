/*
 * Steps tweens, sequences, shakes and delayed calls through chosen frame lengths and checks the
 * values, callbacks and handles left behind. The fixture owns an engine whose clock moves only
 * when a test calls `Frame` or `Run`; `now` adds up the same real time, so callbacks can note when
 * they fired. A test usually makes a target, starts a tween on it, steps some frames, then
 * compares the target with a value worked out by hand. Frame lengths such as 0.25 and 0.125 are
 * exact in binary, which is why many checks can use strict equality.
 */
#include "platform/tween.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/animation_curve.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/ui.h"
#include "support/test_support.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAre;

// Engine settings with empty content and save folders under `root`.
EngineSettings SettingsIn(const std::filesystem::path& root) {
  // Only the paths are filled in here; neither folder is created.
  EngineSettings settings;
  settings.contentFolder = root / "content";
  settings.saveFolder = root / "save";
  return settings;
}

// A real engine; frames are stepped by hand.
class TweenTest : public ::testing::Test {
 protected:
  // The engine is built from the path of `_dir`, so `_dir` must stay declared before `_engine`.
  // That order also destroys the engine before the folder it was given.
  TweenTest() : _engine(SettingsIn(_dir.Path())) {}

  TweenManager& Tweens() { return _engine.Tweens(); }
  Transform& NewTransform(const char* name, glm::vec3 localPosition = glm::vec3(0.0f)) {
    Transform& t = _engine.CreateObject(name).GetTransform();
    t.SetLocalPosition(localPosition);
    return t;
  }
  // Steps frames of `dt` for `seconds` in total; `now` follows the time played.
  void Run(float seconds, float dt) {
    // The small limit absorbs rounding left by the repeated subtraction, which could otherwise add
    // a frame. Frames are never shortened: `Run(1.0f, 0.3f)` plays four of them, 1.2 s in all.
    // `dt` must be above zero or the loop does not end.
    for (float left = seconds; left > 1e-6f; left -= dt) Frame(dt);
  }
  void Frame(float dt) {
    // `now` moves first, so a callback that fires inside `Step` reads the time at the end of its
    // frame. It counts real time, whatever the engine's time scale is.
    now += dt;
    _engine.Step(dt);
  }

  test::TempDir _dir;
  Engine _engine;
  double now = 0.0;
};

void ExpectNear(const glm::vec4& actual, const glm::vec4& expected, float tolerance) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// ---- easing ----

TEST(TweenEaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, so it relies on the eases having consecutive values between these
  // two. An ease placed outside that range would not be tested.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    SCOPED_TRACE(e);
    // Strict equality on purpose: even the eases that overshoot on the way must give exactly 0 and
    // 1 at the ends, or a finished tween would miss its target slightly.
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f);
    // Times outside 0..1 are clamped, so a frame that runs past the end cannot carry the value
    // beyond it.
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.5f), 1.0f);
  }
}

TEST(TweenEaseTest, PennerFormulasAtKnownPoints) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // In and Out forms mirror each other, which gives a quick check of the table: at 0.5 the two
  // bounce values, 0.234375 and 0.765625, add up to 1, and so do the two back values. InOutQuad at
  // 0.25 is 2 * 0.25 * 0.25 = 0.125.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InBack, 0.5f, -0.0876975f},  // dips below the start
      {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots the end
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    // A tolerance is needed here because the sine, root and power forms round.
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
  }
}

// ---- values ----

TEST_F(TweenTest, EachKindReachesItsExactEndWithOutQuadByDefault) {
  // One row per kind of tween, all checked by the loop below. A new kind needs only a row whose
  // `make` sets up the target and returns a way to read it.
  struct Case {
    const char* name;
    // A vec4 is the common carrier for all kinds. Shorter values leave the unused components at 0
    // in both `from` and `to`, so those compare as equal.
    glm::vec4 from;
    glm::vec4 to;
    float tolerance;  // 0: exact; world positions go through the parent's matrix
    // Makes the target at `from` and a 1 s tween of it to `to`; returns a reader.
    std::function<std::function<glm::vec4()>(Engine&, TweenManager&, glm::vec4, glm::vec4)> make;
  };
  const auto v3 = [](glm::vec4 v) { return glm::vec3(v); };
  const std::vector<Case> cases = {
      {"LocalMove", {1, 2, 3, 0}, {5, -2, 7, 0}, 0.0f,
       [&](Engine& e, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         Transform& t = e.CreateObject("o").GetTransform();
         t.SetLocalPosition(v3(from));
         tw.LocalMove(t, v3(to), 1.0f);
         // Capturing the reference `t` binds the Transform itself and not the local name, so the
         // reader still works after this function returns. It must not be called once the loop has
         // destroyed the object.
         return [&t] { return glm::vec4(t.LocalPosition(), 0); };
       }},
      {"Move in a turned parent", {1, 2, 3, 0}, {-4, 6, 0, 0}, 1e-4f,
       [&](Engine& e, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         // The parent is both shifted and turned, so world and local positions differ. A tween
         // that wrote world values into the local position would fail this row.
         GameObject& parent = e.CreateObject("parent");
         parent.GetTransform().SetLocalPosition({10, 0, 0});
         parent.GetTransform().SetLocalEulerAngles({0, 0, 90});
         Transform& t = parent.AddChild("child").GetTransform();
         t.SetPosition(v3(from));
         tw.Move(t, v3(to), 1.0f);
         return [&t] { return glm::vec4(t.Position(), 0); };
       }},
      {"LocalRotate", {0, 10, 0, 0}, {30, 100, 0, 0}, 0.0f,
       [&](Engine& e, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         Transform& t = e.CreateObject("o").GetTransform();
         // The half-way check expects each Euler angle to be eased separately: 0 to 30 gives 22.5
         // and 10 to 100 gives 77.5.
         t.SetLocalEulerAngles(v3(from));
         tw.LocalRotate(t, v3(to), 1.0f);
         return [&t] { return glm::vec4(t.LocalEulerAngles(), 0); };
       }},
      {"Scale", {1, 1, 1, 0}, {2, 0.5f, 3, 0}, 0.0f,
       [&](Engine& e, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         Transform& t = e.CreateObject("o").GetTransform();
         t.SetLocalScale(v3(from));
         tw.Scale(t, v3(to), 1.0f);
         return [&t] { return glm::vec4(t.LocalScale(), 0); };
       }},
      {"Image colour", {1, 0, 0, 1}, {0, 0.5f, 1, 0.25f}, 0.0f,
       [](Engine& e, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         Image& image = e.CreateObject("o").AddComponent<Image>();
         image.color = from;
         tw.Color(image, to, 1.0f);
         return [&image] { return image.color; };
       }},
      {"Image alpha", {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 0}, 0.0f,
       [](Engine& e, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         // `from` and `to` share their red, green and blue, so the row also proves that a fade
         // leaves the colour itself alone.
         Image& image = e.CreateObject("o").AddComponent<Image>();
         image.color = from;
         tw.Fade(image, to.a, 1.0f);
         return [&image] { return image.color; };
       }},
      {"Text colour", {0, 0, 0, 1}, {1, 1, 0, 1}, 0.0f,
       [](Engine& e, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         Text& text = e.CreateObject("o").AddComponent<Text>();
         text.color = from;
         tw.Color(text, to, 1.0f);
         return [&text] { return text.color; };
       }},
      {"Text alpha", {0, 0, 0, 0}, {0, 0, 0, 1}, 0.0f,
       [](Engine& e, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         Text& text = e.CreateObject("o").AddComponent<Text>();
         text.color = from;
         tw.Fade(text, to.a, 1.0f);
         return [&text] { return text.color; };
       }},
      {"CanvasGroup alpha", {1, 0, 0, 0}, {0.8f, 0, 0, 0}, 0.0f,
       [](Engine& e, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         CanvasGroup& group = e.CreateObject("o").AddComponent<CanvasGroup>();
         group.alpha = from.x;
         tw.Fade(group, to.x, 1.0f);
         return [&group] { return glm::vec4(group.alpha, 0, 0, 0); };
       }},
      {"To float", {3, 0, 0, 0}, {-1, 0, 0, 0}, 0.0f,
       [](Engine&, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         // The getter, the setter and the reader all outlive this function, so they share
         // ownership of the value. A captured local would be gone by the first frame.
         auto value = std::make_shared<float>(from.x);
         tw.To<float>([value] { return *value; }, [value](const float& v) { *value = v; }, to.x, 1.0f);
         return [value] { return glm::vec4(*value, 0, 0, 0); };
       }},
      {"To vec3", {0, 1, 2, 0}, {4, 4, 4, 0}, 0.0f,
       [&](Engine&, TweenManager& tw, glm::vec4 from, glm::vec4 to) -> std::function<glm::vec4()> {
         auto value = std::make_shared<glm::vec3>(v3(from));
         tw.To<glm::vec3>([value] { return *value; }, [value](const glm::vec3& v) { *value = v; }, v3(to), 1.0f);
         return [value] { return glm::vec4(*value, 0); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = c.make(_engine, Tweens(), c.from, c.to);
    // Exactly one active tween shows that this row registered its tween and that the row before
    // left none behind. The assert stops the test, since later checks would mean little.
    ASSERT_EQ(Tweens().ActiveCount(), 1u);
    Frame(0.5f);
    // For LocalMove, x goes from 1 to 5, so half-way in time it should be 1 + 4 * 0.75 = 4.
    ExpectNear(read(), c.from + (c.to - c.from) * 0.75f, 1e-4f);  // OutQuad(0.5) = 0.75
    Frame(0.3f);
    Frame(0.3f);  // past the end
    if (c.tolerance == 0.0f) {
      // The last frame must write the target itself. An interpolated end value could differ in the
      // last bits and fail this check.
      EXPECT_EQ(read(), c.to);
    } else {
      ExpectNear(read(), c.to, c.tolerance);
    }
    EXPECT_EQ(Tweens().ActiveCount(), 0u);
    // `Destroy` marks the objects and `FlushDestroyed` frees them, so the next row starts from an
    // empty scene. The readers of this row are dead after this point.
    for (const auto& root : _engine.Roots()) root->Destroy();
    _engine.FlushDestroyed();
  }
}

TEST_F(TweenTest, AuthoredCurveReplacesTheEaseButTheEndIsExact) {
  Transform& t = NewTransform("o");
  // A straight line that only reaches 0.5: the end is still the exact target.
  Tweens().LocalMove(t, {8, 0, 0}, 1.0f).SetEase(AnimationCurve::Linear(0, 0, 1, 0.5f));
  Frame(0.5f);
  // The curve gives 0.25 at half time, and 8 * 0.25 = 2. The default ease would have given 6.
  EXPECT_NEAR(t.LocalPosition().x, 2.0f, 1e-5f);
  Frame(0.5f);
  EXPECT_EQ(t.LocalPosition(), glm::vec3(8, 0, 0));
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  Transform& t = NewTransform("o", {5, 1, 0});
  Tweens().LocalMove(t, {1, 0, -2}, 0.5f).SetRelative();
  // Runs for twice the tween's length, so an offset applied again after the end would show up.
  Run(1.0f, 0.25f);
  EXPECT_EQ(t.LocalPosition(), glm::vec3(6, 1, -2));
}

TEST_F(TweenTest, RotationModes) {
  struct Case {
    const char* name;
    glm::vec3 startEuler;
    glm::vec3 angles;
    RotateMode mode;
    glm::quat midway;  // local rotation half-way (linear ease)
    glm::quat end;
  };
  // For the axis modes, the order of the product decides the axis: with the turn on the right it
  // happens about the object's own axis, with the turn on the left about the fixed outer axis.
  // Swapping the factors in a row would test the other mode.
  const auto q = [](float x, float y, float z) { return EulerToQuat({x, y, z}); };
  const Case cases[] = {
      // 350 -> 10 the short way passes 0, not 180.
      {"Fast", {0, 350, 0}, {0, 10, 0}, RotateMode::Fast, q(0, 0, 0), q(0, 10, 0)},
      // Literal angles: half of 0 -> 540 is 270.
      {"FastBeyond360", {0, 0, 0}, {0, 0, 540}, RotateMode::FastBeyond360, q(0, 0, 270), q(0, 0, 180)},
      // Turning about the object's own z after it was tipped about x.
      {"LocalAxisAdd", {60, 0, 0}, {0, 0, 180}, RotateMode::LocalAxisAdd, q(60, 0, 0) * q(0, 0, 90),
       q(60, 0, 0) * q(0, 0, 180)},
      {"WorldAxisAdd", {60, 0, 0}, {0, 0, 180}, RotateMode::WorldAxisAdd, q(0, 0, 90) * q(60, 0, 0),
       q(0, 0, 180) * q(60, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = NewTransform(c.name);
    t.SetLocalEulerAngles(c.startEuler);
    // Linear ease makes half of the time equal to half of the turn, which the `midway` values
    // depend on.
    Tweens().LocalRotate(t, c.angles, 1.0f, c.mode).SetEase(Ease::Linear);
    Frame(0.5f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 instead of comparing components.
    EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), c.midway)), 1.0f, 1e-4f);
    Frame(0.5f);
    EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), c.end)), 1.0f, 1e-4f);
  }
  // Literal angles land on the literal value.
  Transform& spin = NewTransform("spin");
  // As quaternions, 720 and 0 degrees are the same rotation, so this part has to read Euler angles
  // to see that both turns were kept.
  Tweens().LocalRotate(spin, {0, 0, 720}, 1.0f, RotateMode::FastBeyond360);
  Run(1.0f, 0.5f);
  EXPECT_EQ(spin.LocalEulerAngles(), glm::vec3(0, 0, 720));
}

TEST_F(TweenTest, WorldRotationAsQuaternionTakesTheShortestWay) {
  GameObject& parent = _engine.CreateObject("parent");
  parent.GetTransform().SetLocalEulerAngles({0, 45, 0});
  Transform& t = parent.AddChild("child").GetTransform();
  const glm::quat target = EulerToQuat({0, 0, 90});
  // Taken before the first frame, because the expected half-way pose is a slerp from here. The
  // child has no turn of its own, so its world rotation begins as the parent's 45 degrees about y.
  const glm::quat start = t.Rotation();
  Tweens().RotateQuaternion(t, target, 1.0f).SetEase(Ease::Linear);
  Frame(0.5f);
  EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), glm::slerp(start, target, 0.5f))), 1.0f, 1e-4f);
  Frame(0.5f);
  EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), target)), 1.0f, 1e-5f);
}

// ---- time ----

TEST_F(TweenTest, DelayWaitsAndStartValueIsReadWhenItEnds) {
  Transform& t = NewTransform("o");
  int starts = 0;
  Tween tween = Tweens().LocalMove(t, {10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { ++starts; });
  Frame(0.25f);
  EXPECT_EQ(starts, 0);
  // `Elapsed` leaves the delay out: it stays 0 while the tween waits and counts only the time
  // played after that.
  EXPECT_EQ(tween.Elapsed(), 0.0f);
  t.SetLocalPosition({2, 0, 0});  // moved during the delay: the tween starts from here
  Frame(0.5f);                    // 0.25 s past the delay
  EXPECT_EQ(starts, 1);
  // The start was read as 2 when the delay ended, so a quarter of the way to 10 is 2 + 8 * 0.25 =
  // 4. A start read at creation would give 2.5.
  EXPECT_NEAR(t.LocalPosition().x, 4.0f, 1e-5f);
  EXPECT_NEAR(tween.Elapsed(), 0.25f, 1e-6f);
  Run(1.0f, 0.25f);
  EXPECT_EQ(t.LocalPosition().x, 10.0f);
  EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, TimeScaleZeroStopsOnlyScaledTweens) {
  Transform& scaled = NewTransform("scaled");
  Transform& unscaled = NewTransform("unscaled");
  Tweens().LocalMove(scaled, {1, 0, 0}, 1.0f);
  Tweens().LocalMove(unscaled, {1, 0, 0}, 1.0f).SetUpdate(true);
  // Both tweens get the same frames. With a scale of 0 the game time of each frame is 0, while the
  // real time is still 0.25 s, which the tween with `SetUpdate(true)` follows.
  _engine.SetTimeScale(0.0f);
  Run(1.0f, 0.25f);
  EXPECT_EQ(scaled.LocalPosition().x, 0.0f);
  EXPECT_EQ(unscaled.LocalPosition().x, 1.0f);
  // The unscaled tween has finished and the scaled one is merely held, so one remains.
  EXPECT_EQ(Tweens().ActiveCount(), 1u);
  _engine.SetTimeScale(2.0f);
  // At scale 2 this half second of real time is one second of game time, enough to finish the held
  // tween in a single frame.
  Frame(0.5f);
  EXPECT_EQ(scaled.LocalPosition().x, 1.0f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstUpdateEvenWithoutTime) {
  Transform& t = NewTransform("o");
  std::vector<std::string> events;
  Tweens()
      .LocalMove(t, {3, 0, 0}, 0.0f)
      .OnStart([&] { events.push_back("start"); })
      .OnComplete([&] { events.push_back("complete"); });
  EXPECT_EQ(t.LocalPosition().x, 0.0f);  // nothing before the first update
  // A frame of no length still counts as an update. If the manager skipped it, an instant tween
  // would hang for as long as time stands still.
  Frame(0.0f);
  EXPECT_EQ(t.LocalPosition().x, 3.0f);
  EXPECT_THAT(events, ElementsAre("start", "complete"));
}

TEST_F(TweenTest, Loops) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<std::pair<float, float>> timeline;  // (time played, x) at 0.25 s steps
    int completedLoops;
  };
  // With yoyo, odd loops run forwards and even ones backwards, so an even count ends at the start:
  // at 1.75 s the second loop is three quarters done, and x is 10 - 7.5 = 2.5. With restart, the
  // exact boundary at 1.0 s still shows the end, 10, and the jump back is seen on the next frame.
  const Case cases[] = {
      {"yoyo twice ends at the start", 2, LoopType::Yoyo, {{0.5f, 5}, {1.0f, 10}, {1.5f, 5}, {1.75f, 2.5f}, {2.0f, 0}}, 2},
      {"yoyo three times ends at the end", 3, LoopType::Yoyo, {{1.5f, 5}, {2.5f, 5}, {3.0f, 10}}, 3},
      {"restart jumps back", 2, LoopType::Restart, {{1.0f, 10}, {1.25f, 2.5f}, {2.0f, 10}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = NewTransform(c.name);
    int completions = 0;
    Tween tween = Tweens()
                      .LocalMove(t, {10, 0, 0}, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnComplete([&] { ++completions; });
    // `Duration()` covers all loops, while `Duration(false)` gives the length of one.
    EXPECT_EQ(tween.Duration(), static_cast<float>(c.loops));
    EXPECT_EQ(tween.Duration(false), 1.0f);
    // Earlier cases have already moved the clock, and the times in `timeline` count from the start
    // of this tween.
    now = 0.0;
    for (const auto& [at, x] : c.timeline) {
      while (now < at - 1e-6) Frame(0.25f);
      EXPECT_NEAR(t.LocalPosition().x, x, 1e-4f) << "at " << at;
    }
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    // The handle still reports its loops after the tween has ended and `IsActive` has become
    // false.
    EXPECT_EQ(tween.CompletedLoops(), c.completedLoops);
    // Extra frames after the end show that a finished tween does not complete a second time.
    Run(1.0f, 0.25f);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(TweenTest, EndlessLoopsRunUntilCompletedAtTheEndOfTheLoop) {
  Transform& t = NewTransform("o");
  int completions = 0;
  Tween spin = Tweens()
                   .LocalMove(t, {4, 0, 0}, 1.0f)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1, LoopType::Restart)
                   .OnComplete([&] { ++completions; });
  EXPECT_TRUE(std::isinf(spin.Duration()));
  // 100.5 s makes 100 full loops and half of the next, so x is 4 * 0.5 = 2.
  Run(100.5f, 0.5f);
  EXPECT_TRUE(spin.IsPlaying());
  EXPECT_EQ(spin.CompletedLoops(), 100);
  EXPECT_NEAR(t.LocalPosition().x, 2.0f, 1e-4f);
  // An endless tween has no last loop to jump to, so completing it moves to the end of the current
  // loop and fires `OnComplete` as usual.
  spin.Complete();
  EXPECT_EQ(t.LocalPosition().x, 4.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(spin.IsActive());
}

TEST_F(TweenTest, CallbacksRunInOrderAndStartAndCompleteOnce) {
  Transform& t = NewTransform("o");
  std::vector<std::string> events;
  Tweens()
      .LocalMove(t, {1, 0, 0}, 0.5f)
      .SetLoops(2, LoopType::Yoyo)
      .OnStart([&] { events.push_back("start"); })
      .OnUpdate([&] { events.push_back("update"); })
      .OnComplete([&] { events.push_back("complete"); });
  // Two loops of 0.5 s take four frames of 0.25 s, hence four updates, with the last one ahead of
  // `complete`. The turn at 0.5 s fires no further start or complete, and the four frames after
  // the end fire nothing.
  Run(2.0f, 0.25f);
  EXPECT_THAT(events, ElementsAre("start", "update", "update", "update", "update", "complete"));
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  Transform& t = NewTransform("o");
  Tween tween = Tweens().LocalMove(t, {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Frame(0.25f);
  tween.Pause();
  EXPECT_FALSE(tween.IsPlaying());
  // A paused tween is still active: it keeps its place and can go on, unlike a killed one.
  EXPECT_TRUE(tween.IsActive());
  Run(1.0f, 0.25f);
  // The four paused frames must not be saved up; after `Play` the tween goes on from 1 and reaches
  // 2 one frame later.
  EXPECT_EQ(t.LocalPosition().x, 1.0f);
  tween.Play();
  Frame(0.25f);
  EXPECT_EQ(t.LocalPosition().x, 2.0f);
}

TEST_F(TweenTest, KillStopsWhereItIsOrCompletes) {
  struct Case {
    const char* name;
    bool complete;
    float x;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"kill", false, 2.0f, {"start"}},
      {"kill completing", true, 4.0f, {"start", "complete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = NewTransform(c.name);
    // The callbacks hold a reference to this vector, so the tween has to be over before the
    // iteration ends. A live one would later write to a destroyed object.
    std::vector<std::string> events;
    Tween tween = Tweens()
                      .LocalMove(t, {4, 0, 0}, 1.0f)
                      .SetEase(Ease::Linear)
                      .OnStart([&] { events.push_back("start"); })
                      .OnComplete([&] { events.push_back("complete"); });
    Frame(0.5f);
    // Half-way x is 2. A plain kill leaves it there without `complete`; a completing kill moves it
    // to 4 and fires the callback, all inside this call.
    tween.Kill(c.complete);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(t.LocalPosition().x, c.x);
    Run(1.0f, 0.25f);
    EXPECT_EQ(t.LocalPosition().x, c.x);
    EXPECT_EQ(events, c.events);
    tween.Kill(true);  // already over: nothing more happens
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(TweenTest, CompleteBeforeTheFirstUpdateStartsAndEnds) {
  Transform& t = NewTransform("o", {1, 0, 0});
  std::vector<std::string> events;
  Tween tween = Tweens()
                    .LocalMove(t, {4, 0, 0}, 1.0f)
                    .SetDelay(2.0f)
                    .OnStart([&] { events.push_back("start"); })
                    .OnComplete([&] { events.push_back("complete"); });
  // No frame has run and the 2 s delay is still pending. `Complete` skips the delay but must still
  // fire `OnStart` first, so code that pairs the two callbacks sees both.
  tween.Complete();
  EXPECT_EQ(t.LocalPosition().x, 4.0f);
  EXPECT_THAT(events, ElementsAre("start", "complete"));
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, EmptyHandleIgnoresEverything) {
  Tween none;
  // Calls on an empty handle must still return a usable handle, or the chain would break at its
  // first link.
  none.SetEase(Ease::Linear).SetLoops(3).Play().Pause();
  none.Kill(true);
  EXPECT_FALSE(none.IsActive());
  EXPECT_FALSE(none.IsPlaying());
  EXPECT_EQ(none.Elapsed(), 0.0f);
  Sequence noSequence;
  noSequence.Append(none).AppendInterval(1.0f);
  // The interval is dropped along with the empty tween, since a default-made `Sequence` has
  // nothing to hold it.
  EXPECT_EQ(noSequence.Duration(), 0.0f);
}

// ---- targets that go away ----

TEST_F(TweenTest, DestroyedTargetKillsTheTweenQuietly) {
  struct Case {
    const char* name;
    bool freeBeforeUpdate;  // gone for good, or only marked for the end of the frame
    // Makes a tween of something that `destroy` then destroys.
    std::function<Tween(Engine&, TweenManager&, std::function<void()>& destroy)> make;
  };
  const Case cases[] = {
      {"transform of a destroyed object", false,
       [](Engine& e, TweenManager& tw, std::function<void()>& destroy) {
         GameObject& o = e.CreateObject("o");
         destroy = [&o] { o.Destroy(); };
         return tw.LocalMove(o.GetTransform(), {1, 1, 1}, 1.0f);
       }},
      {"child of a destroyed parent, freed", true,
       [](Engine& e, TweenManager& tw, std::function<void()>& destroy) {
         // Only the parent is destroyed directly, so the tween on the child has to notice a death
         // that reached its target through the hierarchy.
         GameObject& parent = e.CreateObject("parent");
         GameObject& child = parent.AddChild("child");
         destroy = [&parent] { parent.Destroy(); };
         return tw.ShakePosition(child.GetTransform(), 1.0f, 1.0f);
       }},
      {"destroyed image component", false,
       [](Engine& e, TweenManager& tw, std::function<void()>& destroy) {
         Image& image = e.CreateObject("o").AddComponent<Image>();
         destroy = [&image] { image.Destroy(); };
         return tw.Fade(image, 0.0f, 1.0f);
       }},
      {"canvas group of a destroyed object, freed", true,
       [](Engine& e, TweenManager& tw, std::function<void()>& destroy) {
         GameObject& o = e.CreateObject("o");
         CanvasGroup& group = o.AddComponent<CanvasGroup>();
         destroy = [&o] { o.Destroy(); };
         return tw.Fade(group, 0.0f, 1.0f);
       }},
      {"delayed call linked to a destroyed owner", false,
       [](Engine& e, TweenManager& tw, std::function<void()>& destroy) {
         Text& owner = e.CreateObject("o").AddComponent<Text>();
         destroy = [&owner] { owner.Destroy(); };
         // A delayed call has no target of its own. `SetLink` ties it to `owner`, whose end then
         // cancels the call like that of any target.
         return tw.DelayedCall(1.0f, [] { ADD_FAILURE() << "called after its owner went"; }).SetLink(owner);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::function<void()> destroy;
    int completions = 0;
    Tween tween = c.make(_engine, Tweens(), destroy).OnComplete([&] { ++completions; });
    Frame(0.25f);
    // Guards against an empty success: the tween must be running before its target goes, or the
    // later checks would pass for the wrong reason.
    EXPECT_TRUE(tween.IsActive());
    destroy();
    // Here the target's memory is already released when the next update runs, so the manager has
    // to learn of the death without reading the target itself.
    if (c.freeBeforeUpdate) _engine.FlushDestroyed();
    Frame(0.25f);
    EXPECT_FALSE(tween.IsActive());
    // Runs well past the 1 s length, when a tween that had survived would have completed.
    Run(2.0f, 0.5f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens().ActiveCount(), 0u);
  }
}

TEST_F(TweenTest, KillTweensOfATargetLeavesOthers) {
  Transform& a = NewTransform("a");
  Transform& b = NewTransform("b");
  Tweens().LocalMove(a, {1, 0, 0}, 1.0f);
  Tweens().Scale(a, 2.0f, 1.0f);
  Tweens().LocalMove(b, {1, 0, 0}, 1.0f);
  // The tweens were started on a Transform but are looked up by its owning object, so one query
  // covers the move and the scale alike.
  EXPECT_TRUE(Tweens().IsTweening(a.Owner()));
  // The flag completes the tweens instead of just stopping them, so both end values can be checked
  // without a frame. The result is the number of tweens ended.
  EXPECT_EQ(Tweens().KillTweensOf(a.Owner(), true), 2);
  EXPECT_EQ(a.LocalPosition().x, 1.0f);
  EXPECT_EQ(a.LocalScale(), glm::vec3(2.0f));
  EXPECT_FALSE(Tweens().IsTweening(a.Owner()));
  EXPECT_TRUE(Tweens().IsTweening(b.Owner()));
  EXPECT_EQ(Tweens().ActiveCount(), 1u);
}

// ---- sequences ----

// Builds a sequence and lists the times at which its events fired.
class SequenceTimelineTest : public TweenTest {
 public:
  // A named tween of its own object that reports its start and end.
  Tween Leg(const std::string& name, float duration) {
    // Each leg gets an object of its own, so legs that overlap cannot disturb each other. `name`
    // is captured by copy because the callbacks fire long after the caller's string is gone.
    return Tweens()
        .LocalMove(NewTransform(name.c_str()), {1, 0, 0}, duration)
        .OnStart([this, name] { Mark(name + " start"); })
        .OnComplete([this, name] { Mark(name + " end"); });
  }
  // These helpers are public because the table's lambdas reach them through a
  // `SequenceTimelineTest&` from inside a class derived from it, where protected access would be
  // refused.
  std::function<void()> Callback(const std::string& name) {
    return [this, name] { Mark(name); };
  }
  // Times are those of the frame that saw the event: with steps of 0.125 s, something due at 0.3 s
  // would be listed at 0.375.
  void Mark(const std::string& event) { events.emplace_back(event, now); }

  std::vector<std::pair<std::string, double>> events;
};

TEST_F(SequenceTimelineTest, PlacementOfAppendJoinInsertIntervalsAndCallbacks) {
  struct Case {
    const char* name;
    std::function<void(SequenceTimelineTest&, Sequence&)> build;
    float duration;
    std::vector<std::pair<std::string, double>> expected;  // seen at 0.125 s frames
  };
  const std::vector<Case> cases = {
      {"mixed",
       [](SequenceTimelineTest& f, Sequence& s) {
         // `PrependInterval` comes last but shifts everything placed before it: D, inserted at
         // 0.25, starts at 0.75. C's delay counts towards the length, so the sequence ends at 2.0
         // + 0.25 + 0.5 = 2.75.
         s.Append(f.Leg("A", 1.0f))                            // 0.5 .. 1.5 after the prepend
             .Join(f.Leg("B", 0.5f))                           // with A
             .AppendInterval(0.5f)                             // 1.5 .. 2.0
             .AppendCallback(f.Callback("cb1"))                // 2.0
             .Append(f.Leg("C", 0.5f).SetDelay(0.25f))         // placed at 2.0, plays 2.25 .. 2.75
             .Insert(0.25f, f.Leg("D", 0.5f))                  // 0.75 .. 1.25
             .InsertCallback(0.625f, f.Callback("cb2"))        // 1.125
             .PrependInterval(0.5f);
       },
       2.75f,
       {{"seq start", 0.125},
        {"A start", 0.5},
        {"B start", 0.5},
        {"D start", 0.75},
        {"B end", 1.0},
        {"cb2", 1.125},
        {"D end", 1.25},
        {"A end", 1.5},
        {"cb1", 2.0},
        {"C start", 2.25},
        {"C end", 2.75},
        {"seq end", 2.75}}},
      {"cut steps: waits, jumps and a trailing wait",
       [](SequenceTimelineTest& f, Sequence& s) {
         // The last interval has nothing after it but still counts: 1 + 1 + 0.5 = 2.5, so the
         // sequence ends half a second after its last callback.
         s.AppendInterval(1.0f)
             .AppendCallback(f.Callback("jump 1"))
             .AppendInterval(1.0f)
             .AppendCallback(f.Callback("jump 2"))
             .AppendInterval(0.5f);
       },
       2.5f,
       {{"seq start", 0.125}, {"jump 1", 1.0}, {"jump 2", 2.0}, {"seq end", 2.5}}},
      {"join after an interval starts with the interval",
       [](SequenceTimelineTest& f, Sequence& s) {
         // `Join` takes the start of the last item added, here the second interval at 0.25, and
         // not its end. Prepending P then shifts A by another 0.25, to 0.5.
         s.AppendInterval(0.25f).AppendInterval(0.25f).Join(f.Leg("A", 0.5f)).Prepend(f.Leg("P", 0.25f));
       },
       1.0f,
       {{"seq start", 0.125}, {"P start", 0.125}, {"P end", 0.25}, {"A start", 0.5}, {"A end", 1.0}, {"seq end", 1.0}}},
      {"join after a prepended interval goes with the moved item",
       [](SequenceTimelineTest& f, Sequence& s) {
         // `PrependInterval` does not become the item to join. The last appended one is still A,
         // now moved to 0.5, so B starts there and not at 0.
         s.Append(f.Leg("A", 0.5f)).PrependInterval(0.5f).Join(f.Leg("B", 0.25f));
       },
       1.0f,
       {{"seq start", 0.125}, {"A start", 0.5}, {"B start", 0.5}, {"B end", 0.75}, {"A end", 1.0}, {"seq end", 1.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    now = 0.0;
    // Paused from the start, so the frame below can show that a held sequence fires nothing, not
    // even `OnStart`.
    Sequence s = Tweens().CreateSequence().Pause();
    s.OnStart(Callback("seq start")).OnComplete(Callback("seq end"));
    c.build(*this, s);
    EXPECT_EQ(s.Duration(), c.duration);
    EXPECT_EQ(Tweens().ActiveCount(), 1u);  // the nested tweens belong to the sequence
    Frame(0.125f);
    EXPECT_TRUE(events.empty()) << "a paused sequence does not start";
    // The paused frame moved the clock by 0.125 s, and the expected times count from `Play`.
    now = 0.0;
    s.Play();
    // The extra second would bring out events that fire late or twice.
    Run(c.duration + 1.0f, 0.125f);
    // Names and times are compared exactly, and the order within a frame counts too: C's end must
    // come before the end of the sequence.
    EXPECT_EQ(events, c.expected);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(Tweens().ActiveCount(), 0u);
  }
}

TEST_F(TweenTest, SequenceLegsStartFromWhereTheLastOneEnded) {
  Transform& t = NewTransform("o");
  Sequence s = Tweens().CreateSequence();
  // Both legs are made while x is 0. The second must read its start only when its turn comes, so
  // at 1.5 s x is 15; a start of 0 read now would give 10.
  s.Append(Tweens().LocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear))
      .Append(Tweens().LocalMove(t, {20, 0, 0}, 1.0f).SetEase(Ease::Linear));
  Frame(0.5f);
  EXPECT_EQ(t.LocalPosition().x, 5.0f);
  // This frame crosses from one leg to the next, so the first leg has to be set to its end before
  // the second reads its start.
  Frame(1.0f);
  EXPECT_EQ(t.LocalPosition().x, 15.0f);
  Frame(0.5f);
  EXPECT_EQ(t.LocalPosition().x, 20.0f);
}

TEST_F(TweenTest, OneLongFramePlaysTheWholeSequenceInOrder) {
  Transform& t = NewTransform("o");
  std::vector<std::string> events;
  // Returns a callback that adds `e` to the list. `e` is copied into it, since the parameter is
  // gone when the callback runs.
  auto mark = [&](std::string e) { return [&events, e] { events.push_back(e); }; };
  Sequence s = Tweens().CreateSequence();
  s.OnStart(mark("start"))
      .Append(Tweens().LocalMove(t, {10, 0, 0}, 1.0f).OnComplete(mark("leg 1")))
      .AppendCallback(mark("between"))
      .Append(Tweens().LocalMove(t, {20, 0, 0}, 1.0f).OnStart(mark("leg 2")))
      .OnComplete(mark("complete"));
  // A single frame far longer than the 2 s sequence must still play every item in timeline order,
  // as if many short frames had passed, instead of jumping to the last value.
  Frame(10.0f);
  EXPECT_EQ(t.LocalPosition().x, 20.0f);
  EXPECT_THAT(events, ElementsAre("start", "leg 1", "between", "leg 2", "complete"));
}

TEST_F(TweenTest, EmptySequenceStillStartsAndCompletes) {
  std::vector<std::string> events;
  Sequence s = Tweens().CreateSequence();
  // The callback and the instant move both sit at time 0, so only the order in which they were
  // added can decide which fires first.
  s.OnStart([&] { events.push_back("start"); })
      .AppendCallback([&] { events.push_back("callback"); })
      .Append(Tweens().LocalMove(NewTransform("o"), {1, 0, 0}, 0.0f).OnComplete([&] { events.push_back("move"); }))
      .OnComplete([&] { events.push_back("complete"); });
  EXPECT_EQ(s.Duration(), 0.0f);
  Frame(0.0f);
  EXPECT_THAT(events, ElementsAre("start", "callback", "move", "complete"));
}

TEST_F(TweenTest, SequenceKillLeavesLegsWhereTheyAreOrCompletesThem) {
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "completing" : "plain");
    Transform& t = NewTransform("o");
    std::vector<std::string> events;
    Sequence s = Tweens().CreateSequence();
    s.Append(Tweens().LocalMove(t, {4, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .AppendCallback([&] { events.push_back("callback"); })
        .Append(Tweens().LocalMove(t, {8, 0, 0}, 1.0f))
        .OnComplete([&] { events.push_back("complete"); });
    Frame(0.5f);
    // After 0.5 s the first leg is at 2 and the rest is untouched. A plain kill stops there. A
    // completing kill plays what is left in order, callback included, and ends at 8.
    s.Kill(complete);
    Run(3.0f, 0.5f);
    EXPECT_EQ(t.LocalPosition().x, complete ? 8.0f : 2.0f);
    const std::vector<std::string> expected =
        complete ? std::vector<std::string>{"callback", "complete"} : std::vector<std::string>{};
    EXPECT_EQ(events, expected);
  }
}

TEST_F(TweenTest, SequenceLoops) {
  // Restart: every leg rewinds, even one the new loop has not reached yet,
  // and callbacks at 0 fire each loop.
  Transform& t = NewTransform("restart");
  int atZero = 0;
  Sequence restart = Tweens().CreateSequence();
  restart.InsertCallback(0.0f, [&] { ++atZero; })
      .Append(Tweens().LocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear))
      .Insert(0.5f, Tweens().Scale(t, 3.0f, 0.5f))
      .SetLoops(3, LoopType::Restart);
  Frame(0.5f);
  EXPECT_EQ(t.LocalPosition().x, 5.0f);
  // At 1.25 s the second loop is a quarter done, so x is back at 2.5. The scale leg reached 3 in
  // the first loop and is not due again until 1.5 s, so it has to be rewound when the loop turns
  // over.
  Frame(0.75f);
  EXPECT_EQ(t.LocalPosition().x, 2.5f);
  EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f)) << "back at its start until the loop reaches it";
  // One call for each loop begun so far. The final count of 3 shows that the end of the last loop
  // does not fire it again.
  EXPECT_EQ(atZero, 2);
  Run(2.0f, 0.5f);
  EXPECT_EQ(t.LocalPosition().x, 10.0f);
  EXPECT_EQ(t.LocalScale(), glm::vec3(3.0f));
  EXPECT_EQ(atZero, 3);

  // Yoyo: the sequence plays its legs backwards on the way back.
  Transform& y = NewTransform("yoyo");
  Sequence yoyo = Tweens().CreateSequence();
  yoyo.Append(Tweens().LocalMove(y, {10, 0, 0}, 1.0f).SetEase(Ease::Linear))
      .Append(Tweens().LocalMove(y, {10, 10, 0}, 1.0f).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Yoyo);
  // The sequence is 2 s long, so 2.5 s is 0.5 s into the way back, the same place as 1.5 s going
  // forwards: x is 10 and y half of 10.
  Frame(2.5f);
  ExpectNear(y.LocalPosition(), {10, 5, 0}, 1e-5f);
  // Going back across the border between the legs, the second leg must be put at its start, y = 0,
  // before the first one moves x. At 3.5 s the place is 0.5 s, so x is 5.
  Frame(1.0f);
  ExpectNear(y.LocalPosition(), {5, 0, 0}, 1e-5f);
  Frame(1.0f);
  EXPECT_EQ(y.LocalPosition(), glm::vec3(0, 0, 0));
  EXPECT_FALSE(yoyo.IsActive());

  // Played back into a leg's delay, the leg shows its start again.
  Transform& d = NewTransform("delayed leg");
  Sequence back = Tweens().CreateSequence();
  back.Append(Tweens().LocalMove(d, {10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Yoyo);
  // One loop lasts 0.5 + 1 = 1.5 s, so 1.75 s is 0.25 s into the way back. That is 1.25 s on the
  // timeline, 0.75 s into the move, so x is 7.5.
  Frame(1.75f);
  EXPECT_FLOAT_EQ(d.LocalPosition().x, 7.5f);
  // Now at 2.75 s, or 0.25 s on the timeline, which lies within the delay.
  Frame(1.0f);
  EXPECT_EQ(d.LocalPosition().x, 0.0f);
}

TEST_F(TweenTest, NestedSequencePlaysInsideItsParent) {
  Transform& t = NewTransform("o");
  std::vector<std::string> events;
  // The inner sequence lasts 0.5 + 0.5 = 1 s and starts at 1 s in the outer one, so its callback
  // is due at 1.5 s and its move ends at 2 s.
  Sequence inner = Tweens().CreateSequence();
  inner.AppendInterval(0.5f).AppendCallback([&] { events.push_back("inner"); });
  inner.Append(Tweens().LocalMove(t, {2, 0, 0}, 0.5f));
  Sequence outer = Tweens().CreateSequence();
  outer.AppendCallback([&] { events.push_back("outer"); }).AppendInterval(1.0f).Append(inner);
  EXPECT_EQ(outer.Duration(), 2.0f);
  EXPECT_TRUE(inner.IsNested());
  // Stops on the frame of the inner callback. The move starts at the same moment, so x has not
  // changed yet.
  Run(1.5f, 0.25f);
  EXPECT_THAT(events, ElementsAre("outer", "inner"));
  EXPECT_EQ(t.LocalPosition().x, 0.0f);
  Run(0.5f, 0.25f);
  EXPECT_EQ(t.LocalPosition().x, 2.0f);
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, SequenceRefusesWhatItCannotControl) {
  test::LogCapture log;
  Transform& t = NewTransform("o");
  Tween playing = Tweens().LocalMove(t, {1, 0, 0}, 1.0f);
  Frame(0.25f);
  Sequence s = Tweens().CreateSequence();
  // A tween that has already played on its own is turned down with a log line. It stays
  // independent and adds nothing to the sequence, so the next leg still begins at 0.
  s.Append(playing);  // already playing on its own
  EXPECT_FALSE(playing.IsNested());
  EXPECT_TRUE(log.Contains("only a new tween"));

  Tween leg = Tweens().Scale(t, 2.0f, 1.0f).SetEase(Ease::Linear);
  s.Append(leg);
  leg.Kill();   // nested: the sequence decides
  leg.Pause();
  // Had either call above taken effect, the scale would still be 1. Half of the way from 1 to 2 is
  // 1.5.
  Frame(0.5f);
  EXPECT_TRUE(leg.IsActive());
  EXPECT_FLOAT_EQ(t.LocalScale().x, 1.5f);
  s.AppendInterval(1.0f);  // the sequence has started
  // The refused interval leaves the length at 1; had it been added, this would be 2.
  EXPECT_EQ(s.Duration(), 1.0f);
  EXPECT_TRUE(log.Contains("only be built before it plays"));

  Sequence other = Tweens().CreateSequence();
  // An infinite leg would leave the sequence without an end, so the loop count is cut to one and a
  // log line says so.
  other.Append(Tweens().LocalMove(NewTransform("spinner"), {1, 0, 0}, 0.5f).SetLoops(-1));
  EXPECT_EQ(other.Duration(), 0.5f) << "an endless tween plays one loop in a sequence";
  EXPECT_TRUE(log.Contains("endless loops cannot be nested"));
}

TEST_F(TweenTest, NestedLegWhoseTargetDiesIsSkippedAndTheSequenceGoesOn) {
  GameObject& doomed = _engine.CreateObject("doomed");
  Transform& t = NewTransform("o");
  int legEnds = 0;
  bool completed = false;
  Sequence s = Tweens().CreateSequence();
  s.Append(Tweens().LocalMove(doomed.GetTransform(), {1, 0, 0}, 1.0f).OnComplete([&] { ++legEnds; }))
      .Join(Tweens().LocalMove(t, {1, 0, 0}, 1.0f))
      .OnComplete([&] { completed = true; });
  Frame(0.5f);
  doomed.Destroy();
  // The dead leg is skipped without its `OnComplete`, yet the leg joined to it plays on and the
  // sequence completes at 1 s.
  Run(1.0f, 0.25f);
  EXPECT_EQ(legEnds, 0);
  EXPECT_TRUE(completed);
  EXPECT_EQ(t.LocalPosition().x, 1.0f);
}

// ---- shakes ----

TEST_F(TweenTest, ShakeStaysWithinStrengthAndEndsExactlyAtTheOrigin) {
  struct Case {
    const char* name;
    float duration;
    glm::vec3 strength;
    int vibrato;
    float randomness;
    bool snapping;
    bool fadeOut;
  };
  const Case cases[] = {
      {"defaults", 1.0f, glm::vec3(0.5f), 10, 90.0f, false, true},
      {"flat, fully random, no fade", 0.8f, {1.0f, 2.0f, 0.0f}, 20, 180.0f, false, false},
      {"snapping", 1.0f, glm::vec3(3.0f), 10, 90.0f, true, true},
      {"lock feedback", 0.125f, glm::vec3(0.0025f), 5, 15.0f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Away from zero, so a shake around the world origin would fail. Whole numbers keep snapping
    // within bounds: with a strength of 3, rounding the position cannot push the offset beyond 3.
    const glm::vec3 origin(4, -2, 7);
    Transform& t = NewTransform(c.name, origin);
    Tween shake = Tweens().ShakePosition(t, c.duration, c.strength, c.vibrato, c.randomness, c.snapping, c.fadeOut);
    float moved = 0.0f;
    // Runs until the tween ends by itself, as the frame length does not divide every duration
    // evenly. A shake that never ended would hang here.
    while (shake.IsActive()) {
      Frame(1.0f / 60.0f);
      const glm::vec3 offset = t.LocalPosition() - origin;
      for (int i = 0; i < 3; ++i) {
        // Each axis has its own limit, so the second case, with a strength of 0 on z, also shows
        // that z stays still apart from rounding.
        EXPECT_LE(std::abs(offset[i]), c.strength[i] + 1e-5f) << "axis " << i;
        if (c.snapping) {
          EXPECT_EQ(t.LocalPosition()[i], std::round(t.LocalPosition()[i]));
        }
      }
      // Keeps the largest offset seen, so that a shake that never moves cannot pass the limits and
      // the check of the end.
      moved = std::max(moved, glm::length(offset));
    }
    EXPECT_GT(moved, 0.0f);
    EXPECT_EQ(t.LocalPosition(), origin);
  }
}

TEST_F(TweenTest, ShakeWithoutRandomnessGoesBackAndForthOncePerVibration) {
  // Four vibrations in one second on the x axis alone: three turning points
  // at quarter seconds, opposite each other, and fading by thirds.
  for (const bool fadeOut : {false, true}) {
    SCOPED_TRACE(fadeOut ? "fading" : "steady");
    Transform& t = NewTransform("o");
    // With a duration of 1 s and four vibrations, each frame of 0.25 s lands exactly on a turning
    // point, and the last one lands on the origin.
    Tweens().ShakePosition(t, 1.0f, {2.0f, 0.0f, 0.0f}, 4, 0.0f, false, fadeOut);
    std::vector<float> turns;
    for (int i = 0; i < 3; ++i) {
      Frame(0.25f);
      turns.push_back(t.LocalPosition().x);
      EXPECT_EQ(t.LocalPosition().y, 0.0f);
    }
    // Whether the first swing goes left or right is not fixed here, so the expected values take
    // the sign of the first turn.
    const float sign = turns[0] > 0.0f ? 1.0f : -1.0f;
    // Fading leaves 3/3, 2/3 and 1/3 of the strength at the three turns: 2, 4/3 and 2/3, with
    // alternating signs.
    const std::vector<float> expected = fadeOut ? std::vector<float>{2.0f, -4.0f / 3.0f, 2.0f / 3.0f}
                                                : std::vector<float>{2.0f, -2.0f, 2.0f};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(turns[i], sign * expected[i], 1e-5f) << "turn " << i;
    Frame(0.25f);
    EXPECT_EQ(t.LocalPosition().x, 0.0f);
  }
}

TEST(TweenShakeTest, SameSeedSameShakeOtherSeedOtherShake) {
  test::TempDir dir;
  // Each run gets a new engine, so nothing drawn or played by an earlier run can affect the path.
  // The seed is set before the shake is made, and 30 frames of 1/60 s cover its whole 0.5 s.
  auto trajectory = [&](std::uint32_t seed) {
    Engine engine(SettingsIn(dir.Path()));
    engine.Tweens().SetSeed(seed);
    Transform& t = engine.CreateObject("o").GetTransform();
    engine.Tweens().ShakePosition(t, 0.5f, 1.0f);
    std::vector<glm::vec3> points;
    for (int i = 0; i < 30; ++i) {
      engine.Step(1.0f / 60.0f);
      points.push_back(t.LocalPosition());
    }
    return points;
  };
  EXPECT_EQ(trajectory(TweenManager::kDefaultSeed), trajectory(TweenManager::kDefaultSeed));
  EXPECT_EQ(trajectory(7), trajectory(7));
  // The whole paths are compared, so a single differing point is enough.
  EXPECT_NE(trajectory(7), trajectory(8));
}

// ---- delayed calls ----

TEST_F(TweenTest, DelayedCallCountsRealTimeUnlessAskedOtherwise) {
  struct Case {
    const char* name;
    bool ignoreTimeScale;
    float calledAfter;  // real seconds at a time scale of 0.5
  };
  const Case cases[] = {{"real time", true, 1.0f}, {"game time", false, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At half speed, one second of game time takes two real seconds, which is the only difference
    // between the two rows.
    _engine.SetTimeScale(0.5f);
    now = 0.0;
    // Negative, so a call that never came cannot be taken for one at time 0.
    double calledAt = -1.0;
    int calls = 0;
    Tweens().DelayedCall(
        1.0f,
        [&] {
          calledAt = now;
          ++calls;
        },
        c.ignoreTimeScale);
    Run(3.0f, 0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(calledAt, c.calledAfter);
  }
}

TEST_F(TweenTest, DelayedCallCanBeCancelledOrBroughtForward) {
  // Adding 1 and 10 tells the two calls apart in one number: 10 means only the second ran, and ran
  // once, while 11 would mean both and 20 the second twice.
  int calls = 0;
  Tween cancelled = Tweens().DelayedCall(1.0f, [&] { ++calls; });
  Tween early = Tweens().DelayedCall(1.0f, [&] { calls += 10; });
  Frame(0.5f);
  cancelled.Kill();
  // Completing a delayed call runs it at once, without waiting for a frame.
  early.Complete();
  EXPECT_EQ(calls, 10);
  Run(2.0f, 0.5f);
  EXPECT_EQ(calls, 10);
}

// ---- callbacks changing the tween set during Update ----

TEST_F(TweenTest, CallbacksMayMakeAndKillTweensDuringUpdate) {
  Transform& a = NewTransform("a");
  Transform& later = NewTransform("later");
  Transform& made = NewTransform("made");
  // Both handles are declared ahead of the callback that captures them by reference, since
  // `laterTween` is assigned only after the callback is set.
  Tween madeTween;
  Tween laterTween;
  // Must be made before `laterTween`: the test needs this one to complete earlier in the same
  // update than the tween it kills.
  Tween first = Tweens().LocalMove(a, {1, 0, 0}, 0.5f);
  first.OnComplete([&] {
    first.Kill();       // itself, already completing
    laterTween.Kill();  // one that comes after it in this very update
    madeTween = Tweens().LocalMove(made, {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
  });
  laterTween = Tweens().LocalMove(later, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Frame(0.25f);
  EXPECT_EQ(later.LocalPosition().x, 0.25f);
  Frame(0.25f);  // `first` completes here
  EXPECT_EQ(a.LocalPosition().x, 1.0f);
  EXPECT_EQ(later.LocalPosition().x, 0.25f) << "killed before its turn in the same update";
  EXPECT_TRUE(madeTween.IsActive());
  EXPECT_EQ(made.LocalPosition().x, 0.0f) << "made during an update: first moves on the next";
  // Only the new tween remains; `first` is finished and `laterTween` was killed.
  EXPECT_EQ(Tweens().ActiveCount(), 1u);
  Frame(0.25f);
  EXPECT_EQ(made.LocalPosition().x, 1.0f);
}

// With the engine's clock, a tween made at any point of a frame (say by a
// component's Update, before the tweens' turn) waits for the next frame.
TEST(TweenClockTest, TweenMadeDuringAFrameFirstMovesInTheNextOne) {
  // The manager is given a pointer to the clock, so the clock is declared first and outlives it.
  FrameTime clock;
  TweenManager tweens(&clock);
  float before = 0.0f;
  float during = 0.0f;
  tweens.To<float>([&] { return before; }, [&](const float& v) { before = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  // Imitates the start of an engine frame: the count and the times move on before any tween is
  // updated, so what is made after this call belongs to the running frame.
  const auto frame = [&](float dt) {
    clock.frameCount += 1;
    clock.deltaTime = dt;
    clock.unscaledDeltaTime = dt;
  };
  frame(0.25f);  // a frame begins; its components run first
  tweens.To<float>([&] { return during; }, [&](const float& v) { during = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  tweens.Update(clock);
  EXPECT_EQ(before, 0.25f) << "made between frames: moves in the next one";
  // The update had 0.25 s to hand out, but the tween made during the frame takes none of it. From
  // the next frame on, both advance by the same amount.
  EXPECT_EQ(during, 0.0f);
  frame(0.25f);
  tweens.Update(clock);
  EXPECT_EQ(before, 0.5f);
  EXPECT_EQ(during, 0.25f);
}

TEST_F(TweenTest, TweenMayEndItselfFromItsOwnCallbacks) {
  struct Case {
    const char* name;
    bool completeInsteadOfKill;
    float x;
    int completions;
  };
  const Case cases[] = {{"kill from OnUpdate", false, 1.0f, 0}, {"complete from OnUpdate", true, 4.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = NewTransform(c.name);
    int completions = 0;
    // The handle is kept in a variable because the callback below needs it to end the tween that
    // is running it.
    Tween tween = Tweens().LocalMove(t, {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
    tween.OnComplete([&] { ++completions; }).OnUpdate([&] {
      // Already true on the first frame, where x is 4 * 0.25 = 1. A kill leaves x there without a
      // completion; completing moves it to 4 and fires `OnComplete` once, from inside the update
      // callback.
      if (t.LocalPosition().x >= 1.0f) tween.Kill(c.completeInsteadOfKill);
    });
    Run(2.0f, 0.25f);
    EXPECT_EQ(t.LocalPosition().x, c.x);
    EXPECT_EQ(completions, c.completions);
    EXPECT_FALSE(tween.IsActive());
  }
}

TEST_F(TweenTest, KillAllFromACallbackStopsEverything) {
  Transform& a = NewTransform("a");
  Transform& b = NewTransform("b");
  // Made first so that it is updated first; the check on `b` further down depends on it having
  // moved before `KillAll` runs.
  Tweens().LocalMove(b, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Tweens().LocalMove(a, {1, 0, 0}, 1.0f).SetDelay(0.125f).OnStart([&] { Tweens().KillAll(); });
  Frame(0.25f);
  // The delay ended half-way through this frame, so the tween would have moved now. Its own
  // `OnStart` killed it first, and nothing may be written after that.
  EXPECT_EQ(a.LocalPosition().x, 0.0f);
  EXPECT_EQ(b.LocalPosition().x, 0.25f);  // moved earlier in that update
  Run(1.0f, 0.25f);
  EXPECT_EQ(b.LocalPosition().x, 0.25f);
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, SequenceCallbackMayCompleteItsOwnSequence) {
  Transform& t = NewTransform("o");
  std::vector<std::string> events;
  Sequence s = Tweens().CreateSequence();
  s.AppendInterval(0.5f)
      .AppendCallback([&] {
        events.push_back("halfway");
        // Called while the sequence is in the middle of playing this very callback. The items
        // after it must still run once each and in order, and `halfway` must not fire again.
        s.Complete();
      })
      .Append(Tweens().LocalMove(t, {3, 0, 0}, 1.0f))
      .AppendCallback([&] { events.push_back("late"); })
      .OnComplete([&] { events.push_back("complete"); });
  Frame(0.5f);
  EXPECT_THAT(events, ElementsAre("halfway", "late", "complete"));
  // The move normally takes one second, but the sequence was completed at 0.5 s, so its end value
  // is there in the same frame.
  EXPECT_EQ(t.LocalPosition().x, 3.0f);
}

}  // namespace
}  // namespace kestrova::platform
