/*
 * Runs the key-in-lock sequence as a set of delayed calls, all scheduled up front from
 * StartAnimation, with tweens doing the movement. The refusal shake is a separate, shorter path
 * through LockAnimation. Both share one busy flag, so neither can start while the other runs, and
 * both end by firing OnComplete.
 */
#include "presentation/unlock_key_animator.h"

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(UnlockKeyAnimator)

void UnlockKeyAnimator::Awake() {
  // Must be read before StartAnimation moves the key, as ResetAnimation returns it to this pose.
  if (platform::Transform* key = _key.GetTransform()) {
    _defaultInsertPosition1 = key->LocalPosition();
    _defaultInsertRotation1 = key->LocalEulerAngles();
  }
}

void UnlockKeyAnimator::StartAnimation() {
  platform::log::Trace("UnlockKeyAnimator", "StartAnimation");
  if (_isAnimating) return;
  _isAnimating = true;

  platform::GameObject* key = _key.Get();
  if (key == nullptr) {
    // Nothing to show: finish on the next update.
    DelayedCall(0.0f, [this] { FinishAnimation(); });
    return;
  }

  if (!key->ActiveInHierarchy()) key->SetActive(true);
  key->GetTransform().SetLocalPosition(_fromInsertPosition1);
  key->GetTransform().SetLocalEulerAngles(_fromInsertRotation1);

  if (!_insertSound.empty()) DelayedCall(_insertSoundDelayTime, [this] { PlaySE(_insertSound); });
  // The key is looked up again when the call fires, since it may have gone during the delay. The
  // sequence then goes on without the movement and still finishes.
  DelayedCall(_insertDelayTime, [this] {
    platform::Transform* t = _key.GetTransform();
    if (t == nullptr) return;
    platform::TweenManager& tweens = GetEngine().Tweens();
    tweens.LocalMove(*t, _toInsertPosition1, _insertTime).SetLink(*this);
    tweens.LocalRotate(*t, _toInsertRotation1, _insertTime, platform::RotateMode::Fast).SetLink(*this);
  });

  // Turning times count from here. With both delays at 0 and both durations at 1, the key slides
  // in from 0 to 1 s, turns from 1 to 2 s, and is hidden at 2 s. Sound delays shift only the
  // sounds, not the end.
  const float inserted = _insertDelayTime + _insertTime;
  if (!_unlockSound.empty()) DelayedCall(inserted + _unlockSoundDelayTime, [this] { PlaySE(_unlockSound); });
  DelayedCall(inserted + _unlockDelayTime, [this] {
    // The cylinder turns when there is one; otherwise the key itself does.
    platform::Transform* t = _cylinder.GetTransform();
    if (t == nullptr) t = _key.GetTransform();
    if (t == nullptr) return;
    platform::TweenManager& tweens = GetEngine().Tweens();
    tweens.LocalMove(*t, _unlockPosition1, _unlockTime).SetLink(*this);
    tweens.LocalRotate(*t, _unlockRotation1, _unlockTime, platform::RotateMode::Fast).SetLink(*this);
  });
  DelayedCall(inserted + _unlockDelayTime + _unlockTime, [this] {
    if (platform::GameObject* k = _key.Get(); k != nullptr && k->ActiveSelf()) k->SetActive(false);
    FinishAnimation();
  });
}

void UnlockKeyAnimator::FinishAnimation() {
  platform::log::Trace("UnlockKeyAnimator", "FinishAnimation");
  // The busy flag is still set while listeners run, so a StartAnimation or LockAnimation called
  // from one returns at once.
  OnComplete.Invoke();
  _isAnimating = false;
}

void UnlockKeyAnimator::LockAnimation() {
  platform::log::Trace("UnlockKeyAnimator", "LockAnimation");
  if (_isAnimating) return;
  _isAnimating = true;
  PlaySE(_lockSound);
  if (platform::Transform* t = _shakeObject.GetTransform()) ShakeForLock(*this, *t);
  // Scheduled whether or not there is an object to shake, so OnComplete fires after _shakeDuration
  // either way.
  DelayedCall(_shakeDuration, [this] { FinishLockAnimation(); });
}

void UnlockKeyAnimator::FinishLockAnimation() {
  platform::log::Trace("UnlockKeyAnimator", "FinishLockAnimation");
  OnComplete.Invoke();
  _isAnimating = false;
}

// Restores the key's pose only: it does not show a hidden key, turn the cylinder back, stop
// pending calls or clear the busy flag.
void UnlockKeyAnimator::ResetAnimation() {
  platform::log::Trace("UnlockKeyAnimator", "ResetAnimation");
  if (platform::Transform* key = _key.GetTransform()) {
    key->SetLocalPosition(_defaultInsertPosition1);
    key->SetLocalEulerAngles(_defaultInsertRotation1);
  }
}

void UnlockKeyAnimator::DisplayLockedMessage() { platform::log::Trace("UnlockKeyAnimator", "DisplayLockedMessage"); }

}  // namespace kestrova
