/*
 * Computes eased values between a start and an end, for floats, vectors and rotations. A Tween
 * call first turns its three times into a fraction t, then gets progress p from a named formula or
 * an authored curve, and finally blends start and end by p. Named curves go through one switch
 * that yields a plain function pointer, which leads to a MotTween operation and from there to the
 * formula in MotTweenDefinitions. Neither t nor p is clamped on the way, so times outside the span
 * and overshooting curves carry through to the result. No state is kept between calls.
 */
#include "toolkit/mot_tween.h"

#include <cmath>

namespace kestrova {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kTwoPi = 2.0f * kPi;
// Result of a rotation tween that has no usable curve; the counterpart of 0 and the zero vector in
// the other overloads.
const glm::quat kIdentityRotation(1.0f, 0.0f, 0.0f, 0.0f);  // w, x, y, z

// The two halves of an in-out curve: u = 2t before the middle, 2(1 - t) after.
constexpr bool IsFirstHalf(float t) { return t < 0.5f; }
constexpr float FirstHalfU(float t) { return 2.0f * t; }
// Runs backwards, from 1 at the middle to 0 at the end, so a half built on it is the first half
// turned by 180 degrees. t = 0.5 itself belongs here and gives u = 1; t = 0.75 gives u = 0.5.
constexpr float SecondHalfU(float t) { return 2.0f * (1.0f - t); }

// Decaying sine shared by the bounce family.
float BounceIn(float x) { return std::pow(2.0f, -10.0f * x) * std::sin((x - 0.075f) * kTwoPi / 0.3f) + 1.0f; }

// Back easing with overshoot constant 1.6, shared by the overhead family.
float OverheadIn(float x) { return x * x * ((1.6f + 1.0f) * x - 1.6f); }

// Equals 1 - cos(x * pi / 2): shifting the sine back by a quarter turn starts it at its lowest
// point, where it is flat, and the + 1 lifts that point to 0. At x = 0.5 the result is about
// 0.293.
float SinusoidalIn(float x) { return std::sin(x * kPi / 2.0f - kHalfPi) + 1.0f; }

// A quarter of the unit circle: x = 0.6 gives 1 - 0.8 = 0.2. Needs x within -1 to 1; beyond that
// the root has a negative argument and the result is NaN.
float CircularIn(float x) { return 1.0f - std::sqrt(1.0f - x * x); }

}  // namespace

// ---- definitions ------------------------------------------------------------

float MotTweenDefinitions::Linear_Tween(float t) { return t; }
// Runs from 1 down to 0, so a tween with this curve begins at its end value and finishes at its
// start value.
float MotTweenDefinitions::LinearAnti_Tween(float t) { return 1.0f - t; }
// Starts flat and reaches 1 with slope 1, so it meets the straight line smoothly at the end.
// Halfway it still lags: 0.25 * 1.5 = 0.375.
float MotTweenDefinitions::AlmostIdentity(float t) { return t * t * (2.0f - t); }

float MotTweenDefinitions::EaseIn_Quadratic(float t) { return t * t; }
// Each Out curve is its In curve mirrored in both time and value, 1 - In(1 - t). At t = 0.5 this
// gives 0.75 where the In curve gives 0.25.
float MotTweenDefinitions::EaseOut_Quadratic(float t) {
  const float s = 1.0f - t;
  return 1.0f - s * s;
}
// Each half is the In curve at half height, and the second is subtracted from 1. t = 0.25 gives u
// = 0.5 and 0.125; t = 0.75 gives the same u and 0.875. At t = 0.5 the second half yields 1 - 1 /
// 2 = 0.5, where the first half was heading, so the halves join.
float MotTweenDefinitions::EaseInOut_Quadratic(float t) {
  if (IsFirstHalf(t)) {
    const float u = FirstHalfU(t);
    return u * u / 2.0f;
  }
  const float u = SecondHalfU(t);
  return 1.0f - u * u / 2.0f;
}

