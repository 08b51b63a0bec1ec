/*
 * Moves up to two doors and two knobs between the poses they were authored in and their open
 * poses, with timers that start tweens and sounds. Awake captures the closed poses, and GetPart
 * gathers the separate fields of one part so that the other methods can treat all four alike.
 * StartAnimation and LockAnimation share _isAnimating, so one is ignored while the other runs, and
 * each ends through its own finish method. ResetAnimation and ForceAnimation set poses at once,
 * without tweens or events.
 */
#include "presentation/object_animator.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(ObjectAnimator)

void ObjectAnimator::Awake() {
  // The closed poses are the poses the parts are authored in.
  if (platform::Transform* t = _door1.GetTransform()) {
    // Must be read before anything moves the part, because closing and resetting both return to
    // these values.
    _defaultPositionDoor1 = t->LocalPosition();
    _defaultRotationDoor1 = t->LocalEulerAngles();
  }
  if (platform::Transform* t = _door2.GetTransform()) {
    _defaultPositionDoor2 = t->LocalPosition();
    _defaultRotationDoor2 = t->LocalEulerAngles();
  }
  if (platform::Transform* t = _knob1.GetTransform()) {
    _defaultPositionKnob1 = t->LocalPosition();
    _defaultRotationKnob1 = t->LocalEulerAngles();
  }
  if (platform::Transform* t = _knob2.GetTransform()) {
    _defaultPositionKnob2 = t->LocalPosition();
    _defaultRotationKnob2 = t->LocalEulerAngles();
  }
  // Kept because _opened flips with each finished move, while ResetAnimation and ForceAnimation
  // need the value from creation.
  _defaultOpened = _opened;
}

// The values are matched to the members of Part by position, so a change of order there has to be
// repeated in each case. The transform is looked up at each call, and is null for a part that is
// not set.
ObjectAnimator::Part ObjectAnimator::GetPart(PartId id) const {
  switch (id) {
    case PartId::Door1:
      return {_door1.GetTransform(), _useMoveDoor1, _toPositionDoor1, _useRotateDoor1, _toRotationDoor1,
              _defaultPositionDoor1, _defaultRotationDoor1};
    case PartId::Door2:
      return {_door2.GetTransform(), _useMoveDoor2, _toPositionDoor2, _useRotateDoor2, _toRotationDoor2,
              _defaultPositionDoor2, _defaultRotationDoor2};
    case PartId::Knob1:
      return {_knob1.GetTransform(), _useMoveKnob1, _toPositionKnob1, _useRotateKnob1, _toRotationKnob1,
              _defaultPositionKnob1, _defaultRotationKnob1};
    case PartId::Knob2:
      return {_knob2.GetTransform(), _useMoveKnob2, _toPositionKnob2, _useRotateKnob2, _toRotationKnob2,
              _defaultPositionKnob2, _defaultRotationKnob2};
  }
  // Reached only by an id that has no case above.
  return {};
}

// The tweens are created when the delay ends, not given a delay of their own. The part is
// therefore looked up at that moment, with the flags and poses it has then, and skipped if it has
// no transform.
void ObjectAnimator::ScheduleMove(PartId id, float delay, float duration, bool toOpen) {
  DelayedCall(delay, [this, id, duration, toOpen] {
    const Part part = GetPart(id);
    if (part.transform == nullptr) return;
    platform::TweenManager& tweens = GetEngine().Tweens();
    if (part.useMove) {
      tweens.LocalMove(*part.transform, toOpen ? part.openPosition : part.closedPosition, duration).SetLink(*this);
    }
    if (part.useRotate) {
      tweens.LocalRotate(*part.transform, toOpen ? part.openRotation : part.closedRotation, duration,
                         platform::RotateMode::Fast)
          .SetLink(*this);
    }
  });
}

