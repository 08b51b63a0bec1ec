// Doors and knobs that open and close: up to two doors (drawers, lids, doors)
// and two knobs (handles turned before or while the doors move). Each start
// alternates between opening and closing; the closed poses are the parts'
// poses when the animator is created.
#pragma once

#include <glm/vec3.hpp>

#include "platform/scene_refs.h"
#include "presentation/base_animator.h"

namespace kestrova {

class ObjectAnimator : public BaseAnimator, public LockShake, public ForceAnimatable {
  KESTROVA_COMPONENT("ObjectAnimator")
 public:
  // ---- doors ----
  platform::ObjectRef _door1;
  platform::ObjectRef _door2;
  float _openDelayTime = 0.0f;
  float _openTime = 1.0f;
  float _openSoundDelayTime = 0.0f;
  std::string _openSound;
  float _closeDelayTime = 0.0f;
  float _closeTime = 1.0f;
  float _closeSoundDelayTime1 = 0.0f;
  std::string _closeSound1;
  float _closeSoundDelayTime2 = 0.0f;
  std::string _closeSound2;
  bool _useMoveDoor1 = false;
  glm::vec3 _toPositionDoor1{0.0f};
  bool _useRotateDoor1 = false;
  glm::vec3 _toRotationDoor1{0.0f};
  bool _useMoveDoor2 = false;
  glm::vec3 _toPositionDoor2{0.0f};
  bool _useRotateDoor2 = false;
  glm::vec3 _toRotationDoor2{0.0f};

  // ---- knobs ----
  platform::ObjectRef _knob1;
  platform::ObjectRef _knob2;
  float _knobOpenDelayTime = 0.1f;
  float _knobOpenTime = 0.3f;
  float _knobCloseDelayTime = 0.1f;
  float _knobCloseTime = 0.3f;
  bool _useMoveKnob1 = false;
  glm::vec3 _toPositionKnob1{0.0f};
  bool _useRotateKnob1 = false;
  glm::vec3 _toRotationKnob1{0.0f};
  bool _useMoveKnob2 = false;
  glm::vec3 _toPositionKnob2{0.0f};
  bool _useRotateKnob2 = false;
  glm::vec3 _toRotationKnob2{0.0f};

  // (the lock shake group, inherited, comes here in the field order)

  // ---- closed poses and state, taken when the animator is created ----
  glm::vec3 _defaultPositionDoor1{0.0f};
  glm::vec3 _defaultRotationDoor1{0.0f};
  glm::vec3 _defaultPositionDoor2{0.0f};
  glm::vec3 _defaultRotationDoor2{0.0f};
  glm::vec3 _defaultPositionKnob1{0.0f};
  glm::vec3 _defaultRotationKnob1{0.0f};
  glm::vec3 _defaultPositionKnob2{0.0f};
  glm::vec3 _defaultRotationKnob2{0.0f};
  bool _defaultOpened = false;
  bool _opened = false;  // the parts are open; a scene may start it open
  // Run-time state, not a scene field: a copied object starts idle.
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
    v("_closeDelayTime", _closeDelayTime);
    v("_closeTime", _closeTime);
    v("_closeSoundDelayTime1", _closeSoundDelayTime1);
    v("_closeSound1", _closeSound1);
    v("_closeSoundDelayTime2", _closeSoundDelayTime2);
    v("_closeSound2", _closeSound2);
    v("_useMoveDoor1", _useMoveDoor1);
    v("_toPositionDoor1", _toPositionDoor1);
    v("_useRotateDoor1", _useRotateDoor1);
    v("_toRotationDoor1", _toRotationDoor1);
    v("_useMoveDoor2", _useMoveDoor2);
    v("_toPositionDoor2", _toPositionDoor2);
    v("_useRotateDoor2", _useRotateDoor2);
    v("_toRotationDoor2", _toRotationDoor2);
    v("_knob1", _knob1);
    v("_knob2", _knob2);
    v("_knobOpenDelayTime", _knobOpenDelayTime);
    v("_knobOpenTime", _knobOpenTime);
    v("_knobCloseDelayTime", _knobCloseDelayTime);
    v("_knobCloseTime", _knobCloseTime);
    v("_useMoveKnob1", _useMoveKnob1);
    v("_toPositionKnob1", _toPositionKnob1);
    v("_useRotateKnob1", _useRotateKnob1);
    v("_toRotationKnob1", _toRotationKnob1);
    v("_useMoveKnob2", _useMoveKnob2);
    v("_toPositionKnob2", _toPositionKnob2);
    v("_useRotateKnob2", _useRotateKnob2);
    v("_toRotationKnob2", _toRotationKnob2);
    LockShakeFields(v);
    v("_defaultPositionDoor1", _defaultPositionDoor1);
    v("_defaultRotationDoor1", _defaultRotationDoor1);
    v("_defaultPositionDoor2", _defaultPositionDoor2);
    v("_defaultRotationDoor2", _defaultRotationDoor2);
    v("_defaultPositionKnob1", _defaultPositionKnob1);
    v("_defaultRotationKnob1", _defaultRotationKnob1);
    v("_defaultPositionKnob2", _defaultPositionKnob2);
    v("_defaultRotationKnob2", _defaultRotationKnob2);
    v("_defaultOpened", _defaultOpened);
    v("_opened", _opened);
  }

  // Opens when closed, closes when open; finishes after the longest of the
  // door and knob timelines.
  void StartAnimation() override;
  // Fires OnComplete (listeners still see the old _opened), then flips _opened.
  void FinishAnimation() override;
  // Plays the lock sound and shakes every present part.
  void LockAnimation() override;
  void FinishLockAnimation() override;
  // Puts every present part back at its closed pose and _opened back to its
  // value at creation. No event.
  void ResetAnimation() override;
  void DisplayLockedMessage() override;
  // Puts the flagged parts at their open pose at once and _opened to the
  // opposite of its value at creation. No sound, no event.
  void ForceAnimation() override;

  bool IsAnimating() const override { return _isAnimating; }

 protected:
  void Awake() override;

 private:
  enum class PartId { Door1, Door2, Knob1, Knob2 };
  // A moving part with its open and closed poses and what of it moves.
  struct Part {
    platform::Transform* transform = nullptr;  // null when the part is not set
    bool useMove = false;
    glm::vec3 openPosition{0.0f};
    bool useRotate = false;
    glm::vec3 openRotation{0.0f};
    glm::vec3 closedPosition{0.0f};
    glm::vec3 closedRotation{0.0f};
  };
  static constexpr PartId kParts[] = {PartId::Door1, PartId::Door2, PartId::Knob1, PartId::Knob2};

  Part GetPart(PartId id) const;
  // After `delay` seconds, tweens the part over `duration` to its open (or
  // closed) pose by its flags. The part is looked up when the timer fires.
  void ScheduleMove(PartId id, float delay, float duration, bool toOpen);
};

}  // namespace kestrova
