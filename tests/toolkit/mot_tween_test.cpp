/*
 * Checks the easing curves of MotTween, and the blending built on them, against formulas written a
 * second time in double precision and against numbers worked by hand. The table from Curves() ties
 * an enum value to its named function, its definition function and its reference formula, and the
 * curve tests walk that table over the shared sample times. The interpolation tests then follow a
 * time through normalising, easing and blending for floats, vectors and rotations. The last group
 * covers MotTweenType, which selects either a named curve or an authored AnimationCurve, together
 * with its JSON form. The order of the table matters, because one test compares row numbers with
 * enum values.
 */
#include "toolkit/mot_tween.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/fields.h"

namespace kestrova {
namespace {

// ---- reference formulas, written out again in double precision --------------

constexpr double kPi = 3.14159265358979323846;

// A decaying sine around 1. At x = 0 the sine argument is -0.075 * 2pi / 0.3 = -pi/2, so the sine
// is -1 and cancels the 1, giving 0. The swing shrinks by 2^-10 by x = 1 but does not vanish
// there.
double Bounce(double x) { return std::pow(2.0, -10.0 * x) * std::sin((x - 0.075) * 2.0 * kPi / 0.3) + 1.0; }
// Negative for x between 0 and 1.6 / 2.6, about 0.615, which is the dip below the start value. At
// x = 0.5 it gives 0.25 * (1.3 - 1.6) = -0.075, and at x = 1 it reaches 1.
double Overhead(double x) { return x * x * (2.6 * x - 1.6); }
// Equal to 1 - cos(x * pi / 2), so it runs from 0 at x = 0 to 1 at x = 1.
double Sine(double x) { return std::sin(x * kPi / 2.0 - kPi / 2.0) + 1.0; }
// The square root needs x within -1 to 1; the sample times and the u values of InOut stay inside
// that range.
double Circle(double x) { return 1.0 - std::sqrt(1.0 - x * x); }

// An in-out curve from the formula of its first half `in` and of its second
// half `out`, each given u: 2t before 0.5, 2(1 - t) from 0.5 on.
std::function<double(double)> InOut(std::function<double(double)> in, std::function<double(double)> out) {
  // Both formulas are captured by copy, so the returned function does not depend on the parameters
  // after this call ends. Since t = 0.5 takes the second branch with u = 1, a curve joins up when
  // in(1) equals out(1). For example, t = 0.75 gives out(0.5).
  return [in, out](double t) { return t < 0.5 ? in(2.0 * t) : out(2.0 * (1.0 - t)); };
}
// Halving the power puts the join at 0.5. With n = 2, t = 0.25 gives u = 0.5 and 0.25 / 2 = 0.125,
// and t = 0.75 gives the mirrored 1 - 0.125 = 0.875.
std::function<double(double)> InOutPower(double n) {
  return InOut([n](double u) { return std::pow(u, n) / 2.0; }, [n](double u) { return 1.0 - std::pow(u, n) / 2.0; });
}

// One row of the curve table. Two function pointers are kept because the same curve is reachable
// under two names, and the tests hold both to the one expected formula.
struct CurveCase {
  MotTweenCurve curve;
  const char* name;
  float (*named)(float);        // MotTween::<member>
  float (*definition)(float);   // MotTweenDefinitions::<formula>
  std::function<double(double)> expected;
};

// The rows must stay in the order of the enum values, since EnumValuesSelectTheirCurve compares a
// row's index with its enum number. A new curve needs its row at the matching position and a new
// count in EveryCurveMatchesItsFormula.
const std::vector<CurveCase>& Curves() {
  using D = MotTweenDefinitions;
  using M = MotTween;
  using C = MotTweenCurve;
  // Built on the first call and kept for the whole run, so references to rows stay valid between
  // calls. The out curves are written as the mirror 1 - in(1 - t), and the exponential rows treat
  // their zero end apart because 2^-10 is small but not 0.
  static const std::vector<CurveCase> cases = {
      {C::LinearTween, "LinearTween", &M::LinearTween, &D::Linear_Tween, [](double t) { return t; }},
      {C::EaseInQuadratic, "EaseInQuadratic", &M::EaseInQuadratic, &D::EaseIn_Quadratic,
       [](double t) { return t * t; }},
      {C::EaseOutQuadratic, "EaseOutQuadratic", &M::EaseOutQuadratic, &D::EaseOut_Quadratic,
       [](double t) { return 1.0 - (1.0 - t) * (1.0 - t); }},
      {C::EaseInOutQuadratic, "EaseInOutQuadratic", &M::EaseInOutQuadratic, &D::EaseInOut_Quadratic, InOutPower(2)},
      {C::EaseInCubic, "EaseInCubic", &M::EaseInCubic, &D::EaseIn_Cubic, [](double t) { return t * t * t; }},
      {C::EaseOutCubic, "EaseOutCubic", &M::EaseOutCubic, &D::EaseOut_Cubic,
       [](double t) { return 1.0 - std::pow(1.0 - t, 3.0); }},
      {C::EaseInOutCubic, "EaseInOutCubic", &M::EaseInOutCubic, &D::EaseInOut_Cubic, InOutPower(3)},
      {C::EaseInQuartic, "EaseInQuartic", &M::EaseInQuartic, &D::EaseIn_Quartic,
       [](double t) { return std::pow(t, 4.0); }},
      {C::EaseOutQuartic, "EaseOutQuartic", &M::EaseOutQuartic, &D::EaseOut_Quartic,
       [](double t) { return 1.0 - std::pow(1.0 - t, 4.0); }},
      {C::EaseInOutQuartic, "EaseInOutQuartic", &M::EaseInOutQuartic, &D::EaseInOut_Quartic, InOutPower(4)},
      {C::EaseInQuintic, "EaseInQuintic", &M::EaseInQuintic, &D::EaseIn_Quintic,
       [](double t) { return std::pow(t, 5.0); }},
      {C::EaseOutQuintic, "EaseOutQuintic", &M::EaseOutQuintic, &D::EaseOut_Quintic,
       [](double t) { return 1.0 - std::pow(1.0 - t, 5.0); }},
      {C::EaseInOutQuintic, "EaseInOutQuintic", &M::EaseInOutQuintic, &D::EaseInOut_Quintic, InOutPower(5)},
      {C::EaseInSinusoidal, "EaseInSinusoidal", &M::EaseInSinusoidal, &D::EaseIn_Sinusoidal, Sine},
      {C::EaseOutSinusoidal, "EaseOutSinusoidal", &M::EaseOutSinusoidal, &D::EaseOut_Sinusoidal,
       [](double t) { return 1.0 - Sine(1.0 - t); }},
      {C::EaseInOutSinusoidal, "EaseInOutSinusoidal", &M::EaseInOutSinusoidal, &D::EaseInOut_Sinusoidal,
       InOut([](double u) { return Sine(u) / 2.0; }, [](double u) { return 1.0 - Sine(u) / 2.0; })},
      {C::EaseInBounce, "EaseInBounce", &M::EaseInBounce, &D::EaseIn_Bounce, Bounce},
      {C::EaseOutBounce, "EaseOutBounce", &M::EaseOutBounce, &D::EaseOut_Bounce,
       [](double t) { return 1.0 - Bounce(1.0 - t); }},
      {C::EaseInOutBounce, "EaseInOutBounce", &M::EaseInOutBounce, &D::EaseInOut_Bounce,
       InOut([](double u) { return Bounce(u) / 2.0; }, [](double u) { return 1.0 - Bounce(u) / 2.0; })},
      {C::EaseInOverhead, "EaseInOverhead", &M::EaseInOverhead, &D::EaseIn_Overhead, Overhead},
      {C::EaseOutOverhead, "EaseOutOverhead", &M::EaseOutOverhead, &D::EaseOut_Overhead,
       [](double t) { return 1.0 - Overhead(1.0 - t); }},
      {C::EaseInOutOverhead, "EaseInOutOverhead", &M::EaseInOutOverhead, &D::EaseInOut_Overhead,
       InOut([](double u) { return Overhead(u) / 2.0; }, [](double u) { return 1.0 - Overhead(u) / 2.0; })},
      {C::EaseInExponential, "EaseInExponential", &M::EaseInExponential, &D::EaseIn_Exponential,
       [](double t) { return t == 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0)); }},
      {C::EaseOutExponential, "EaseOutExponential", &M::EaseOutExponential, &D::EaseOut_Exponential,
       [](double t) { return 1.0 - t == 0.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t); }},
      {C::EaseInOutExponential, "EaseInOutExponential", &M::EaseInOutExponential, &D::EaseInOut_Exponential,
       InOut([](double u) { return u == 0.0 ? 0.0 : std::pow(2.0, 10.0 * (u - 1.0)) / 2.0; },
             [](double u) { return u == 0.0 ? 1.0 : 1.0 - std::pow(2.0, 10.0 * (u - 1.0)) / 2.0; })},
      {C::EaseInElastic, "EaseInElastic", &M::EaseInElastic, &D::EaseIn_Elastic,
       [](double t) {
         // Without this case the formula gives 2^-10 * sin(2.75 * 2pi) = -2^-10, about -0.001,
         // instead of 0.
         if (t == 0.0) return 0.0;
         // The formula also arrives here, since its sine argument is pi/2 at t = 1; returning 1
         // directly avoids rounding.
         if (t == 1.0) return 1.0;
         return std::pow(2.0, 10.0 * (t - 1.0)) * std::sin((t - 1.1) * (-2.0 * kPi) / 0.4);
       }},
      {C::EaseOutElastic, "EaseOutElastic", &M::EaseOutElastic, &D::EaseOut_Elastic,
       [](double t) {
         // The out curve is the in curve read backwards, so s = 0 is the end of the tween and s =
         // 1 its start. The two exact results below are therefore swapped compared with the in
         // curve.
         const double s = 1.0 - t;
         if (s == 0.0) return 1.0;
         if (s == 1.0) return 0.0;
         return 1.0 - std::pow(2.0, 10.0 * (s - 1.0)) * std::sin((s - 1.1) * (-2.0 * kPi) / 0.4);
       }},
      {C::EaseInOutElastic, "EaseInOutElastic", &M::EaseInOutElastic, &D::EaseInOut_Elastic,
       InOut(
           [](double u) {
             // u = 0 is t = 0, the very start, where the formula alone would be slightly off zero.
             if (u == 0.0) return 0.0;
             // The middle of the curve: at u = 1 the sine is sin(-pi/2) = -1, so the formula gives
             // -0.5 * -1 = 0.5. The second half has the same value at u = 1, so the halves meet.
             if (u == 1.0) return 0.5;
             return -0.5 * std::pow(2.0, 10.0 * (u - 1.0)) * std::sin((u - 1.1) * 2.0 * kPi / 0.4);
           },
           [](double u) {
             // In the second half u runs from 1 down to 0, so u = 0 is t = 1, the end of the
             // tween.
             if (u == 0.0) return 1.0;
             if (u == 1.0) return 0.5;
             return 1.0 + 0.5 * std::pow(2.0, 10.0 * (u - 1.0)) * std::sin((u - 1.1) * 2.0 * kPi / 0.4);
           })},
      {C::EaseInCircular, "EaseInCircular", &M::EaseInCircular, &D::EaseIn_Circular, Circle},
      {C::EaseOutCircular, "EaseOutCircular", &M::EaseOutCircular, &D::EaseOut_Circular,
       [](double t) { return std::sqrt(1.0 - (1.0 - t) * (1.0 - t)); }},
      {C::EaseInOutCircular, "EaseInOutCircular", &M::EaseInOutCircular, &D::EaseInOut_Circular,
       InOut([](double u) { return Circle(u) / 2.0; }, [](double u) { return 1.0 - Circle(u) / 2.0; })},
      {C::AntiLinearTween, "AntiLinearTween", &M::AntiLinearTween, &D::LinearAnti_Tween,
       [](double t) { return 1.0 - t; }},
      {C::AlmostIdentity, "AlmostIdentity", &M::AlmostIdentity, &D::AlmostIdentity,
       [](double t) { return t * t * (2.0 - t); }},
  };
  return cases;
}

