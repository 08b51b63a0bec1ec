// Turns or shifts up to two parts by a fixed step each time it runs (a dial
// that advances a notch per use). There is no open or closed state: every
// start adds one more step.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/scene_refs.h"
#include "presentation/base_animator.h"

namespace kestrova {

class RepeatObjectAnimator : public BaseAnimator, public LockShake {
  KESTROVA_COMPONENT("RepeatObjectAnimator")
 public:
  platform::ObjectRef _door1;
  platform::ObjectRef _door2;
  float _openDelayTime = 0.0f;
  float _openTime = 1.0f;
  float _openSoundDelayTime = 0.0f;
  std::string _openSound;
  bool _useMoveDoor1 = false;
  glm::vec3 _additionalValuePositionDoor1{0.0f};  // step of the local position
  bool _useRotateDoor1 = false;
  glm::vec3 _additionalValueRotationDoor1{0.0f};  // step of the local Euler angles
  bool _useMoveDoor2 = false;
  glm::vec3 _additionalValuePositionDoor2{0.0f};
  bool _useRotateDoor2 = false;
  glm::vec3 _additionalValueRotationDoor2{0.0f};
  // (the lock shake group, inherited, comes here in the field order)
  // The parts' poses when the animator is created.
  glm::vec3 _defaultPositionDoor1{0.0f};
  glm::vec3 _defaultRotationDoor1{0.0f};
  glm::vec3 _defaultPositionDoor2{0.0f};
  glm::vec3 _defaultRotationDoor2{0.0f};
  // Run-time state: a copied object starts idle.
  bool _isAnimating = false;

  template <class V>
  void Fields(V& v) {
    BaseAnimator::Fields(v);
    v("_door1", _door1);
    v("_door2", _door2);
    v("_openDelayTime", _openDelayTime);
    v("_openTime", _openTime);
    v("_openSoundDelayTime", _openSoundDelayTime);
    v("_openSound", _openSound);
    v("_useMoveDoor1", _useMoveDoor1);
    v("_additionalValuePositionDoor1", _additionalValuePositionDoor1);
    v("_useRotateDoor1", _useRotateDoor1);
    v("_additionalValueRotationDoor1", _additionalValueRotationDoor1);
    v("_useMoveDoor2", _useMoveDoor2);
    v("_additionalValuePositionDoor2", _additionalValuePositionDoor2);
    v("_useRotateDoor2", _useRotateDoor2);
    v("_additionalValueRotationDoor2", _additionalValueRotationDoor2);
    LockShakeFields(v);
    v("_defaultPositionDoor1", _defaultPositionDoor1);
    v("_defaultRotationDoor1", _defaultRotationDoor1);
    v("_defaultPositionDoor2", _defaultPositionDoor2);
    v("_defaultRotationDoor2", _defaultRotationDoor2);
  }

  // Moves each present part one step on from where it is when the delay
  // ends; finishes after the delay and the move (at once with no part).
  void StartAnimation() override;
  void FinishAnimation() override;
  // Lock sound, then shakes each present part.
  void LockAnimation() override;
  void FinishLockAnimation() override;
  // Both parts back at their poses at creation. No event.
  void ResetAnimation() override;
  void DisplayLockedMessage() override;
  bool IsAnimating() const override { return _isAnimating; }

 protected:
  void Awake() override;

 private:
  // Tweens `door` one step on by its flags, after the delay.
  void ScheduleStep(const platform::ObjectRef& door, bool useMove, const glm::vec3& positionStep, bool useRotate,
                    const glm::vec3& rotationStep);
};

}  // namespace kestrova
