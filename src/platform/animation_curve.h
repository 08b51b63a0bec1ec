// An authored curve: keyframes joined by cubic Hermite segments, as the
// engine's editor makes them. Used wherever a designer draws an easing or a
// value over time instead of picking a named curve.
#pragma once

#include <utility>
#include <vector>

namespace kestrova::platform {

// One key of a curve: the value at a time and the slopes (value per unit of
// time) arriving at and leaving the key.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  template <class V>
  void Fields(V& v) {
    v("time", time);
    v("value", value);
    v("inTangent", inTangent);
    v("outTangent", outTangent);
  }
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> newKeys) : keys(std::move(newKeys)) {}

  // A straight line from (t0, v0) to (t1, v1); both tangents are the slope.
  // Equal times give a single key at (t0, v0).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  // The curve's value at t. Between two keys the segment is a cubic Hermite
  // spline using the left key's outTangent and the right key's inTangent; an
  // infinite tangent makes the segment a step holding the left value. Outside
  // the keys the first or last value is held; a single key is a constant and
  // no keys give 0. Keys are taken in time order whatever their stored order.
  float Evaluate(float t) const;

  template <class V>
  void Fields(V& v) {
    v("keys", keys);
  }

  std::vector<Keyframe> keys;
};

}  // namespace kestrova::platform