// Sample times: the quarters and a few odd values on both halves.
const float kTimes[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.1f, 0.37f, 0.49f, 0.63f, 0.9f};

// Float arithmetic against double formulas: the largest gap comes from the
// sines of arguments near 20 rad in the bounce family.
constexpr float kTolerance = 2e-5f;

// Searching backwards from position 0 can match at position 0 alone, so the rest of the text is
// not scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(MotTweenCurves, EveryCurveMatchesItsFormula) {
  // A row lost from the table would otherwise just go untested. The count also fits
  // ValuesOutsideTheEnumerationAreLinear, which takes 33 as the first number past the last curve.
  ASSERT_EQ(Curves().size(), 33u);
  for (std::size_t i = 0; i < Curves().size(); ++i) {
    const CurveCase& c = Curves()[i];
    SCOPED_TRACE(c.name);
    for (float t : kTimes) {
      SCOPED_TRACE("t = " + std::to_string(t));
      // The float sample is widened before the formula runs, so both sides see exactly the same
      // time, for instance the float nearest to 0.1 and not 0.1 itself. Just the result is rounded
      // back to float.
      const float expected = static_cast<float>(c.expected(static_cast<double>(t)));
      EXPECT_NEAR(c.definition(t), expected, kTolerance);
      EXPECT_NEAR(c.named(t), expected, kTolerance);
    }
  }
}

