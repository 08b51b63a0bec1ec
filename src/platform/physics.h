// Ray casts against the scene's box colliders: how a tap on the picture of a
// camera finds the object under the finger.
#pragma once

#include <limits>

#include <glm/vec3.hpp>

#include "platform/scene3d.h"

namespace kestrova::platform {

class Engine;

// On a camera that draws to the screen: presses the interface lets through
// are cast from this camera into the scene, and the nearest box hit takes
// them (the pointer service, ui_input.h). Cameras that draw into a texture
// are reached through the picture that shows the texture instead.
class PhysicsRaycaster : public Component {
  KESTROVA_COMPONENT("PhysicsRaycaster")
 public:
  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
  }
};

struct RaycastHit {
  BoxCollider* collider = nullptr;
  GameObject* gameObject = nullptr;
  glm::vec3 point{0.0f};   // where the ray enters the box, in world space
  glm::vec3 normal{0.0f};  // unit normal of the face it enters through, in world space
  float distance = 0.0f;   // from the ray's origin to `point`
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest box the ray enters within `maxDistance`, among the enabled
  // BoxColliders of objects active in the hierarchy. A box is the collider's
  // centre and size taken through its object's world matrix (position,
  // rotation and scale, parents included). Boxes that hold the ray's origin,
  // or that a zero scale has flattened into nothing, are not hit. Equally near
  // boxes go to the first in scene order. Returns false and leaves `hit`
  // alone when nothing is hit.
  static bool Raycast(Engine& engine, const Ray& ray, float maxDistance, RaycastHit& hit);
};

}  // namespace kestrova::platform
