#include "platform/animation_curve.h"

#include <cmath>

namespace kestrova::platform {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;

  // Small curves: one pass finds the ends and the segment around t, so keys
  // read from a file in any order still evaluate sensibly.
  const Keyframe* first = &keys.front();
  const Keyframe* last = &keys.front();
  const Keyframe* left = nullptr;   // latest key at or before t
  const Keyframe* right = nullptr;  // earliest key after t
  for (const Keyframe& key : keys) {
    if (key.time < first->time) first = &key;
    if (key.time >= last->time) last = &key;
    if (key.time <= t && (left == nullptr || key.time >= left->time)) left = &key;
    if (key.time > t && (right == nullptr || key.time < right->time)) right = &key;
  }

  if (std::isnan(t)) return first->value;
  if (left == nullptr) return first->value;   // before the first key
  if (right == nullptr) return last->value;   // at or after the last key

  const float dt = right->time - left->time;
  const float m0 = left->outTangent;
  const float m1 = right->inTangent;
  if (!std::isfinite(m0) || !std::isfinite(m1)) return left->value;

  const float s = (t - left->time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * left->value + h10 * dt * m0 + h01 * right->value + h11 * dt * m1;
}

}  // namespace kestrova::platform