// Compares with exact equality, unlike the formula test, because the different routes are expected
// to end in the same float computation.
TEST(MotTweenCurves, EnumValuesSelectTheirCurve) {
  for (std::size_t i = 0; i < Curves().size(); ++i) {
    const CurveCase& c = Curves()[i];
    SCOPED_TRACE(c.name);
    const auto method = MotTween::GetTweenMethod(c.curve);
    // Stops here if no method came back, because the loop below calls it.
    ASSERT_TRUE(method);
    for (float t : kTimes) {
      SCOPED_TRACE("t = " + std::to_string(t));
      EXPECT_EQ(method(t), c.definition(t));
      EXPECT_EQ(MotTween::Evaluate(c.curve, t), c.definition(t));
      // With both ranges running from 0 to 1, normalising the time and scaling the result leave
      // the numbers as they are, so the result can be compared exactly.
      EXPECT_EQ(MotTween::Tween(t, 0.0f, 1.0f, 0.0f, 1.0f, c.curve), c.definition(t));
    }
  }
  // The table above is in declaration order, so the numbering is checked too.
  for (std::size_t i = 0; i < Curves().size(); ++i) {
    // The numbers matter beyond this table: ReadsAndWritesItsFields reads a curve from JSON as a
    // plain integer, where 3 must mean EaseInOutQuadratic. Inserting a curve in the middle would
    // shift the numbers after it.
    EXPECT_EQ(static_cast<std::int32_t>(Curves()[i].curve), static_cast<std::int32_t>(i)) << Curves()[i].name;
  }
}

