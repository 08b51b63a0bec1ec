/*
 * Recomputes a camera's vertical field of view once, in Start, from the camera's own angle and
 * aspect. AdjustedFieldOfView scales the tangent of the half angle, because the visible extent
 * grows with that tangent and not with the angle itself.
 */
#include "presentation/fov_adjuster.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/fields.h"
#include "platform/log.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(FovAdjuster)

float FovAdjuster::AdjustedFieldOfView(float screenHeight, float screenWidth) const {
  // The negated comparisons also catch NaN, which a plain <= 0 test would let through.
  if (!(screenHeight > 0.0f) || !(screenWidth > 0.0f) || !(aspectThresholdV > 0.0f) ||
      !(aspectThresholdH > 0.0f)) {
    return baseFieldOfView;
  }
  // A screen 1 wide and 2 high gives (2 / 16) * (9 / 1) = 1.125, turning a base of 60 into about
  // 66 degrees; a 16 : 9 screen gives about 0.32 and is held at 1.
  const float widening = std::max((screenHeight / aspectThresholdV) * (aspectThresholdH / screenWidth), 1.0f);
  return glm::degrees(2.0f * std::atan(widening * std::tan(glm::radians(baseFieldOfView) * 0.5f)));
}

void FovAdjuster::Start() {
  platform::Camera* camera = GetGameObject().GetComponent<platform::Camera>();
  _camera = camera;
  if (camera == nullptr) {
    KLOG_DEBUG("stage", "FovAdjuster: no camera on \"{}\"", GetGameObject().Path());
    return;
  }
  baseFieldOfView = camera->fieldOfView;
  if (camera->aspect == _lastAspect) return;
  if (!(camera->aspect > 0.0f) || !std::isfinite(camera->aspect)) {
    KLOG_DEBUG("stage", "FovAdjuster: camera \"{}\" has no usable aspect", GetGameObject().Path());
    return;
  }
  _lastAspect = camera->aspect;
  // aspect = width / height, so a picture 1 wide is 1 / aspect high.
  camera->fieldOfView = AdjustedFieldOfView(1.0f / camera->aspect, 1.0f);
}

}  // namespace kestrova
