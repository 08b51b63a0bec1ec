/*
 * Plays a list of parts between two poses by queueing the whole move up front: StartAnimation
 * walks the items, schedules visibility changes, tweens and sounds from each item's own delays,
 * and sets one last timer for FinishAnimation. _isAnimating is the gate shared by moves and lock
 * attempts, so either is dropped while the other is under way. _opened picks the direction and
 * flips when a move finishes. ResetAnimation and ForceOpenPose bypass the timers, write the poses
 * directly and derive _opened from the state recorded in Awake.
 */
#include "presentation/free_animator.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "presentation/camera_animator.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(FreeAnimator)
KESTROVA_COMPONENT_FIELDS(MultiFreeAnimator)

namespace {


void SetPose(platform::Transform& t, const glm::vec3& position, const glm::vec3& rotation, const glm::vec3& scale) {
  t.SetLocalPosition(position);
  t.SetLocalEulerAngles(rotation);
  t.SetLocalScale(scale);
}

}  // namespace

// Replaces any value loaded into the _defaultOpened field, so the state at creation follows
// _opened alone.
void FreeAnimatorBase::Awake() { _defaultOpened = _opened; }

// Null both for an unset object and for one without the component; callers take either as having
// no camera path.
CameraAnimator* FreeAnimatorBase::Camera() const {
  platform::GameObject* object = _cameraAnimator.Get();
  return object ? object->GetComponent<CameraAnimator>() : nullptr;
}

void FreeAnimatorBase::ScheduleActive(std::size_t index, float delay, bool active) {
  DelayedCall(delay, [this, index, active] {
    // The call runs later, so it carries an index instead of a pointer into the vector, and checks
    // it again in case the list has become shorter.
    if (index >= _freeAnimatorItems.size()) return;
    if (platform::GameObject* target = _freeAnimatorItems[index].target.Get()) target->SetActive(active);
  });
}

// The index must be valid on entry: unlike in ScheduleActive, the item is read at once and the
// waiting is left to the tweens.
void FreeAnimatorBase::ScheduleMove(std::size_t index, float delay, float duration, bool toOpen) {
  platform::Transform* t = _freeAnimatorItems[index].target.GetTransform();
  if (t == nullptr) return;
  const FreeAnimatorItem& item = _freeAnimatorItems[index];
  platform::TweenManager& tweens = GetEngine().Tweens();
  // Angles are taken literally, so an authored turn beyond 360° is kept.
  tweens.LocalMove(*t, toOpen ? item.toPosition : item.fromPosition, duration)
      .SetDelay(delay)
      .SetUpdate(true)
      .SetLink(*this);
  tweens.LocalRotate(*t, toOpen ? item.toRotation : item.fromRotation, duration, platform::RotateMode::FastBeyond360)
      .SetDelay(delay)
      .SetUpdate(true)
      .SetLink(*this);
  tweens.Scale(*t, toOpen ? item.toScale : item.fromScale, duration).SetDelay(delay).SetUpdate(true).SetLink(*this);
}

void FreeAnimatorBase::StartAnimation() {
  platform::log::Trace(TraceName(), "StartAnimation");
  if (_isAnimating) return;

  // Applies only while _opened still has its value at creation; a start from the other state
  // leaves the first part where it stands.
  if (_initWithFromPosition && _opened == _defaultOpened && !_freeAnimatorItems.empty()) {
    const FreeAnimatorItem& first = _freeAnimatorItems.front();
    if (platform::Transform* t = first.target.GetTransform()) {
      SetPose(*t, first.fromPosition, first.fromRotation, first.fromScale);
    }
  }

  _isAnimating = true;
  float total = 0.0f;
  const std::size_t count = _freeAnimatorItems.size();

  if (!_opened) {
    for (std::size_t i = 0; i < count; ++i) {
      const FreeAnimatorItem& item = _freeAnimatorItems[i];
      if (item.target.GetTransform() == nullptr) continue;
      if (item.useShowTargetAtFirst) ScheduleActive(i, item.openDelayTime, true);
      ScheduleMove(i, item.openDelayTime, item.openTime, true);
      // With a delay of 0.5 and a time of 1 the part vanishes at 1.5, as its move ends.
      if (item.useHideTargetInTheEnd) ScheduleActive(i, item.openDelayTime + item.openTime, false);
      if (!item.openSound.empty()) {
        // The sound name is copied into the call, so it does not depend on the item still being in
        // the list. Sound delays do not count towards total: a long one can play after the finish.
        DelayedCall(item.openDelayTime + item.openSoundDelayTime, [this, sound = item.openSound] { PlaySE(sound); });
      }
      total = std::max(total, item.openDelayTime + item.openTime);
    }
  } else {
    // Testing i-- > 0 lets the unsigned index reach 0 without wrapping into another pass, and
    // skips the loop for an empty list.
    for (std::size_t i = count; i-- > 0;) {
      const FreeAnimatorItem& item = _freeAnimatorItems[i];
      if (item.target.GetTransform() == nullptr) continue;
      // The flags swap roles on closing: a part hidden at the end of opening reappears before it
      // moves, and one revealed by opening is hidden after its move back.
      if (item.useHideTargetInTheEnd) ScheduleActive(i, item.closeDelayTime, true);
      ScheduleMove(i, item.closeDelayTime, item.closeTime, false);
      if (item.useShowTargetAtFirst) ScheduleActive(i, item.closeDelayTime + item.closeTime, false);
      if (!item.closeSound.empty()) {
        DelayedCall(item.closeDelayTime + item.closeSoundDelayTime, [this, sound = item.closeSound] { PlaySE(sound); });
      }
      total = std::max(total, item.closeDelayTime + item.closeTime);
    }
  }

  if (CameraAnimator* camera = Camera()) {
    // A camera path already running ignores the start; this animator still
    // waits for the whole path time.
    total = std::max(total, camera->GetTotalAnimationTime());
    camera->StartAnimation();
  }

  // Items ending at 1.5 and 2 with a camera path of 3 finish at 3. With no items and no camera
  // path the delay is 0, and the finish still goes through the timer.
  DelayedCall(total, [this] { FinishAnimation(); });
}