// Fixed numbers that do not go through the table's formulas. EaseInOutQuadratic at 0.25 is 0.5^2 /
// 2 = 0.125, EaseInOverhead at 0.5 is 0.25 * -0.3 = -0.075, and AlmostIdentity at 0.5 is 0.25 *
// 1.5 = 0.375.
TEST(MotTweenCurves, NamedValues) {
  EXPECT_FLOAT_EQ(MotTween::EaseInOutQuadratic(0.25f), 0.125f);
  EXPECT_NEAR(MotTween::EaseInOverhead(0.5f), -0.075f, 1e-6f);
  EXPECT_FLOAT_EQ(MotTween::AlmostIdentity(0.5f), 0.375f);
  EXPECT_NEAR(MotTween::EaseInBounce(0.0f), 0.0f, 1e-6f);

  // The decaying sine has not quite settled at the end.
  const float bounceEnd = MotTween::EaseInBounce(1.0f);
  EXPECT_NE(bounceEnd, 1.0f);
  // 0.925 is 1 - 0.075. Divided by 0.3 it makes 3.083 turns, which is 30 degrees past a full turn,
  // so the sine is 0.5 and the end value is about 1.00049.
  EXPECT_NEAR(bounceEnd, 1.0 + std::pow(2.0, -10.0) * std::sin(0.925 * 2.0 * kPi / 0.3), 1e-6);
}