float MotTweenDefinitions::EaseIn_Cubic(float t) { return t * t * t; }
float MotTweenDefinitions::EaseOut_Cubic(float t) {
  const float s = 1.0f - t;
  return 1.0f - s * s * s;
}
// The same split with a steeper power: t = 0.25 gives 0.125 / 2 = 0.0625 and t = 0.75 gives
// 0.9375.
float MotTweenDefinitions::EaseInOut_Cubic(float t) {
  if (IsFirstHalf(t)) {
    const float u = FirstHalfU(t);
    return u * u * u / 2.0f;
  }
  const float u = SecondHalfU(t);
  return 1.0f - u * u * u / 2.0f;
}

// A negative t is valid for pow here because the exponent is a whole number; the even power then
// gives a positive result, so progress rises again before the start.
float MotTweenDefinitions::EaseIn_Quartic(float t) { return std::pow(t, 4.0f); }
float MotTweenDefinitions::EaseOut_Quartic(float t) { return 1.0f - std::pow(1.0f - t, 4.0f); }
float MotTweenDefinitions::EaseInOut_Quartic(float t) {
  if (IsFirstHalf(t)) return std::pow(FirstHalfU(t), 4.0f) / 2.0f;
  return 1.0f - std::pow(SecondHalfU(t), 4.0f) / 2.0f;
}

// The odd power keeps the sign of t, so times before the start give negative progress, unlike the
// quartic.
float MotTweenDefinitions::EaseIn_Quintic(float t) { return std::pow(t, 5.0f); }
float MotTweenDefinitions::EaseOut_Quintic(float t) { return 1.0f - std::pow(1.0f - t, 5.0f); }
float MotTweenDefinitions::EaseInOut_Quintic(float t) {
  if (IsFirstHalf(t)) return std::pow(FirstHalfU(t), 5.0f) / 2.0f;
  return 1.0f - std::pow(SecondHalfU(t), 5.0f) / 2.0f;
}

// Starts at 0, since the sine is -1 there, and first reaches 1 as early as t = 0.075, then swings
// around 1 with shrinking strokes. The peak near t = 0.15 is about 1.35. At t = 1 the envelope is
// 2^-10 and the sine 0.5, so the curve ends about 0.0005 above 1.
float MotTweenDefinitions::EaseIn_Bounce(float t) { return BounceIn(t); }
// Mirrored, so the swings come last: the value stays near 0, swings ever wider around it and
// climbs to 1 in the final 0.075 of the time.
float MotTweenDefinitions::EaseOut_Bounce(float t) { return 1.0f - BounceIn(1.0f - t); }
float MotTweenDefinitions::EaseInOut_Bounce(float t) {
  if (IsFirstHalf(t)) return BounceIn(FirstHalfU(t)) / 2.0f;
  return 1.0f - BounceIn(SecondHalfU(t)) / 2.0f;
}

float MotTweenDefinitions::EaseIn_Sinusoidal(float t) { return SinusoidalIn(t); }
float MotTweenDefinitions::EaseOut_Sinusoidal(float t) { return 1.0f - SinusoidalIn(1.0f - t); }
float MotTweenDefinitions::EaseInOut_Sinusoidal(float t) {
  if (IsFirstHalf(t)) return SinusoidalIn(FirstHalfU(t)) / 2.0f;
  return 1.0f - SinusoidalIn(SecondHalfU(t)) / 2.0f;
}

float MotTweenDefinitions::EaseIn_Overhead(float t) { return OverheadIn(t); }
// The mirrored dip becomes an overshoot: t = 0.5 gives 1.075, after which the value falls back to
// 1.
float MotTweenDefinitions::EaseOut_Overhead(float t) { return 1.0f - OverheadIn(1.0f - t); }
float MotTweenDefinitions::EaseInOut_Overhead(float t) {
  if (IsFirstHalf(t)) return OverheadIn(FirstHalfU(t)) / 2.0f;
  return 1.0f - OverheadIn(SecondHalfU(t)) / 2.0f;
}

