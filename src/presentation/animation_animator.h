// Plays an authored animation clip (a state of the engine's animation
// controller) as a stage animator, with timed sounds and an optional camera
// move. The clip ends the animation itself: its last event calls
// "CallFinishAnimationFromAnimationClip" on this component.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/animator.h"
#include "platform/scene_refs.h"
#include "presentation/base_animator.h"

namespace kestrova {

// A sound played `delayTime` seconds after the animation starts.
struct AnimatorSoundItem {
  float delayTime = 0.0f;
  std::string animationSound;

  template <class V>
  void Fields(V& v) {
    v("delayTime", delayTime);
    v("animationSound", animationSound);
  }
};

class AnimationAnimator : public BaseAnimator, public LockShake, public platform::AnimationEventReceiver {
  KESTROVA_COMPONENT("AnimationAnimator")
 public:
  // The clip event that ends the animation.
  static constexpr const char* kFinishEventName = "CallFinishAnimationFromAnimationClip";

  // The camera animator's object: its component implementing
  // CameraAnimatorHook runs a camera move with the clip.
  platform::ObjectRef _cameraAnimator;
  platform::ComponentRef<platform::Animator> _animator;
  std::string _clipName;  // the controller state to play
  std::vector<AnimatorSoundItem> AnimatorSoundItemList;
  platform::ObjectRef _shakeObject;  // shaken (or displaced) when locked
  // (the lock shake group, inherited, comes here in the field order)
  bool _useMovementRestrictions = false;  // when locked, displace instead of shaking
  glm::vec3 _toPositionForMovementRestrictions{0.0f};
  glm::vec3 _toRotationForMovementRestrictions{0.0f};
  glm::vec3 _defaultPositionForLinkedObject{0.0f};  // _shakeObject's pose at creation
  glm::vec3 _defaultRotationForLinkedObject{0.0f};
  // Run-time state, not a scene field: a copied object starts idle.
  bool _isAnimating = false;

  template <class V>
  void Fields(V& v) {
    BaseAnimator::Fields(v);
    v("_cameraAnimator", _cameraAnimator);
    v("_animator", _animator);
    v("_clipName", _clipName);
    v("AnimatorSoundItemList", AnimatorSoundItemList);
    v("_shakeObject", _shakeObject);
    LockShakeFields(v);
    v("_useMovementRestrictions", _useMovementRestrictions);
    v("_toPositionForMovementRestrictions", _toPositionForMovementRestrictions);
    v("_toRotationForMovementRestrictions", _toRotationForMovementRestrictions);
    v("_defaultPositionForLinkedObject", _defaultPositionForLinkedObject);
    v("_defaultRotationForLinkedObject", _defaultRotationForLinkedObject);
  }

  // Plays the clip from its start; without a controller or a clip name the
  // start is answered with the lock feedback instead.
  void StartAnimation() override;
  // Fires OnComplete, then cancels a camera move still running.
  void FinishAnimation() override;
  // Lock sound and shake (or displacement) of _shakeObject; finishes after
  // _shakeDuration seconds.
  void LockAnimation() override;
  // Fires OnComplete and puts _shakeObject back at its pose at creation.
  void FinishLockAnimation() override;
  void ResetAnimation() override;
  void DisplayLockedMessage() override;

  // The clip's end event: stops the controller and finishes.
  void CallFinishAnimationFromAnimationClip();

  bool IsAnimating() const override { return _isAnimating; }

  void OnAnimationEvent(const std::string& functionName, const std::string& parameter) override;

 protected:
  void Awake() override;

 private:
  CameraAnimatorHook* CameraAnimator() const;
};

}  // namespace kestrova