TEST(MotTweenCurves, EaseInCurvesStartAtZeroAndAllButAntiLinearEndAtOne) {
  for (const CurveCase& c : Curves()) {
    SCOPED_TRACE(c.name);
    // The prefix also matches the EaseInOut names, so those curves are checked at 0 as well. The
    // EaseOut curves and the ones without an Ease prefix are not.
    if (StartsWith(c.name, "EaseIn")) {
      EXPECT_NEAR(c.definition(0.0f), 0.0f, 1e-6f);
    }
    // This curve runs from 1 down to 0, so both of its ends are checked here in place of the
    // common end value.
    if (c.curve == MotTweenCurve::AntiLinearTween) {
      EXPECT_EQ(c.definition(1.0f), 0.0f);
      EXPECT_EQ(c.definition(0.0f), 1.0f);
    } else {
      EXPECT_NEAR(c.definition(1.0f), 1.0f, 1e-3f);  // EaseInBounce is 2^-10 off by design
    }
  }
}

TEST(MotTweenCurves, ValuesOutsideTheEnumerationAreLinear) {
  // One value below the range, the first one above it and one far above it.
  for (std::int32_t raw : {-1, 33, 1000}) {
    SCOPED_TRACE(raw);
    const auto curve = static_cast<MotTweenCurve>(raw);
    EXPECT_EQ(MotTween::GetTweenMethod(curve)(0.3f), 0.3f);
    EXPECT_EQ(MotTween::Evaluate(curve, 0.7f), 0.7f);
    // The time is 1/4, so linear progress gives 10 + 20 * 0.25 = 15. The next line sends the same
    // unknown curve through a MotTweenType and expects the same fallback.
    EXPECT_FLOAT_EQ(MotTween::Tween(1.0f, 0.0f, 4.0f, 10.0f, 30.0f, curve), 15.0f);
    EXPECT_FLOAT_EQ(MotTween::Tween(1.0f, 0.0f, 4.0f, 10.0f, 30.0f, MotTweenType(curve)), 15.0f);
  }
}

// ---- interpolation --------------------------------------------------------

TEST(MotTweenInterpolation, FloatUsesNormalisedTimeAndDoesNotClamp) {
  // t = (3 - 2) / (6 - 2) = 0.25; EaseInQuadratic gives 0.0625.
  EXPECT_FLOAT_EQ(MotTween::Tween(3.0f, 2.0f, 6.0f, 10.0f, 30.0f, MotTweenCurve::EaseInQuadratic), 11.25f);
  // Falling values work the same way.
  EXPECT_FLOAT_EQ(MotTween::Tween(3.0f, 2.0f, 6.0f, 30.0f, 10.0f, MotTweenCurve::LinearTween), 25.0f);
  // Past the end time the line goes on: callers keep the time in range.
  EXPECT_FLOAT_EQ(MotTween::Tween(8.0f, 2.0f, 6.0f, 10.0f, 30.0f, MotTweenCurve::LinearTween), 40.0f);
  // An overshooting curve goes below the start value.
  EXPECT_NEAR(MotTween::Tween(0.5f, 0.0f, 1.0f, 0.0f, 100.0f, MotTweenCurve::EaseInOverhead), -7.5f, 1e-4f);
}

