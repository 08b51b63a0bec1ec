// Easing curves and interpolation. A curve maps normalised time t to progress
// p; Tween turns (current time, start time, end time, start value, end value,
// curve) into a value. The screen fader evaluates its opacity through this
// every frame, so nothing here allocates except GetTweenMethod.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/animation_curve.h"

namespace kestrova {

// The named curves. Values are stored in scene files: do not renumber.
enum class MotTweenCurve : std::int32_t {
  LinearTween = 0,
  EaseInQuadratic = 1,
  EaseOutQuadratic = 2,
  EaseInOutQuadratic = 3,
  EaseInCubic = 4,
  EaseOutCubic = 5,
  EaseInOutCubic = 6,
  EaseInQuartic = 7,
  EaseOutQuartic = 8,
  EaseInOutQuartic = 9,
  EaseInQuintic = 10,
  EaseOutQuintic = 11,
  EaseInOutQuintic = 12,
  EaseInSinusoidal = 13,
  EaseOutSinusoidal = 14,
  EaseInOutSinusoidal = 15,
  EaseInBounce = 16,
  EaseOutBounce = 17,
  EaseInOutBounce = 18,
  EaseInOverhead = 19,
  EaseOutOverhead = 20,
  EaseInOutOverhead = 21,
  EaseInExponential = 22,
  EaseOutExponential = 23,
  EaseInOutExponential = 24,
  EaseInElastic = 25,
  EaseOutElastic = 26,
  EaseInOutElastic = 27,
  EaseInCircular = 28,
  EaseOutCircular = 29,
  EaseInOutCircular = 30,
  AntiLinearTween = 31,
  AlmostIdentity = 32,
};

// Whether a MotTweenType uses a named curve or an authored one.
enum class MotTweenDefinitionTypes : std::int32_t {
  MotTween = 0,
  AnimationCurve = 1,
};

// Selects the curve of a tween: a named curve or an authored curve. Shared by
// reference (std::shared_ptr) between the code that raises a fade and the
// fader that runs it.
class MotTweenType {
 public:
  // The field defaults, as a scene file without these fields gets them.
  MotTweenType() = default;
  // Uses the named curve; Curve keeps the straight line.
  explicit MotTweenType(::kestrova::MotTweenCurve curve)
      : MotTweenDefinitionType(MotTweenDefinitionTypes::MotTween), MotTweenCurve(curve) {}
  // Uses the authored curve; MotTweenCurve keeps EaseInCubic.
  explicit MotTweenType(platform::AnimationCurve curve)
      : MotTweenDefinitionType(MotTweenDefinitionTypes::AnimationCurve), Curve(std::move(curve)) {}

  template <class V>
  void Fields(V& v) {
    v("MotTweenDefinitionType", MotTweenDefinitionType);
    v("MotTweenCurve", MotTweenCurve);
    v("Curve", Curve);
  }

  MotTweenDefinitionTypes MotTweenDefinitionType = MotTweenDefinitionTypes::MotTween;
  ::kestrova::MotTweenCurve MotTweenCurve = ::kestrova::MotTweenCurve::EaseInCubic;
  platform::AnimationCurve Curve = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
};

// The curve formulas, in 32-bit float arithmetic. Each maps t to progress.
// "InOut" curves split at t = 0.5 and use u = 2t before it and u = 2(1 - t)
// from it on.
class MotTweenDefinitions {
 public:
  MotTweenDefinitions() = delete;

  static float Linear_Tween(float t);
  static float LinearAnti_Tween(float t);
  static float AlmostIdentity(float t);
  static float EaseIn_Quadratic(float t);
  static float EaseOut_Quadratic(float t);
  static float EaseInOut_Quadratic(float t);
  static float EaseIn_Cubic(float t);
  static float EaseOut_Cubic(float t);
  static float EaseInOut_Cubic(float t);
  static float EaseIn_Quartic(float t);
  static float EaseOut_Quartic(float t);
  static float EaseInOut_Quartic(float t);
  static float EaseIn_Quintic(float t);
  static float EaseOut_Quintic(float t);
  static float EaseInOut_Quintic(float t);
  // The bounce family is a decaying sine (2^(-10t) envelope, period 0.3,
  // phase 0.075) that overshoots and settles, not a sequence of parabolas.
  static float EaseIn_Bounce(float t);
  static float EaseOut_Bounce(float t);
  static float EaseInOut_Bounce(float t);
  static float EaseIn_Sinusoidal(float t);
  static float EaseOut_Sinusoidal(float t);
  static float EaseInOut_Sinusoidal(float t);
  // Back easing with overshoot 1.6: dips below the start before moving on.
  static float EaseIn_Overhead(float t);
  static float EaseOut_Overhead(float t);
  static float EaseInOut_Overhead(float t);
  static float EaseIn_Exponential(float t);
  static float EaseOut_Exponential(float t);
  static float EaseInOut_Exponential(float t);
  static float EaseIn_Elastic(float t);
  static float EaseOut_Elastic(float t);
  static float EaseInOut_Elastic(float t);
  static float EaseIn_Circular(float t);
  static float EaseOut_Circular(float t);
  static float EaseInOut_Circular(float t);
};

class MotTween {
 public:
  MotTween() = delete;

