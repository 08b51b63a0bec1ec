/*
 * Advances up to two parts by a fixed step per run, using delayed relative tweens and a separate
 * timer that ends the run. StartAnimation and LockAnimation share _isAnimating: each returns at
 * once while it is set, and the matching finish method clears it. Awake has to store the starting
 * poses before ResetAnimation can restore them.
 */
#include "presentation/repeat_object_animator.h"

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(RepeatObjectAnimator)

void RepeatObjectAnimator::Awake() {
  // Local values are stored because the steps and the reset both work in local space.
  if (platform::GameObject* door = _door1.Get()) {
    _defaultPositionDoor1 = door->GetTransform().LocalPosition();
    _defaultRotationDoor1 = door->GetTransform().LocalEulerAngles();
  }
  if (platform::GameObject* door = _door2.Get()) {
    _defaultPositionDoor2 = door->GetTransform().LocalPosition();
    _defaultRotationDoor2 = door->GetTransform().LocalEulerAngles();
  }
}

void RepeatObjectAnimator::ScheduleStep(const platform::ObjectRef& door, bool useMove, const glm::vec3& positionStep,
                                        bool useRotate, const glm::vec3& rotationStep) {
  platform::GameObject* object = door.Get();
  if (object == nullptr) return;
  platform::Transform& t = object->GetTransform();
  platform::TweenManager& tweens = GetEngine().Tweens();
  // Relative tweens read the part's pose when the delay ends, so a step
  // always builds on where the part actually is; angles add literally.
  if (useMove) {
    tweens.LocalMove(t, positionStep, _openTime).SetRelative().SetDelay(_openDelayTime).SetUpdate(true).SetLink(*this);
  }
  if (useRotate) {
    // With a step of 90, a part at 300 degrees is driven on to 390 instead of being turned back to
    // 30.
    tweens.LocalRotate(t, rotationStep, _openTime, platform::RotateMode::FastBeyond360)
        .SetRelative()
        .SetDelay(_openDelayTime)
        .SetUpdate(true)
        .SetLink(*this);
  }
}

void RepeatObjectAnimator::StartAnimation() {
  platform::log::Trace("RepeatObjectAnimator", "StartAnimation");
  if (_isAnimating) return;
  _isAnimating = true;
  float total = 0.0f;
  if (_door1.Get() != nullptr) {
    // The sound is tied to the first part, so two parts moving together play it once; a run with
    // only _door2 set plays none.
    if (!_openSound.empty()) DelayedCall(_openSoundDelayTime, [this] { PlaySE(_openSound); });
    ScheduleStep(_door1, _useMoveDoor1, _additionalValuePositionDoor1, _useRotateDoor1, _additionalValueRotationDoor1);
    // Both parts share one delay and one duration, so either gives the same total: a 0.5 s delay
    // and a 1 s move end at 1.5 s. The sound delay does not lengthen the run.
    total = _openDelayTime + _openTime;
  }
  if (_door2.Get() != nullptr) {
    ScheduleStep(_door2, _useMoveDoor2, _additionalValuePositionDoor2, _useRotateDoor2, _additionalValueRotationDoor2);
    total = _openDelayTime + _openTime;
  }
  // Scheduled even when no part is set, so a listener waiting for OnComplete still gets it.
  DelayedCall(total, [this] { FinishAnimation(); });
}

void RepeatObjectAnimator::FinishAnimation() {
  platform::log::Trace("RepeatObjectAnimator", "FinishAnimation");
  // Listeners run while _isAnimating is still true, so a StartAnimation or LockAnimation called
  // directly from one returns without effect.
  OnComplete.Invoke();
  _isAnimating = false;
}

void RepeatObjectAnimator::LockAnimation() {
  platform::log::Trace("RepeatObjectAnimator", "LockAnimation");
  if (_isAnimating) return;
  _isAnimating = true;
  PlaySE(_lockSound);
  if (platform::GameObject* door = _door1.Get()) ShakeForLock(*this, door->GetTransform());
  if (platform::GameObject* door = _door2.Get()) ShakeForLock(*this, door->GetTransform());
  DelayedCall(_shakeDuration, [this] { FinishLockAnimation(); });
}

void RepeatObjectAnimator::FinishLockAnimation() {
  platform::log::Trace("RepeatObjectAnimator", "FinishLockAnimation");
  // The same event ends a step and a lock shake; it carries no argument to tell them apart.
  OnComplete.Invoke();
  _isAnimating = false;
}

void RepeatObjectAnimator::ResetAnimation() {
  platform::log::Trace("RepeatObjectAnimator", "ResetAnimation");
  // Only poses are written here; _isAnimating and a pending finish timer are left alone.
  if (platform::GameObject* door = _door1.Get()) {
    door->GetTransform().SetLocalPosition(_defaultPositionDoor1);
    door->GetTransform().SetLocalEulerAngles(_defaultRotationDoor1);
  }
  if (platform::GameObject* door = _door2.Get()) {
    door->GetTransform().SetLocalPosition(_defaultPositionDoor2);
    door->GetTransform().SetLocalEulerAngles(_defaultRotationDoor2);
  }
}

void RepeatObjectAnimator::DisplayLockedMessage() {
  platform::log::Trace("RepeatObjectAnimator", "DisplayLockedMessage");
}

}  // namespace kestrova