// The x and y components move in opposite directions, and z has equal ends, so a component that
// took another's range would show. With p = 0.125, x is 0 + 8 * 0.125 = 1, y is 10 - 16 * 0.125 =
// 8, and z stays 2.
TEST(MotTweenInterpolation, VectorsUseTheSameProgressForEveryComponent) {
  // t = 0.25 on EaseInOutQuadratic: p = 0.125.
  const glm::vec2 v2 = MotTween::Tween(1.0f, 0.0f, 4.0f, glm::vec2(0.0f, 10.0f), glm::vec2(8.0f, -6.0f),
                                       MotTweenCurve::EaseInOutQuadratic);
  EXPECT_FLOAT_EQ(v2.x, 1.0f);
  EXPECT_FLOAT_EQ(v2.y, 8.0f);

  const glm::vec3 v3 = MotTween::Tween(1.0f, 0.0f, 4.0f, glm::vec3(0.0f, 10.0f, 2.0f), glm::vec3(8.0f, -6.0f, 2.0f),
                                       MotTweenCurve::EaseInOutQuadratic);
  EXPECT_FLOAT_EQ(v3.x, 1.0f);
  EXPECT_FLOAT_EQ(v3.y, 8.0f);
  EXPECT_FLOAT_EQ(v3.z, 2.0f);
}

// Expects unit quaternions, whose dot product is the cosine of half the angle between the two
// rotations. The tolerance of 1e-5 therefore lets through a difference of about half a degree.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
  // q and -q are the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

// The first check can tell spherical blending from blending the components and normalising, which
// would give about 10.5 degrees at p = 0.125 instead of 11.25. At p = 0.5 the two methods agree,
// so the second check alone would not show the difference.
TEST(MotTweenInterpolation, RotationsAreSphericalByProgress) {
  const glm::vec3 up(0.0f, 0.0f, 1.0f);
  const glm::quat start = glm::angleAxis(0.0f, up);
  const glm::quat end = glm::angleAxis(glm::radians(90.0f), up);

  // p = 0.125 of 90 degrees.
  ExpectSameRotation(MotTween::Tween(1.0f, 0.0f, 4.0f, start, end, MotTweenCurve::EaseInOutQuadratic),
                     glm::angleAxis(glm::radians(11.25f), up));
  // A straight authored curve: p = t = 0.5.
  ExpectSameRotation(MotTween::Tween(2.0f, 0.0f, 4.0f, start, end, platform::AnimationCurve::Linear(0, 0, 1, 1)),
                     glm::angleAxis(glm::radians(45.0f), up));
  // Linear progress at 3/4 of the time gives 0.75 * 90 = 67.5 degrees.
  ExpectSameRotation(MotTween::Tween(3.0f, 0.0f, 4.0f, start, end, MotTweenType(MotTweenCurve::LinearTween)),
                     glm::angleAxis(glm::radians(67.5f), up));
}

// ---- the curve selector -----------------------------------------------------

