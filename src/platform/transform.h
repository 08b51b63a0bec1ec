// Position, rotation and scale of a scene object, local to its parent, with
// the world pose computed through the parents.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace kestrova::platform {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : _owner(owner) {}

  GameObject& Owner() const { return _owner; }

  const glm::vec3& LocalPosition() const { return _localPosition; }
  void SetLocalPosition(const glm::vec3& p) { _localPosition = p; }
  // Euler angles in degrees, applied Z, then X, then Y (the usual game-engine order).
  const glm::vec3& LocalEulerAngles() const { return _localEuler; }
  void SetLocalEulerAngles(const glm::vec3& e) { _localEuler = e; }
  glm::quat LocalRotation() const;
  void SetLocalRotation(const glm::quat& q);
  const glm::vec3& LocalScale() const { return _localScale; }
  void SetLocalScale(const glm::vec3& s) { _localScale = s; }

  glm::mat4 LocalMatrix() const;
  glm::mat4 WorldMatrix() const;
  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 EulerAngles() const;

  Transform* Parent() const;

 private:
  GameObject& _owner;
  glm::vec3 _localPosition{0.0f};
  glm::vec3 _localEuler{0.0f};
  glm::vec3 _localScale{1.0f};
};

// Euler angles (degrees) <-> quaternion in Z, X, Y order.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace kestrova::platform