float MotTweenDefinitions::EaseIn_Exponential(float t) {
  // The power never reaches 0 and would still be 2^-10, about 0.001, at t = 0; this makes the
  // curve begin exactly at its start value.
  if (t == 0.0f) return 0.0f;
  return std::pow(2.0f, 10.0f * (t - 1.0f));
}
float MotTweenDefinitions::EaseOut_Exponential(float t) {
  // Likewise for the end, where the formula would stop at about 0.999.
  if (1.0f - t == 0.0f) return 1.0f;
  return 1.0f - std::pow(2.0f, -10.0f * t);
}
float MotTweenDefinitions::EaseInOut_Exponential(float t) {
  if (IsFirstHalf(t)) {
    const float u = FirstHalfU(t);
    // u is 0 at t = 0 in this half and at t = 1 in the other, so both outer ends are made exact.
    // In between, t = 0.25 gives 2^-5 / 2 = 0.015625.
    if (u == 0.0f) return 0.0f;
    return std::pow(2.0f, 10.0f * (u - 1.0f)) / 2.0f;
  }
  const float u = SecondHalfU(t);
  if (u == 0.0f) return 1.0f;
  return 1.0f - std::pow(2.0f, 10.0f * (u - 1.0f)) / 2.0f;
}

float MotTweenDefinitions::EaseIn_Elastic(float t) {
  // The formula gives about -0.001 at t = 0, and at t = 1 it equals 1 only up to rounding, so both
  // ends are returned directly.
  if (t == 0.0f) return 0.0f;
  if (t == 1.0f) return 1.0f;
  // A sine with period 0.4 inside an envelope that doubles with every 0.1 of time. At t = 0.8 the
  // envelope is 0.25 and the sine -1, giving -0.25, the deepest swing before the rise to 1.
  return std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.1f) * (-kTwoPi) / 0.4f);
}
float MotTweenDefinitions::EaseOut_Elastic(float t) {
  // With s in place of t this is the In curve mirrored, so the two end checks swap their results:
  // s = 0 is the end of the tween and s = 1 its beginning.
  const float s = 1.0f - t;
  if (s == 0.0f) return 1.0f;
  if (s == 1.0f) return 0.0f;
  return 1.0f - std::pow(2.0f, 10.0f * (s - 1.0f)) * std::sin((s - 1.1f) * (-kTwoPi) / 0.4f);
}
float MotTweenDefinitions::EaseInOut_Elastic(float t) {
  if (IsFirstHalf(t)) {
    const float u = FirstHalfU(t);
    if (u == 0.0f) return 0.0f;
    if (u == 1.0f) return 0.5f;
    // The minus sign stands outside here, whereas the In curve has it inside the sine; as sine is
    // odd, this is exactly half the In curve. t = 0.4 gives u = 0.8 and -0.125.
    return -0.5f * std::pow(2.0f, 10.0f * (u - 1.0f)) * std::sin((u - 1.1f) * kTwoPi / 0.4f);
  }
  const float u = SecondHalfU(t);
  if (u == 0.0f) return 1.0f;
  // t = 0.5 lands here with u = 1, and the fixed value keeps the middle exact instead of leaving
  // it to the rounding of the sine.
  if (u == 1.0f) return 0.5f;
  return 1.0f + 0.5f * std::pow(2.0f, 10.0f * (u - 1.0f)) * std::sin((u - 1.1f) * kTwoPi / 0.4f);
}

float MotTweenDefinitions::EaseIn_Circular(float t) { return CircularIn(t); }
// The mirrored form with its two ones cancelled, leaving just the root. t = 0.4 gives s = 0.6 and
// 0.8; the result is a number only for t from 0 to 2.
float MotTweenDefinitions::EaseOut_Circular(float t) {
  const float s = 1.0f - t;
  return std::sqrt(1.0f - s * s);
}
// Halving the time widens the usable range: u stays within -1 to 1 for t from -0.5 to 1.5.
float MotTweenDefinitions::EaseInOut_Circular(float t) {
  if (IsFirstHalf(t)) return CircularIn(FirstHalfU(t)) / 2.0f;
  return 1.0f - CircularIn(SecondHalfU(t)) / 2.0f;
}