TEST(MotTweenTypeTest, DefaultsAndConstructors) {
  // A default selector uses a named curve, and its unused authored curve is already a straight
  // line that can be evaluated.
  const MotTweenType fresh;
  EXPECT_EQ(fresh.MotTweenDefinitionType, MotTweenDefinitionTypes::MotTween);
  EXPECT_EQ(fresh.MotTweenCurve, MotTweenCurve::EaseInCubic);
  EXPECT_FLOAT_EQ(fresh.Curve.Evaluate(0.3f), 0.3f);

  const MotTweenType named(MotTweenCurve::EaseOutQuadratic);
  EXPECT_EQ(named.MotTweenDefinitionType, MotTweenDefinitionTypes::MotTween);
  EXPECT_EQ(named.MotTweenCurve, MotTweenCurve::EaseOutQuadratic);
  ASSERT_EQ(named.Curve.keys.size(), 2u);
  EXPECT_FLOAT_EQ(named.Curve.Evaluate(0.6f), 0.6f);

  // A falling line from 1 to 0, which differs from the default rising line. At 0.25 it gives 0.75,
  // so the check proves that the given curve was kept.
  const MotTweenType authored(platform::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f));
  EXPECT_EQ(authored.MotTweenDefinitionType, MotTweenDefinitionTypes::AnimationCurve);
  // The constructor for an authored curve leaves the named curve at its default.
  EXPECT_EQ(authored.MotTweenCurve, MotTweenCurve::EaseInCubic);
  EXPECT_FLOAT_EQ(authored.Curve.Evaluate(0.25f), 0.75f);
}

