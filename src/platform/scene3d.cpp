#include "platform/scene3d.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/fields.h"

namespace kestrova::platform {

KESTROVA_COMPONENT_FIELDS(Camera)
KESTROVA_COMPONENT_FIELDS(Light)
KESTROVA_COMPONENT_FIELDS(MeshRenderer)
KESTROVA_COMPONENT_FIELDS(SpriteRenderer)
KESTROVA_COMPONENT_FIELDS(TextMesh)
KESTROVA_COMPONENT_FIELDS(BoxCollider)

namespace {

// Keeps divisions by a depth or a size away from zero.
float AwayFromZero(float value, float minimum = 1e-6f) {
  if (std::abs(value) >= minimum) return value;
  return value < 0.0f ? -minimum : minimum;
}

}  // namespace

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  const glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const {
  const float a = AwayFromZero(aspect);
  const float nearPlane = nearClipPlane;
  const float farPlane = std::abs(farClipPlane - nearPlane) < 1e-6f ? nearPlane + 1e-6f : farClipPlane;
  if (orthographic) {
    const float h = AwayFromZero(orthographicSize);
    return glm::orthoLH_NO(-h * a, h * a, -h, h, nearPlane, farPlane);
  }
  const float fov = glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f));
  return glm::perspectiveLH_NO(fov, a, AwayFromZero(nearPlane), farPlane);
}

Ray Camera::ViewportPointToRay(glm::vec2 viewport) const {
  const Transform& t = GetTransform();
  const glm::quat rotation = t.Rotation();
  const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
  const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
  const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
  // The viewport point in the picture's own units: -1 to 1 across each side.
  const glm::vec2 ndc = viewport * 2.0f - 1.0f;

  Ray ray;
  if (orthographic) {
    const float h = orthographicSize;
    ray.origin = t.Position() + right * (ndc.x * h * aspect) + up * (ndc.y * h) + forward * nearClipPlane;
    ray.direction = forward;
    return ray;
  }
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // The point's direction scaled to unit depth: where it meets the near plane
  // is nearClipPlane along it.
  const glm::vec3 unitDepth = right * (ndc.x * tanHalf * aspect) + up * (ndc.y * tanHalf) + forward;
  ray.origin = t.Position() + unitDepth * nearClipPlane;
  ray.direction = glm::normalize(unitDepth);
  return ray;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  glm::vec4 clip = ProjectionMatrix() * view;
  // Perspective: w is the depth; a point in the camera's plane has none.
  if (!orthographic) clip.w = AwayFromZero(clip.w);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {ndc * 0.5f + 0.5f, view.z};
}

}  // namespace kestrova::platform