// ---- named operations ---------------------------------------------------------

float MotTween::LinearTween(float currentTime) { return MotTweenDefinitions::Linear_Tween(currentTime); }
float MotTween::EaseInQuadratic(float currentTime) { return MotTweenDefinitions::EaseIn_Quadratic(currentTime); }
float MotTween::EaseOutQuadratic(float currentTime) { return MotTweenDefinitions::EaseOut_Quadratic(currentTime); }
float MotTween::EaseInOutQuadratic(float currentTime) {
  return MotTweenDefinitions::EaseInOut_Quadratic(currentTime);
}
float MotTween::EaseInCubic(float currentTime) { return MotTweenDefinitions::EaseIn_Cubic(currentTime); }
float MotTween::EaseOutCubic(float currentTime) { return MotTweenDefinitions::EaseOut_Cubic(currentTime); }
float MotTween::EaseInOutCubic(float currentTime) { return MotTweenDefinitions::EaseInOut_Cubic(currentTime); }
float MotTween::EaseInQuartic(float currentTime) { return MotTweenDefinitions::EaseIn_Quartic(currentTime); }
float MotTween::EaseOutQuartic(float currentTime) { return MotTweenDefinitions::EaseOut_Quartic(currentTime); }
float MotTween::EaseInOutQuartic(float currentTime) { return MotTweenDefinitions::EaseInOut_Quartic(currentTime); }
float MotTween::EaseInQuintic(float currentTime) { return MotTweenDefinitions::EaseIn_Quintic(currentTime); }
float MotTween::EaseOutQuintic(float currentTime) { return MotTweenDefinitions::EaseOut_Quintic(currentTime); }
float MotTween::EaseInOutQuintic(float currentTime) { return MotTweenDefinitions::EaseInOut_Quintic(currentTime); }
float MotTween::EaseInSinusoidal(float currentTime) { return MotTweenDefinitions::EaseIn_Sinusoidal(currentTime); }
float MotTween::EaseOutSinusoidal(float currentTime) {
  return MotTweenDefinitions::EaseOut_Sinusoidal(currentTime);
}
float MotTween::EaseInOutSinusoidal(float currentTime) {
  return MotTweenDefinitions::EaseInOut_Sinusoidal(currentTime);
}
float MotTween::EaseInBounce(float currentTime) { return MotTweenDefinitions::EaseIn_Bounce(currentTime); }
float MotTween::EaseOutBounce(float currentTime) { return MotTweenDefinitions::EaseOut_Bounce(currentTime); }
float MotTween::EaseInOutBounce(float currentTime) { return MotTweenDefinitions::EaseInOut_Bounce(currentTime); }
float MotTween::EaseInOverhead(float currentTime) { return MotTweenDefinitions::EaseIn_Overhead(currentTime); }
float MotTween::EaseOutOverhead(float currentTime) { return MotTweenDefinitions::EaseOut_Overhead(currentTime); }
float MotTween::EaseInOutOverhead(float currentTime) {
  return MotTweenDefinitions::EaseInOut_Overhead(currentTime);
}
float MotTween::EaseInExponential(float currentTime) {
  return MotTweenDefinitions::EaseIn_Exponential(currentTime);
}
float MotTween::EaseOutExponential(float currentTime) {
  return MotTweenDefinitions::EaseOut_Exponential(currentTime);
}
float MotTween::EaseInOutExponential(float currentTime) {
  return MotTweenDefinitions::EaseInOut_Exponential(currentTime);
}
float MotTween::EaseInElastic(float currentTime) { return MotTweenDefinitions::EaseIn_Elastic(currentTime); }
float MotTween::EaseOutElastic(float currentTime) { return MotTweenDefinitions::EaseOut_Elastic(currentTime); }
float MotTween::EaseInOutElastic(float currentTime) { return MotTweenDefinitions::EaseInOut_Elastic(currentTime); }
float MotTween::EaseInCircular(float currentTime) { return MotTweenDefinitions::EaseIn_Circular(currentTime); }
float MotTween::EaseOutCircular(float currentTime) { return MotTweenDefinitions::EaseOut_Circular(currentTime); }
float MotTween::EaseInOutCircular(float currentTime) {
  return MotTweenDefinitions::EaseInOut_Circular(currentTime);
}
float MotTween::AntiLinearTween(float currentTime) { return MotTweenDefinitions::LinearAnti_Tween(currentTime); }
float MotTween::AlmostIdentity(float currentTime) { return MotTweenDefinitions::AlmostIdentity(currentTime); }

