// A key that opens a lock: it appears in front of the lock, slides in, then
// turns (or the lock's cylinder turns), and vanishes. Used as the animator
// of a touch event where an item key is used on a lock; when the event is
// refused the lock shakes instead.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/scene_refs.h"
#include "presentation/base_animator.h"

namespace kestrova {

class UnlockKeyAnimator : public BaseAnimator, public LockShake {
  KESTROVA_COMPONENT("UnlockKeyAnimator")
 public:
  // ---- insertion ----
  platform::ObjectRef _key;
  glm::vec3 _fromInsertPosition1{0.0f};  // key pose in front of the lock
  glm::vec3 _fromInsertRotation1{0.0f};
  float _insertDelayTime = 0.0f;
  float _insertTime = 1.0f;
  std::string _insertSound = "key_insert1";
  float _insertSoundDelayTime = 0.0f;
  glm::vec3 _toInsertPosition1{0.0f};  // key pose once inserted
  glm::vec3 _toInsertRotation1{0.0f};

  // ---- turning ----
  platform::ObjectRef _cylinder;  // the lock part that turns; none = the key turns
  float _unlockDelayTime = 0.0f;  // counted from the end of the insertion
  float _unlockTime = 1.0f;
  std::string _unlockSound = "key_unlock1";
  float _unlockSoundDelayTime = 0.0f;  // counted from the end of the insertion
  glm::vec3 _unlockPosition1{0.0f};  // pose of the turning part when unlocked
  glm::vec3 _unlockRotation1{0.0f};

  // ---- refusal ----
  platform::ObjectRef _shakeObject;
  // (the lock shake group, inherited, comes here in the field order)

  // ---- the key's pose when the animator is created ----
  glm::vec3 _defaultInsertPosition1{0.0f};
  glm::vec3 _defaultInsertRotation1{0.0f};
  // Run-time state, not a scene field: a copied object starts idle.
  bool _isAnimating = false;

  template <class V>
  void Fields(V& v) {
    BaseAnimator::Fields(v);
    v("_key", _key);
    v("_fromInsertPosition1", _fromInsertPosition1);
    v("_fromInsertRotation1", _fromInsertRotation1);
    v("_insertDelayTime", _insertDelayTime);
    v("_insertTime", _insertTime);
    v("_insertSound", _insertSound);
    v("_insertSoundDelayTime", _insertSoundDelayTime);
    v("_toInsertPosition1", _toInsertPosition1);
    v("_toInsertRotation1", _toInsertRotation1);
    v("_cylinder", _cylinder);
    v("_unlockDelayTime", _unlockDelayTime);
    v("_unlockTime", _unlockTime);
    v("_unlockSound", _unlockSound);
    v("_unlockSoundDelayTime", _unlockSoundDelayTime);
    v("_unlockPosition1", _unlockPosition1);
    v("_unlockRotation1", _unlockRotation1);
    v("_shakeObject", _shakeObject);
    LockShakeFields(v);
    v("_defaultInsertPosition1", _defaultInsertPosition1);
    v("_defaultInsertRotation1", _defaultInsertRotation1);
  }

  // Shows the key at its front pose, inserts it, turns the cylinder (or the
  // key), hides the key and finishes. Without a key it finishes on the next
  // update.
  void StartAnimation() override;
  // Fires OnComplete, then clears the busy state.
  void FinishAnimation() override;
  // Plays the lock sound and shakes _shakeObject.
  void LockAnimation() override;
  void FinishLockAnimation() override;
  // Puts the key back at its pose at creation. No sound, no event.
  void ResetAnimation() override;
  void DisplayLockedMessage() override;

  bool IsAnimating() const override { return _isAnimating; }

 protected:
  void Awake() override;
};

}  // namespace kestrova
