// The base of every stage animator, and the pieces the animators share.
//
// A touch event subscribes to OnComplete, then calls StartAnimation() when the
// event may run or LockAnimation() when it is refused; the animator fires
// OnComplete once when that animation is over. While an animator is busy, a
// further start or lock is ignored. ResetAnimation() undoes an object action.
//
// Timers and tweens an animator makes are linked to it, so they die quietly
// with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/game_object.h"
#include "platform/signal.h"
#include "platform/transform.h"
#include "platform/tween.h"

namespace kestrova {

class BaseAnimator : public platform::Component {
  KESTROVA_COMPONENT("BaseAnimator")
 public:
  // Fired when a start or a lock animation has finished.
  platform::Signal<> OnComplete;
  // After a lock animation the touch event shows postLockMessageId.
  bool usePostLockMessage = false;
  std::string postLockMessageId;

  template <class V>
  void Fields(V& v) {
    v("usePostLockMessage", usePostLockMessage);
    v("postLockMessageId", postLockMessageId);
  }

  // The animator operations, in their fixed order. The base plays nothing:
  // finishing fires OnComplete at once.
  virtual void StartAnimation();
  virtual void FinishAnimation();
  virtual void LockAnimation();
  virtual void FinishLockAnimation();
  virtual void ResetAnimation();
  virtual void DisplayLockedMessage();

  // Whether a start or lock animation is running (tools and walkthroughs
  // wait on it). The base never runs one.
  virtual bool IsAnimating() const { return false; }

 protected:
  // Plays a sound effect through the sound manager. An empty name, or a run
  // without a sound manager, plays nothing.
  void PlaySE(const std::string& name) const;
  // A one-shot timer of `seconds` real time that dies with this animator.
  platform::Tween DelayedCall(float seconds, std::function<void()> action);
};

// The refusal feedback settings of every animator that can be locked; an
// animator inherits them so they read as its own fields, and lists them in
// its Fields() with LockShakeFields() where they belong in its order.
struct LockShake {
  std::string _lockSound;         // effect played when locked; "" = none
  float _shakeDuration = 0.125f;  // seconds; also when the lock animation ends
  float _shakeStrength = 0.0025f;  // amplitude on each axis, local units
  std::int32_t _shakeVibration = 5;
  float _shakeRandomness = 15.0f;  // degrees
  bool _shakeSnapping = false;
  bool _shakeFadeOut = false;

  template <class V>
  void LockShakeFields(V& v) {
    v("_lockSound", _lockSound);
    v("_shakeDuration", _shakeDuration);
    v("_shakeStrength", _shakeStrength);
    v("_shakeVibration", _shakeVibration);
    v("_shakeRandomness", _shakeRandomness);
    v("_shakeSnapping", _shakeSnapping);
    v("_shakeFadeOut", _shakeFadeOut);
  }

  // Shakes the local position of `target` with these settings (it ends where
  // it began); the shake dies with `owner`. Nothing when _shakeDuration is
  // not above 0.
  void ShakeForLock(platform::Component& owner, platform::Transform& target) const;
};

// Animators that can jump straight to the end pose of their start animation,
// without sound or OnComplete: what the object-state refresher forces. The
// door animator implements it; so will the free animator. The multi-part free
// animator must not (it is never forced).
class ForceAnimatable {
 public:
  virtual ~ForceAnimatable() = default;
  virtual void ForceAnimation() = 0;
};

// What the clip and free animators need of a camera animator, which moves the
// room camera along a path while they play. The camera animator component
// implements it; an animator's camera reference names its object.
class CameraAnimatorHook {
 public:
  virtual ~CameraAnimatorHook() = default;
  virtual void StartAnimation() = 0;
  virtual bool IsAnimating() const = 0;
  // Stops the camera path where it is and finishes it.
  virtual void CancelAnimation() = 0;
};

}  // namespace kestrova