namespace {

using CurveFunction = float (*)(float);

// The operation of a named curve; anything outside the enumeration is linear.
CurveFunction FunctionOf(MotTweenCurve tween) {
  // There is no default label, so compilers that check switches can report an enumerator without a
  // case. A new curve needs its case here, otherwise it runs as a straight line without any error.
  switch (tween) {
    case MotTweenCurve::LinearTween: return &MotTween::LinearTween;
    case MotTweenCurve::EaseInQuadratic: return &MotTween::EaseInQuadratic;
    case MotTweenCurve::EaseOutQuadratic: return &MotTween::EaseOutQuadratic;
    case MotTweenCurve::EaseInOutQuadratic: return &MotTween::EaseInOutQuadratic;
    case MotTweenCurve::EaseInCubic: return &MotTween::EaseInCubic;
    case MotTweenCurve::EaseOutCubic: return &MotTween::EaseOutCubic;
    case MotTweenCurve::EaseInOutCubic: return &MotTween::EaseInOutCubic;
    case MotTweenCurve::EaseInQuartic: return &MotTween::EaseInQuartic;
    case MotTweenCurve::EaseOutQuartic: return &MotTween::EaseOutQuartic;
    case MotTweenCurve::EaseInOutQuartic: return &MotTween::EaseInOutQuartic;
    case MotTweenCurve::EaseInQuintic: return &MotTween::EaseInQuintic;
    case MotTweenCurve::EaseOutQuintic: return &MotTween::EaseOutQuintic;
    case MotTweenCurve::EaseInOutQuintic: return &MotTween::EaseInOutQuintic;
    case MotTweenCurve::EaseInSinusoidal: return &MotTween::EaseInSinusoidal;
    case MotTweenCurve::EaseOutSinusoidal: return &MotTween::EaseOutSinusoidal;
    case MotTweenCurve::EaseInOutSinusoidal: return &MotTween::EaseInOutSinusoidal;
    case MotTweenCurve::EaseInBounce: return &MotTween::EaseInBounce;
    case MotTweenCurve::EaseOutBounce: return &MotTween::EaseOutBounce;
    case MotTweenCurve::EaseInOutBounce: return &MotTween::EaseInOutBounce;
    case MotTweenCurve::EaseInOverhead: return &MotTween::EaseInOverhead;
    case MotTweenCurve::EaseOutOverhead: return &MotTween::EaseOutOverhead;
    case MotTweenCurve::EaseInOutOverhead: return &MotTween::EaseInOutOverhead;
    case MotTweenCurve::EaseInExponential: return &MotTween::EaseInExponential;
    case MotTweenCurve::EaseOutExponential: return &MotTween::EaseOutExponential;
    case MotTweenCurve::EaseInOutExponential: return &MotTween::EaseInOutExponential;
    case MotTweenCurve::EaseInElastic: return &MotTween::EaseInElastic;
    case MotTweenCurve::EaseOutElastic: return &MotTween::EaseOutElastic;
    case MotTweenCurve::EaseInOutElastic: return &MotTween::EaseInOutElastic;
    case MotTweenCurve::EaseInCircular: return &MotTween::EaseInCircular;
    case MotTweenCurve::EaseOutCircular: return &MotTween::EaseOutCircular;
    case MotTweenCurve::EaseInOutCircular: return &MotTween::EaseInOutCircular;
    case MotTweenCurve::AntiLinearTween: return &MotTween::AntiLinearTween;
    case MotTweenCurve::AlmostIdentity: return &MotTween::AlmostIdentity;
  }
  return &MotTween::LinearTween;
}

// For a span from 2 to 6, time 3 gives 0.25, time 1 gives -0.25 and time 8 gives 1.5. The unit of
// time does not matter as long as all three agree.
float NormalisedTime(float currentTime, float initialTime, float endTime) {
  return (currentTime - initialTime) / (endTime - initialTime);
}

// Progress p of a MotTweenType at t, or nothing for an unknown definition type.
bool ProgressOf(const MotTweenType& type, float t, float& p) {
  switch (type.MotTweenDefinitionType) {
    case MotTweenDefinitionTypes::MotTween:
      p = MotTween::Evaluate(type.MotTweenCurve, t);
      return true;
    case MotTweenDefinitionTypes::AnimationCurve:
      // The authored curve receives t as it is, so what happens outside 0 to 1 is up to that
      // curve.
      p = type.Curve.Evaluate(t);
      return true;
  }
  // Reached when the stored number matches neither enumerator; p is left untouched and callers
  // must not use it.
  return false;
}

// Works for types with +, - and multiplication by a float, here float, vec2 and vec3; rotations
// take slerp instead. With 10 to 20, p = 1.25 gives 22.5, beyond the end, which the overshooting
// curves rely on.
template <class T>
T Lerp(const T& startValue, const T& endValue, float p) {
  return startValue + (endValue - startValue) * p;
}

// The caller passes the fallback as `unknown`, because the right zero depends on T. It is returned
// whole, not blended with the start value.
template <class T>
T TweenWithType(float currentTime, float initialTime, float endTime, const T& startValue, const T& endValue,
                const MotTweenType& curve, const T& unknown) {
  float p = 0.0f;
  if (!ProgressOf(curve, NormalisedTime(currentTime, initialTime, endTime), p)) return unknown;
  return Lerp(startValue, endValue, p);
}

// Slerp expects unit quaternions, as it derives the angle from their dot product. From 0 to 90
// degrees, p = 1.1 turns to 99 degrees.
glm::quat SlerpWithType(float currentTime, float initialTime, float endTime, const glm::quat& startValue,
                        const glm::quat& endValue, const MotTweenType& curve) {
  float p = 0.0f;
  if (!ProgressOf(curve, NormalisedTime(currentTime, initialTime, endTime), p)) return kIdentityRotation;
  return glm::slerp(startValue, endValue, p);
}

}  // namespace