  // One operation per named curve, forwarding to its definition.
  static float LinearTween(float currentTime);
  static float EaseInQuadratic(float currentTime);
  static float EaseOutQuadratic(float currentTime);
  static float EaseInOutQuadratic(float currentTime);
  static float EaseInCubic(float currentTime);
  static float EaseOutCubic(float currentTime);
  static float EaseInOutCubic(float currentTime);
  static float EaseInQuartic(float currentTime);
  static float EaseOutQuartic(float currentTime);
  static float EaseInOutQuartic(float currentTime);
  static float EaseInQuintic(float currentTime);
  static float EaseOutQuintic(float currentTime);
  static float EaseInOutQuintic(float currentTime);
  static float EaseInSinusoidal(float currentTime);
  static float EaseOutSinusoidal(float currentTime);
  static float EaseInOutSinusoidal(float currentTime);
  static float EaseInBounce(float currentTime);
  static float EaseOutBounce(float currentTime);
  static float EaseInOutBounce(float currentTime);
  static float EaseInOverhead(float currentTime);
  static float EaseOutOverhead(float currentTime);
  static float EaseInOutOverhead(float currentTime);
  static float EaseInExponential(float currentTime);
  static float EaseOutExponential(float currentTime);
  static float EaseInOutExponential(float currentTime);
  static float EaseInElastic(float currentTime);
  static float EaseOutElastic(float currentTime);
  static float EaseInOutElastic(float currentTime);
  static float EaseInCircular(float currentTime);
  static float EaseOutCircular(float currentTime);
  static float EaseInOutCircular(float currentTime);
  static float AntiLinearTween(float currentTime);
  static float AlmostIdentity(float currentTime);

  // The named curve at t without building a callable; a value outside the
  // enumeration behaves as LinearTween.
  static float Evaluate(MotTweenCurve tween, float t);

  // The operation for a named curve as a new callable; a value outside the
  // enumeration gives LinearTween.
  static std::function<float(float)> GetTweenMethod(MotTweenCurve tween);

  // Interpolation: t = (currentTime - initialTime) / (endTime - initialTime),
  // not clamped; p = the curve at t; result = start + (end - start) * p.
  // Equal initial and end times are the caller's error (division by zero).
  // With a MotTweenType of an unknown definition type, or a null one, the
  // result is 0, the zero vector or the identity rotation.
  static float Tween(float currentTime, float initialTime, float endTime, float startValue, float endValue,
                     MotTweenCurve curve);
  static float Tween(float currentTime, float initialTime, float endTime, float startValue, float endValue,
                     const platform::AnimationCurve& curve);
  static float Tween(float currentTime, float initialTime, float endTime, float startValue, float endValue,
                     const MotTweenType& curve);
  static float Tween(float currentTime, float initialTime, float endTime, float startValue, float endValue,
                     const std::shared_ptr<MotTweenType>& curve);

  // Vectors: every component with the same t and curve.
  static glm::vec2 Tween(float currentTime, float initialTime, float endTime, const glm::vec2& startValue,
                         const glm::vec2& endValue, MotTweenCurve curve);
  static glm::vec2 Tween(float currentTime, float initialTime, float endTime, const glm::vec2& startValue,
                         const glm::vec2& endValue, const platform::AnimationCurve& curve);
  static glm::vec2 Tween(float currentTime, float initialTime, float endTime, const glm::vec2& startValue,
                         const glm::vec2& endValue, const MotTweenType& curve);
  static glm::vec2 Tween(float currentTime, float initialTime, float endTime, const glm::vec2& startValue,
                         const glm::vec2& endValue, const std::shared_ptr<MotTweenType>& curve);

  static glm::vec3 Tween(float currentTime, float initialTime, float endTime, const glm::vec3& startValue,
                         const glm::vec3& endValue, MotTweenCurve curve);
  static glm::vec3 Tween(float currentTime, float initialTime, float endTime, const glm::vec3& startValue,
                         const glm::vec3& endValue, const platform::AnimationCurve& curve);
  static glm::vec3 Tween(float currentTime, float initialTime, float endTime, const glm::vec3& startValue,
                         const glm::vec3& endValue, const MotTweenType& curve);
  static glm::vec3 Tween(float currentTime, float initialTime, float endTime, const glm::vec3& startValue,
                         const glm::vec3& endValue, const std::shared_ptr<MotTweenType>& curve);

  // Rotations: spherical interpolation (shortest arc) by p, which is not
  // clamped, so overshooting curves overshoot the rotation too.
  static glm::quat Tween(float currentTime, float initialTime, float endTime, const glm::quat& startValue,
                         const glm::quat& endValue, MotTweenCurve curve);
  static glm::quat Tween(float currentTime, float initialTime, float endTime, const glm::quat& startValue,
                         const glm::quat& endValue, const platform::AnimationCurve& curve);
  static glm::quat Tween(float currentTime, float initialTime, float endTime, const glm::quat& startValue,
                         const glm::quat& endValue, const MotTweenType& curve);
  static glm::quat Tween(float currentTime, float initialTime, float endTime, const glm::quat& startValue,
                         const glm::quat& endValue, const std::shared_ptr<MotTweenType>& curve);
};

}  // namespace kestrova
