// A room's ambience while the player is in it: an animation clip (a fan that
// turns, a screen that flickers), an optional pair of objects swapped, a glow
// on a mesh and an ambience sound started by the clip itself. The stage
// starts the player of the room it moves to when its restriction list holds,
// and stops the one it started last otherwise.
//
// Also the light flicker that such rooms use for candles and failing lamps.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/animator.h"
#include "platform/scene3d.h"
#include "platform/scene_refs.h"
#include "stage/stage_records.h"

namespace kestrova {

class RoomAnimationAndSoundPlayer : public platform::Component, public platform::AnimationEventReceiver {
  KESTROVA_COMPONENT("RoomAnimationAndSoundPlayer")
 public:
  platform::ComponentRef<platform::Animator> _animator;
  std::string _clipName;        // the controller state to play; "" = never plays
  std::string _animationSound;  // ambience effect name; "" = silent
  // When the player may play (empty: always).
  std::vector<AndOrLockRestrictListItem> _andOrLockRestrictEnableList;
  bool _useSwitchObject = false;
  platform::ObjectRef _objectToShow;  // shown while playing
  platform::ObjectRef _objectToHide;  // hidden while playing
  bool _useMeshEmissionColor = false;
  platform::ComponentRef<platform::MeshRenderer> _mesh;
  glm::vec4 _defaultMeshEmissionColor{0.0f, 0.0f, 0.0f, 1.0f};  // the glow while playing

  template <class V>
  void Fields(V& v) {
    v("_animator", _animator);
    v("_clipName", _clipName);
    v("_animationSound", _animationSound);
    v("_andOrLockRestrictEnableList", _andOrLockRestrictEnableList);
    v("_useSwitchObject", _useSwitchObject);
    v("_objectToShow", _objectToShow);
    v("_objectToHide", _objectToHide);
    v("_useMeshEmissionColor", _useMeshEmissionColor);
    v("_mesh", _mesh);
    v("_defaultMeshEmissionColor", _defaultMeshEmissionColor);
  }

  // Starts the clip from its beginning, swaps the objects and lights the
  // glow; nothing when it already plays, or without controller or clip name.
  void PlayAnimation();
  // Puts the controller back at its default pose and disables it, swaps the
  // objects back, turns the glow off and stops the ambience; nothing when it
  // is not playing.
  void StopAnimation();
  // Plays the ambience on the sound manager's ambience output. Called by the
  // clip through its animation event "PlaySound".
  void PlaySound();
  void StopSound();
  const std::vector<AndOrLockRestrictListItem>& GetAndOrLockRestrictEnableList() const {
    return _andOrLockRestrictEnableList;
  }

  void OnAnimationEvent(const std::string& functionName, const std::string& parameter) override;

 protected:
  void Awake() override;
};

// Makes the light on the same object flicker between baseIntensity -
// flickerIntensity and baseIntensity.
class LightFlicker : public platform::Component {
  KESTROVA_COMPONENT("LightFlicker")
 public:
  bool flicker = true;
  float flickerIntensity = 0.5f;
  float baseIntensity = 0.0f;  // taken from the light when created
  platform::ComponentRef<platform::Light> lightComp;

  template <class V>
  void Fields(V& v) {
    v("flicker", flicker);
    v("flickerIntensity", flickerIntensity);
    v("baseIntensity", baseIntensity);
    v("lightComp", lightComp);
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::mt19937 _random{0x11C4E5u};
};

}  // namespace kestrova