void ObjectAnimator::StartAnimation() {
  platform::log::Trace("ObjectAnimator", "StartAnimation");
  if (_isAnimating) return;
  _isAnimating = true;

  // A part counts as present once it has a transform, even with both its move and rotate flags
  // off; its time then still delays the finish.
  const bool hasDoor1 = _door1.GetTransform() != nullptr;
  const bool hasDoor2 = _door2.GetTransform() != nullptr;
  const bool hasKnob1 = _knob1.GetTransform() != nullptr;
  const bool hasKnob2 = _knob2.GetTransform() != nullptr;
  float doorsTime = 0.0f;
  float knobsTime = 0.0f;

  if (!_opened) {
    // The open sound belongs to door 1: without it no sound plays.
    if (hasDoor1) {
      // The name is read when the timer fires, so a sound changed during the delay is the one
      // played. The sound's delay does not lengthen the animation.
      if (!_openSound.empty()) DelayedCall(_openSoundDelayTime, [this] { PlaySE(_openSound); });
      ScheduleMove(PartId::Door1, _openDelayTime, _openTime, true);
      doorsTime = _openDelayTime + _openTime;
    }
    if (hasDoor2) {
      ScheduleMove(PartId::Door2, _openDelayTime, _openTime, true);
      // Both doors share one delay and time, so this repeats door 1's value when both exist and
      // supplies it when only door 2 does. The knobs work the same way.
      doorsTime = _openDelayTime + _openTime;
    }
    if (hasKnob1) {
      ScheduleMove(PartId::Knob1, _knobOpenDelayTime, _knobOpenTime, true);
      knobsTime = _knobOpenDelayTime + _knobOpenTime;
    }
    if (hasKnob2) {
      ScheduleMove(PartId::Knob2, _knobOpenDelayTime, _knobOpenTime, true);
      knobsTime = _knobOpenDelayTime + _knobOpenTime;
    }
  } else {
    if (hasDoor1) {
      // Both closing sounds hang on door 1 and run on separate delays, so one can mark the start
      // of the movement and the other its end.
      if (!_closeSound1.empty()) DelayedCall(_closeSoundDelayTime1, [this] { PlaySE(_closeSound1); });
      if (!_closeSound2.empty()) DelayedCall(_closeSoundDelayTime2, [this] { PlaySE(_closeSound2); });
      ScheduleMove(PartId::Door1, _closeDelayTime, _closeTime, false);
      doorsTime = _closeDelayTime + _closeTime;
    }
    if (hasDoor2) {
      ScheduleMove(PartId::Door2, _closeDelayTime, _closeTime, false);
      doorsTime = _closeDelayTime + _closeTime;
    }
    if (hasKnob1) {
      ScheduleMove(PartId::Knob1, _knobCloseDelayTime, _knobCloseTime, false);
      knobsTime = _knobCloseDelayTime + _knobCloseTime;
    }
    if (hasKnob2) {
      ScheduleMove(PartId::Knob2, _knobCloseDelayTime, _knobCloseTime, false);
      knobsTime = _knobCloseDelayTime + _knobCloseTime;
    }
  }

  // With nothing to move this is a zero timer: it finishes on the next update.
  DelayedCall(std::max(doorsTime, knobsTime), [this] { FinishAnimation(); });
}

void ObjectAnimator::FinishAnimation() {
  platform::log::Trace("ObjectAnimator", "FinishAnimation");
  // Listeners run before both fields change: they see the old _opened, and a StartAnimation call
  // from here is ignored.
  OnComplete.Invoke();
  _isAnimating = false;
  _opened = !_opened;
}

void ObjectAnimator::LockAnimation() {
  platform::log::Trace("ObjectAnimator", "LockAnimation");
  if (_isAnimating) return;
  _isAnimating = true;
  PlaySE(_lockSound);
  // Shakes each part that exists, whatever its move and rotate flags say. With no parts at all,
  // the sound and the timed finish remain.
  for (const PartId id : kParts) {
    if (platform::Transform* t = GetPart(id).transform) ShakeForLock(*this, *t);
  }
  DelayedCall(_shakeDuration, [this] { FinishLockAnimation(); });
}

void ObjectAnimator::FinishLockAnimation() {
  platform::log::Trace("ObjectAnimator", "FinishLockAnimation");
  OnComplete.Invoke();
  // Unlike after a move, _opened keeps its value, as a lock attempt does not change the state.
  _isAnimating = false;
}

void ObjectAnimator::ResetAnimation() {
  platform::log::Trace("ObjectAnimator", "ResetAnimation");
  for (const PartId id : kParts) {
    const Part part = GetPart(id);
    if (part.transform == nullptr) continue;
    // Both values are written whatever the flags say, so a part displaced by something other than
    // its own move also returns to its authored pose.
    part.transform->SetLocalPosition(part.closedPosition);
    part.transform->SetLocalEulerAngles(part.closedRotation);
  }
  _opened = _defaultOpened;
}

void ObjectAnimator::DisplayLockedMessage() { platform::log::Trace("ObjectAnimator", "DisplayLockedMessage"); }

void ObjectAnimator::ForceAnimation() {
  platform::log::Trace("ObjectAnimator", "ForceAnimation");
  for (const PartId id : kParts) {
    const Part part = GetPart(id);
    if (part.transform == nullptr) continue;
    // The flags matter here: a part that only rotates would otherwise jump to a _toPosition that
    // its animation never uses.
    if (part.useMove) part.transform->SetLocalPosition(part.openPosition);
    if (part.useRotate) part.transform->SetLocalEulerAngles(part.openRotation);
  }
  // For an object that starts closed this gives true, so the next StartAnimation closes it.
  _opened = !_defaultOpened;
}

}  // namespace kestrova
