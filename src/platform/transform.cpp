#include "platform/transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/game_object.h"

namespace kestrova::platform {

glm::quat EulerToQuat(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
  const glm::quat q = glm::normalize(qIn);
  // Inverse of qy * qx * qz: rotation matrix R = Ry Rx Rz.
  const glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  const float sx = -m[2][1];
  // cos X from the other two entries of its column: accurate right up to the
  // lock, where asin alone loses the small angles around 90 degrees.
  const float cx = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
  const float x = std::atan2(sx, cx);
  float y = 0.0f;
  float z = 0.0f;
  if (cx > 1e-5f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // At X = +-90 only Y and Z together are known: put it all in Y.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  glm::vec3 e = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    if (e[i] < 0.0f) e[i] += 360.0f;
    if (e[i] >= 360.0f) e[i] -= 360.0f;
  }
  return e;
}

glm::quat Transform::LocalRotation() const { return EulerToQuat(_localEuler); }
void Transform::SetLocalRotation(const glm::quat& q) { _localEuler = QuatToEuler(q); }

glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition);
  m *= glm::mat4_cast(LocalRotation());
  return glm::scale(m, _localScale);
}

Transform* Transform::Parent() const {
  GameObject* parent = _owner.Parent();
  return parent ? &parent->GetTransform() : nullptr;
}

glm::mat4 Transform::WorldMatrix() const {
  const Transform* parent = Parent();
  return parent ? parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::Position() const {
  const Transform* parent = Parent();
  return parent ? glm::vec3(parent->WorldMatrix() * glm::vec4(_localPosition, 1.0f)) : _localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
  const Transform* parent = Parent();
  _localPosition = parent ? glm::vec3(glm::inverse(parent->WorldMatrix()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::Rotation() const {
  const Transform* parent = Parent();
  return parent ? parent->Rotation() * LocalRotation() : LocalRotation();
}

void Transform::SetRotation(const glm::quat& world) {
  const Transform* parent = Parent();
  SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * world : world);
}

glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }

}  // namespace kestrova::platform