// At s = 0.25 the segment gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, hence 15.625 out of 100.
// EaseInCubic at the same time gives 0.25^3 = 0.015625, or 1.5625, so the two selections cannot be
// confused.
TEST(MotTweenTypeTest, AuthoredCurveIsFollowed) {
  // Flat tangents at both ends: the Hermite segment is 3s^2 - 2s^3.
  const platform::AnimationCurve smooth({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  const auto type = std::make_shared<MotTweenType>(smooth);

  // The selector is passed by reference, then as a shared pointer, then replaced by the bare
  // curve; the three overloads must agree.
  EXPECT_FLOAT_EQ(MotTween::Tween(1.0f, 0.0f, 4.0f, 0.0f, 100.0f, *type), 15.625f);
  EXPECT_FLOAT_EQ(MotTween::Tween(1.0f, 0.0f, 4.0f, 0.0f, 100.0f, type), 15.625f);
  EXPECT_FLOAT_EQ(MotTween::Tween(1.0f, 0.0f, 4.0f, 0.0f, 100.0f, smooth), 15.625f);
  const glm::vec3 v = MotTween::Tween(1.0f, 0.0f, 4.0f, glm::vec3(0.0f), glm::vec3(100.0f, 0.0f, -100.0f), type);
  EXPECT_FLOAT_EQ(v.x, 15.625f);
  EXPECT_FLOAT_EQ(v.z, -15.625f);
  // The named curve it also carries (EaseInCubic) is not used.
  EXPECT_NE(MotTween::Tween(1.0f, 0.0f, 4.0f, 0.0f, 100.0f, *type),
            MotTween::Tween(1.0f, 0.0f, 4.0f, 0.0f, 100.0f, MotTweenCurve::EaseInCubic));
}

TEST(MotTweenTypeTest, LinearTweenIsLinear) {
  const auto type = std::make_shared<MotTweenType>(MotTweenCurve::LinearTween);
  for (float current : {0.0f, 1.0f, 2.5f, 4.0f}) {
    SCOPED_TRACE(current);
    // The range of 40 is spread over 4 time units, so a time of 2.5 gives 20 + 25 = 45. Both ends
    // of the time range are among the samples.
    EXPECT_FLOAT_EQ(MotTween::Tween(current, 0.0f, 4.0f, 20.0f, 60.0f, type), 20.0f + 10.0f * current);
    const glm::vec2 v = MotTween::Tween(current, 0.0f, 4.0f, glm::vec2(0.0f), glm::vec2(4.0f, 8.0f), type);
    EXPECT_FLOAT_EQ(v.x, current);
    EXPECT_FLOAT_EQ(v.y, 2.0f * current);
  }
}

// The fallback is zero, or the identity rotation, and not the start value. The ends 5 and 9 are
// both away from zero, so a zero cannot come from a blend between them.
TEST(MotTweenTypeTest, UnknownDefinitionTypeOrMissingSelectorGivesZero) {
  MotTweenType broken(MotTweenCurve::LinearTween);
  // 7 matches neither kind of selector that the other tests use. The curve itself is valid, so the
  // result depends on the kind alone.
  broken.MotTweenDefinitionType = static_cast<MotTweenDefinitionTypes>(7);
  const std::shared_ptr<MotTweenType> missing;
  const glm::quat a = glm::angleAxis(0.3f, glm::vec3(1.0f, 0.0f, 0.0f));
  const glm::quat b = glm::angleAxis(1.2f, glm::vec3(0.0f, 1.0f, 0.0f));
  // This constructor takes w first, so (1, 0, 0, 0) is no rotation at all.
  const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);

  EXPECT_EQ(MotTween::Tween(1.0f, 0.0f, 2.0f, 5.0f, 9.0f, broken), 0.0f);
  EXPECT_EQ(MotTween::Tween(1.0f, 0.0f, 2.0f, 5.0f, 9.0f, missing), 0.0f);
  EXPECT_EQ(MotTween::Tween(1.0f, 0.0f, 2.0f, glm::vec2(5.0f), glm::vec2(9.0f), broken), glm::vec2(0.0f));
  EXPECT_EQ(MotTween::Tween(1.0f, 0.0f, 2.0f, glm::vec3(5.0f), glm::vec3(9.0f), broken), glm::vec3(0.0f));
  EXPECT_EQ(MotTween::Tween(1.0f, 0.0f, 2.0f, glm::vec3(5.0f), glm::vec3(9.0f), missing), glm::vec3(0.0f));
  EXPECT_EQ(MotTween::Tween(1.0f, 0.0f, 2.0f, a, b, broken), identity);
  EXPECT_EQ(MotTween::Tween(1.0f, 0.0f, 2.0f, a, b, missing), identity);
}

TEST(MotTweenTypeTest, ReadsAndWritesItsFields) {
  const platform::Json json = platform::Json::parse(R"({
    "MotTweenDefinitionType": 1,
    "MotTweenCurve": 3,
    "Curve": {"keys": [{"time": 0, "value": 2, "inTangent": 0, "outTangent": 0},
                       {"time": 1, "value": 4, "inTangent": 0, "outTangent": 0}]}
  })");
  MotTweenType type;
  ASSERT_TRUE(platform::FromJson(json, type));
  EXPECT_EQ(type.MotTweenDefinitionType, MotTweenDefinitionTypes::AnimationCurve);
  EXPECT_EQ(type.MotTweenCurve, MotTweenCurve::EaseInOutQuadratic);
  // The authored values run from 2 to 4 and the smooth segment passes its middle at half time, so
  // the progress is 3. It scales the range 0 to 1 directly, which shows that progress is not
  // limited to 1.
  EXPECT_FLOAT_EQ(MotTween::Tween(0.5f, 0.0f, 1.0f, 0.0f, 1.0f, type), 3.0f);

  // Writing must give back exactly the fields that were read, so a field added to the type would
  // need to be added to the JSON above.
  EXPECT_EQ(platform::ToJson(type), json);

  // Missing fields keep the defaults.
  MotTweenType partial;
  ASSERT_TRUE(platform::FromJson(platform::Json::parse(R"({"MotTweenCurve": 0})"), partial));
  EXPECT_EQ(partial.MotTweenDefinitionType, MotTweenDefinitionTypes::MotTween);
  EXPECT_EQ(partial.MotTweenCurve, MotTweenCurve::LinearTween);
  // The default straight line has two keys and survives a record that does not mention the curve.
  EXPECT_EQ(partial.Curve.keys.size(), 2u);
}

}  // namespace
}  // namespace kestrova