void FreeAnimatorBase::FinishAnimation() {
  platform::log::Trace(TraceName(), "FinishAnimation");
  // _isAnimating is still set here, so a listener that calls StartAnimation or LockAnimation is
  // ignored.
  OnComplete.Invoke();
  _opened = !_opened;
  if (CameraAnimator* camera = Camera(); camera && camera->IsAnimating()) camera->CancelAnimation();
  _isAnimating = false;
}

void FreeAnimatorBase::LockAnimation() {
  platform::log::Trace(TraceName(), "LockAnimation");
  if (_isAnimating) return;
  _isAnimating = true;
  PlaySE(_lockSound);
  // Without a positive duration the part stays untouched, but the sound and the finish still come.
  if (platform::Transform* t = _shakeObject.GetTransform(); t && _shakeDuration > 0.0f) {
    if (_useMovementRestrictions) {
      t->SetLocalPosition(_toPositionForMovementRestrictions);
      t->SetLocalEulerAngles(_toRotationForMovementRestrictions);
    } else {
      ShakeForLock(*this, *t);
    }
  }
  DelayedCall(_shakeDuration, [this] { FinishLockAnimation(); });
}

void FreeAnimatorBase::FinishLockAnimation() {
  platform::log::Trace(TraceName(), "FinishLockAnimation");
  OnComplete.Invoke();
  if (platform::Transform* t = _shakeObject.GetTransform();
      t && _shakeDuration > 0.0f && _useMovementRestrictions && !_freeAnimatorItems.empty()) {
    // Scale needs no restoring, since the displaced pose sets only position and angles.
    t->SetLocalPosition(_freeAnimatorItems.front().fromPosition);
    t->SetLocalEulerAngles(_freeAnimatorItems.front().fromRotation);
  }
  _isAnimating = false;
}

void FreeAnimatorBase::ResetAnimation() {
  platform::log::Trace(TraceName(), "ResetAnimation");
  // Running last to first means that when several items share a target, the first item's closed
  // pose is written last and stays.
  for (std::size_t i = _freeAnimatorItems.size(); i-- > 0;) {
    const FreeAnimatorItem& item = _freeAnimatorItems[i];
    platform::GameObject* target = item.target.Get();
    if (target == nullptr) continue;
    if (item.useHideTargetInTheEnd) target->SetActive(true);
    // Must follow the line above: a part with both flags starts hidden, so the hiding has to win.
    if (item.useShowTargetAtFirst) target->SetActive(false);
    SetPose(target->GetTransform(), item.fromPosition, item.fromRotation, item.fromScale);
  }
  _opened = _defaultOpened;
}

void FreeAnimatorBase::DisplayLockedMessage() { platform::log::Trace(TraceName(), "DisplayLockedMessage"); }

void FreeAnimatorBase::ForceOpenPose() {
  for (const FreeAnimatorItem& item : _freeAnimatorItems) {
    platform::GameObject* target = item.target.Get();
    if (target == nullptr) continue;
    if (item.useShowTargetAtFirst) target->SetActive(true);
    // Here too the order decides for a part with both flags: it has appeared and vanished again by
    // the end of opening, so it ends inactive.
    if (item.useHideTargetInTheEnd) target->SetActive(false);
    SetPose(target->GetTransform(), item.toPosition, item.toRotation, item.toScale);
  }
  _opened = !_defaultOpened;
}

void FreeAnimator::ForceAnimation() {
  platform::log::Trace("FreeAnimator", "ForceAnimation");
  ForceOpenPose();
}

}  // namespace kestrova
