// Animators that move any number of parts between an authored closed and open
// pose (a lid that lifts and vanishes, a panel that slides out), optionally
// with a camera move. Each start alternates between opening and closing.
//
// FreeAnimator and MultiFreeAnimator behave the same; only FreeAnimator can be
// forced to its open pose by the object-state refresher.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene_refs.h"
#include "presentation/base_animator.h"

namespace kestrova {

class CameraAnimator;

// One moving part with its poses, timings and sounds.
struct FreeAnimatorItem {
  platform::ObjectRef target;  // the moving part; items without one are skipped
  bool useShowTargetAtFirst = false;   // hidden at rest, shown when opening starts
  bool useHideTargetInTheEnd = false;  // hidden when opening ends
  glm::vec3 toPosition{0.0f};  // open pose, local
  glm::vec3 toRotation{0.0f};  // local Euler degrees, taken literally
  glm::vec3 toScale{0.0f};
  glm::vec3 fromPosition{0.0f};  // closed pose, local
  glm::vec3 fromRotation{0.0f};
  glm::vec3 fromScale{0.0f};
  float openDelayTime = 0.0f;
  float openTime = 1.0f;
  float openSoundDelayTime = 0.0f;  // from the item's opening start
  std::string openSound;
  float closeDelayTime = 0.0f;
  float closeTime = 1.0f;
  float closeSoundDelayTime = 0.0f;  // from the item's closing start
  std::string closeSound;

  template <class V>
  void Fields(V& v) {
    v("target", target);
    v("useShowTargetAtFirst", useShowTargetAtFirst);
    v("useHideTargetInTheEnd", useHideTargetInTheEnd);
    v("toPosition", toPosition);
    v("toRotation", toRotation);
    v("toScale", toScale);
    v("fromPosition", fromPosition);
    v("fromRotation", fromRotation);
    v("fromScale", fromScale);
    v("openDelayTime", openDelayTime);
    v("openTime", openTime);
    v("openSoundDelayTime", openSoundDelayTime);
    v("openSound", openSound);
    v("closeDelayTime", closeDelayTime);
    v("closeTime", closeTime);
    v("closeSoundDelayTime", closeSoundDelayTime);
    v("closeSound", closeSound);
  }
};

// The shared fields and behaviour of both free animators. Not a component
// type of its own.
class FreeAnimatorBase : public BaseAnimator, public LockShake {
 public:
  // The object holding an optional CameraAnimator played with the move.
  platform::ObjectRef _cameraAnimator;
  std::vector<FreeAnimatorItem> _freeAnimatorItems;
  // Part shaken (or displaced) when locked.
  platform::ObjectRef _shakeObject;
  // (the rest of the lock shake group, inherited, comes here in the field order)
  // When locked, put _shakeObject at the displaced pose instead of shaking it.
  bool _useMovementRestrictions = false;
  glm::vec3 _toPositionForMovementRestrictions{0.0f};
  glm::vec3 _toRotationForMovementRestrictions{0.0f};
  // Snap the first part to its closed pose before an opening from the
  // initial state.
  bool _initWithFromPosition = false;
  bool _defaultOpened = false;  // _opened at creation
  bool _opened = false;         // the parts are open; a scene may start it open
  // Run-time state: a copied object starts idle.
  bool _isAnimating = false;

  template <class V>
  void Fields(V& v) {
    BaseAnimator::Fields(v);
    v("_cameraAnimator", _cameraAnimator);
    v("_freeAnimatorItems", _freeAnimatorItems);
    v("_shakeObject", _shakeObject);
    LockShakeFields(v);
    v("_useMovementRestrictions", _useMovementRestrictions);
    v("_toPositionForMovementRestrictions", _toPositionForMovementRestrictions);
    v("_toRotationForMovementRestrictions", _toRotationForMovementRestrictions);
    v("_initWithFromPosition", _initWithFromPosition);
    v("_defaultOpened", _defaultOpened);
    v("_opened", _opened);
  }

  // Opens when closed (items first to last), closes when open (last to
  // first), with the camera path if set; finishes after the longest of the
  // item timelines and the camera path.
  void StartAnimation() override;
  // Fires OnComplete (listeners still see the old _opened), flips _opened,
  // cancels a camera path still running.
  void FinishAnimation() override;
  // Lock sound, then shakes or displaces _shakeObject.
  void LockAnimation() override;
  // Fires OnComplete; a displaced _shakeObject goes back to the first item's
  // closed position and angles.
  void FinishLockAnimation() override;
  // Every part at its closed pose and visibility, _opened as at creation.
  // No sound, no event.
  void ResetAnimation() override;
  void DisplayLockedMessage() override;
  bool IsAnimating() const override { return _isAnimating; }

 protected:
  FreeAnimatorBase() = default;
  void Awake() override;
  // Every part at its open pose and visibility, _opened opposite to its
  // value at creation. No sound, no event.
  void ForceOpenPose();
  // The trace name of the concrete animator.
  virtual const char* TraceName() const = 0;

 private:
  CameraAnimator* Camera() const;
  // After `delay`, sets the target of item `index` active or inactive.
  void ScheduleActive(std::size_t index, float delay, bool active);
  // After `delay`, tweens item `index` over `duration` to its open or closed pose.
  void ScheduleMove(std::size_t index, float delay, float duration, bool toOpen);
};

class FreeAnimator : public FreeAnimatorBase, public ForceAnimatable {
  KESTROVA_COMPONENT("FreeAnimator")
 public:
  void ForceAnimation() override;

 protected:
  const char* TraceName() const override { return "FreeAnimator"; }
};

// A free animator the object-state refresher never forces.
class MultiFreeAnimator : public FreeAnimatorBase {
  KESTROVA_COMPONENT("MultiFreeAnimator")
 protected:
  const char* TraceName() const override { return "MultiFreeAnimator"; }
};

}  // namespace kestrova