float MotTween::Evaluate(MotTweenCurve tween, float t) { return FunctionOf(tween)(t); }

// The callable wraps a plain function pointer, never null because FunctionOf always returns an
// operation. It captures nothing, so it may be kept for any length of time.
std::function<float(float)> MotTween::GetTweenMethod(MotTweenCurve tween) {
  return std::function<float(float)>(FunctionOf(tween));
}

// ---- interpolation ----------------------------------------------------------

float MotTween::Tween(float currentTime, float initialTime, float endTime, float startValue, float endValue,
                      MotTweenCurve curve) {
  // With times 3, 2 and 6, values 0 to 100 and EaseInQuadratic, t is 0.25, p is 0.0625 and the
  // result 6.25.
  return Lerp(startValue, endValue, Evaluate(curve, NormalisedTime(currentTime, initialTime, endTime)));
}

float MotTween::Tween(float currentTime, float initialTime, float endTime, float startValue, float endValue,
                      const platform::AnimationCurve& curve) {
  return Lerp(startValue, endValue, curve.Evaluate(NormalisedTime(currentTime, initialTime, endTime)));
}

float MotTween::Tween(float currentTime, float initialTime, float endTime, float startValue, float endValue,
                      const MotTweenType& curve) {
  // The fallback must be written as a float: T is deduced from it as well as from the two values,
  // and an int 0 would not match them.
  return TweenWithType(currentTime, initialTime, endTime, startValue, endValue, curve, 0.0f);
}

