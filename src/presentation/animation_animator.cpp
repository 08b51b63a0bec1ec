/*
 * Runs a start as a clip on a controller that is enabled for that run, and a refusal as a lock
 * sound with a shake or a displacement. A start ends through the clip's own event, which reaches
 * OnAnimationEvent and leads to FinishAnimation; a refusal ends through a timer that leads to
 * FinishLockAnimation. Both share _isAnimating, which turns away a second start or lock until the
 * first is over. Awake has to record the shaken object's pose before a lock moves it, because that
 * is the pose put back.
 */
#include "presentation/animation_animator.h"

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(AnimationAnimator)

void AnimationAnimator::Awake() {
  // Nothing plays by itself: the controller only runs while a start plays.
  if (platform::Animator* animator = _animator.Get(); animator && animator->IsActiveAndEnabled()) {
    animator->SetEnabled(false);
  }
  if (platform::GameObject* shake = _shakeObject.Get()) {
    _defaultPositionForLinkedObject = shake->GetTransform().LocalPosition();
    _defaultRotationForLinkedObject = shake->GetTransform().LocalEulerAngles();
  }
}

CameraAnimatorHook* AnimationAnimator::CameraAnimator() const {
  platform::GameObject* object = _cameraAnimator.Get();
  return object ? object->GetComponent<CameraAnimatorHook>() : nullptr;
}

void AnimationAnimator::StartAnimation() {
  BaseAnimator::StartAnimation();
  if (_isAnimating) return;
  _isAnimating = true;

  platform::Animator* animator = _animator.Get();
  if (animator == nullptr || _clipName.empty()) {
    // Nothing to play: answer with the refusal feedback, which finishes the
    // same way (one OnComplete after _shakeDuration).
    _isAnimating = false;
    // LockAnimation returns at once while _isAnimating is set, so the flag has to be cleared
    // before this call.
    LockAnimation();
    return;
  }
  for (const AnimatorSoundItem& item : AnimatorSoundItemList) {
    if (item.animationSound.empty()) continue;
    // The timer holds its own copy of the name, since `item` only refers into the list during this
    // loop.
    DelayedCall(item.delayTime, [this, sound = item.animationSound] { PlaySE(sound); });
  }
  if (CameraAnimatorHook* camera = CameraAnimator()) camera->StartAnimation();
  // Awake and the previous end event leave the controller disabled, so it is switched on before
  // Play.
  animator->SetEnabled(true);
  animator->Play(_clipName, 0, 0.0f);
}

void AnimationAnimator::OnAnimationEvent(const std::string& functionName, const std::string&) {
  if (functionName == kFinishEventName) CallFinishAnimationFromAnimationClip();
}

void AnimationAnimator::CallFinishAnimationFromAnimationClip() {
  platform::log::Trace("AnimationAnimator", "CallFinishAnimationFromAnimationClip");
  if (platform::Animator* animator = _animator.Get()) animator->SetEnabled(false);
  // A stray end event (the clip played by other means) must not fire a
  // second OnComplete.
  if (!_isAnimating) return;
  FinishAnimation();
}

void AnimationAnimator::FinishAnimation() {
  platform::log::Trace("AnimationAnimator", "FinishAnimation");
  // Listeners run while _isAnimating is still true, so a start or lock they call on this animator
  // is ignored.
  OnComplete.Invoke();
  if (CameraAnimatorHook* camera = CameraAnimator(); camera && camera->IsAnimating()) camera->CancelAnimation();
  _isAnimating = false;
}

void AnimationAnimator::LockAnimation() {
  platform::log::Trace("AnimationAnimator", "LockAnimation");
  if (_isAnimating) return;
  _isAnimating = true;
  PlaySE(_lockSound);
  if (platform::GameObject* shake = _shakeObject.Get()) {
    if (_useMovementRestrictions) {
      shake->GetTransform().SetLocalPosition(_toPositionForMovementRestrictions);
      shake->GetTransform().SetLocalEulerAngles(_toRotationForMovementRestrictions);
    } else {
      ShakeForLock(*this, shake->GetTransform());
    }
  }
  // The timer also ends a displacement, which is therefore held for _shakeDuration seconds.
  DelayedCall(_shakeDuration, [this] { FinishLockAnimation(); });
}

void AnimationAnimator::FinishLockAnimation() {
  platform::log::Trace("AnimationAnimator", "FinishLockAnimation");
  OnComplete.Invoke();
  // With no shake and no displacement the lock moved nothing, so the object keeps whatever pose it
  // has now.
  if (platform::GameObject* shake = _shakeObject.Get(); shake && (_shakeDuration > 0.0f || _useMovementRestrictions)) {
    shake->GetTransform().SetLocalPosition(_defaultPositionForLinkedObject);
    shake->GetTransform().SetLocalEulerAngles(_defaultRotationForLinkedObject);
  }
  _isAnimating = false;
}

void AnimationAnimator::ResetAnimation() { platform::log::Trace("AnimationAnimator", "ResetAnimation"); }

void AnimationAnimator::DisplayLockedMessage() { platform::log::Trace("AnimationAnimator", "DisplayLockedMessage"); }

}  // namespace kestrova
