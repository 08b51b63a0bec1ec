#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/engine.h"
#include "platform/fields.h"

namespace kestrova::platform {

KESTROVA_COMPONENT_FIELDS(PhysicsRaycaster)

namespace {

struct BoxEntry {
  float distance = 0.0f;
  glm::vec3 localNormal{0.0f};  // face entered, in the box's local space
};

// Slab test in the box's local space, where it is axis-aligned. The ray is
// carried there by the inverse world matrix without renormalising, so its
// parameter stays the world distance along the (unit) world direction.
bool IntersectLocalBox(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& boxMin,
                       const glm::vec3& boxMax, BoxEntry& entry) {
  float enter = -std::numeric_limits<float>::infinity();
  float leave = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis];
    const float d = direction[axis];
    if (std::abs(d) < 1e-12f) {
      // Parallel to this pair of faces: inside the slab or never.
      if (o < boxMin[axis] || o > boxMax[axis]) return false;
      continue;
    }
    float t0 = (boxMin[axis] - o) / d;
    float t1 = (boxMax[axis] - o) / d;
    float sign = -1.0f;  // entering through the min face, which faces -axis
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1.0f;
    }
    if (t0 > enter) {
      enter = t0;
      enterAxis = axis;
      enterSign = sign;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  // The origin inside the box (or the box behind the ray): no entry ahead.
  if (enterAxis < 0 || enter <= 0.0f) return false;
  entry.distance = enter;
  entry.localNormal = glm::vec3(0.0f);
  entry.localNormal[enterAxis] = enterSign;
  return true;
}

}  // namespace

bool Physics::Raycast(Engine& engine, const Ray& ray, float maxDistance, RaycastHit& hit) {
  const float directionLength = glm::length(ray.direction);
  if (!(directionLength > 0.0f) || std::isnan(maxDistance) || maxDistance < 0.0f) return false;
  const glm::vec3 direction = ray.direction / directionLength;

  std::vector<BoxCollider*> colliders;
  for (const auto& root : engine.Roots()) root->GetComponentsInChildren(colliders);

  bool found = false;
  RaycastHit best;
  for (BoxCollider* collider : colliders) {
    if (!collider->IsEnabled()) continue;
    const glm::mat4 world = collider->GetTransform().WorldMatrix();
    if (std::abs(glm::determinant(glm::mat3(world))) < 1e-12f) continue;
    const glm::mat4 toLocal = glm::inverse(world);
    const glm::vec3 localOrigin = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 localDirection = glm::vec3(toLocal * glm::vec4(direction, 0.0f));
    const glm::vec3 half = glm::abs(collider->size) * 0.5f;
    BoxEntry entry;
    if (!IntersectLocalBox(localOrigin, localDirection, collider->center - half, collider->center + half, entry)) {
      continue;
    }
    if (entry.distance > maxDistance || (found && entry.distance >= best.distance)) continue;
    found = true;
    best.collider = collider;
    best.gameObject = &collider->GetGameObject();
    best.distance = entry.distance;
    best.point = ray.origin + direction * entry.distance;
    // Normals go through the inverse transpose so non-uniform scale keeps them square to the face.
    best.normal = glm::normalize(glm::transpose(glm::mat3(toLocal)) * entry.localNormal);
  }
  if (found) hit = best;
  return found;
}

}  // namespace kestrova::platform