float MotTween::Tween(float currentTime, float initialTime, float endTime, float startValue, float endValue,
                      const std::shared_ptr<MotTweenType>& curve) {
  // A null curve gives 0 even when both values are far from it, so the caller sees a jump rather
  // than a value held at the start.
  if (!curve) return 0.0f;
  // Dereferencing picks the MotTweenType overload, which does the work; this overload does not
  // call itself.
  return Tween(currentTime, initialTime, endTime, startValue, endValue, *curve);
}

glm::vec2 MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::vec2& startValue,
                          const glm::vec2& endValue, MotTweenCurve curve) {
  // p is computed once and applied to both components, so the point stays on the straight line
  // through start and end whatever the curve.
  return Lerp(startValue, endValue, Evaluate(curve, NormalisedTime(currentTime, initialTime, endTime)));
}

glm::vec2 MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::vec2& startValue,
                          const glm::vec2& endValue, const platform::AnimationCurve& curve) {
  return Lerp(startValue, endValue, curve.Evaluate(NormalisedTime(currentTime, initialTime, endTime)));
}

glm::vec2 MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::vec2& startValue,
                          const glm::vec2& endValue, const MotTweenType& curve) {
  return TweenWithType(currentTime, initialTime, endTime, startValue, endValue, curve, glm::vec2(0.0f));
}

glm::vec2 MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::vec2& startValue,
                          const glm::vec2& endValue, const std::shared_ptr<MotTweenType>& curve) {
  if (!curve) return glm::vec2(0.0f);
  return Tween(currentTime, initialTime, endTime, startValue, endValue, *curve);
}

glm::vec3 MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::vec3& startValue,
                          const glm::vec3& endValue, MotTweenCurve curve) {
  return Lerp(startValue, endValue, Evaluate(curve, NormalisedTime(currentTime, initialTime, endTime)));
}

glm::vec3 MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::vec3& startValue,
                          const glm::vec3& endValue, const platform::AnimationCurve& curve) {
  return Lerp(startValue, endValue, curve.Evaluate(NormalisedTime(currentTime, initialTime, endTime)));
}

glm::vec3 MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::vec3& startValue,
                          const glm::vec3& endValue, const MotTweenType& curve) {
  // An unknown definition type gives the zero vector, which for a position means the origin, not
  // the place where the move began.
  return TweenWithType(currentTime, initialTime, endTime, startValue, endValue, curve, glm::vec3(0.0f));
}

glm::vec3 MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::vec3& startValue,
                          const glm::vec3& endValue, const std::shared_ptr<MotTweenType>& curve) {
  if (!curve) return glm::vec3(0.0f);
  return Tween(currentTime, initialTime, endTime, startValue, endValue, *curve);
}

glm::quat MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::quat& startValue,
                          const glm::quat& endValue, MotTweenCurve curve) {
  // Tweening from 0 to 1 returns p itself, since 0 + (1 - 0) * p = p, and slerp then uses it as
  // the blend factor.
  return glm::slerp(startValue, endValue, Tween(currentTime, initialTime, endTime, 0.0f, 1.0f, curve));
}

glm::quat MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::quat& startValue,
                          const glm::quat& endValue, const platform::AnimationCurve& curve) {
  return glm::slerp(startValue, endValue, Tween(currentTime, initialTime, endTime, 0.0f, 1.0f, curve));
}

glm::quat MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::quat& startValue,
                          const glm::quat& endValue, const MotTweenType& curve) {
  // Does not borrow the float overload as the two above do: for an unknown definition type that
  // would give 0, which slerp would turn into the start rotation instead of the identity.
  return SlerpWithType(currentTime, initialTime, endTime, startValue, endValue, curve);
}

glm::quat MotTween::Tween(float currentTime, float initialTime, float endTime, const glm::quat& startValue,
                          const glm::quat& endValue, const std::shared_ptr<MotTweenType>& curve) {
  // Checked here because the helper takes a reference and cannot be handed a null curve.
  if (!curve) return kIdentityRotation;
  return SlerpWithType(currentTime, initialTime, endTime, startValue, endValue, *curve);
}

}  // namespace kestrova
