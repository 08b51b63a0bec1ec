/*
 * Plays and stops a room's clip with its side effects, and varies a light's intensity on each
 * update. The animator's enabled state is the player's only record of playing: PlayAnimation
 * returns when it is active, StopAnimation when it is not. The clip starts the ambience through
 * OnAnimationEvent, while StopAnimation ends it directly. LightFlicker works independently of the
 * player.
 */
#include "presentation/room_animation_and_sound_player.h"

#include <algorithm>

#include <glm/gtc/noise.hpp>
#include <glm/vec2.hpp>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(RoomAnimationAndSoundPlayer)
KESTROVA_COMPONENT_FIELDS(LightFlicker)

namespace {

constexpr const char* kPlaySoundEvent = "PlaySound";

void SetActiveIfSet(const platform::ObjectRef& ref, bool active) {
  if (platform::GameObject* object = ref.Get()) object->SetActive(active);
}

// The sound manager of this engine, if one lives.
SoundManager* SoundOf(const platform::Component& owner) {
  // The static Instance may belong to another engine, so the addresses are compared and a foreign
  // manager counts as none.
  SoundManager* sound = SoundManager::Instance;
  return sound != nullptr && &sound->GetEngine() == &owner.GetEngine() ? sound : nullptr;
}

}  // namespace

// An animator the scene leaves enabled is brought to the stopped state; for a disabled one this
// returns early and swaps nothing.
void RoomAnimationAndSoundPlayer::Awake() { StopAnimation(); }

void RoomAnimationAndSoundPlayer::PlayAnimation() {
  platform::log::Trace("RoomAnimationAndSoundPlayer", "PlayAnimation");
  platform::Animator* animator = _animator.Get();
  if (animator == nullptr || animator->IsActiveAndEnabled() || _clipName.empty()) return;
  if (_useSwitchObject) {
    SetActiveIfSet(_objectToShow, true);
    SetActiveIfSet(_objectToHide, false);
  }
  if (platform::MeshRenderer* mesh = _mesh.Get(); _useMeshEmissionColor && mesh) {
    mesh->material.emissionEnabled = true;
    mesh->material.emissionColor = _defaultMeshEmissionColor;
  }
  animator->SetEnabled(true);
  animator->Play(_clipName, 0, 0.0f);
}

void RoomAnimationAndSoundPlayer::StopAnimation() {
  platform::log::Trace("RoomAnimationAndSoundPlayer", "StopAnimation");
  platform::Animator* animator = _animator.Get();
  if (animator == nullptr || !animator->IsActiveAndEnabled()) return;
  // Back to the bound default pose before the controller stops.
  animator->Rebind();
  // A zero step applies the rebound pose without moving time on, and has to come before the
  // animator is disabled.
  animator->Advance(0.0f);
  animator->SetEnabled(false);
  if (_useSwitchObject) {
    SetActiveIfSet(_objectToShow, false);
    SetActiveIfSet(_objectToHide, true);
  }
  if (platform::MeshRenderer* mesh = _mesh.Get(); _useMeshEmissionColor && mesh) {
    mesh->material.emissionColor = _defaultMeshEmissionColor;
    mesh->material.emissionEnabled = false;
  }
  StopSound();
}

void RoomAnimationAndSoundPlayer::PlaySound() {
  if (_animationSound.empty()) return;
  if (SoundManager* sound = SoundOf(*this)) sound->PlayEnvironmentSE(_animationSound);
}

void RoomAnimationAndSoundPlayer::StopSound() {
  // StopEnvironmentSE takes no name, so a silent player must not reach it: it could cut off
  // ambience started by another.
  if (_animationSound.empty()) return;
  if (SoundManager* sound = SoundOf(*this)) sound->StopEnvironmentSE();
}

void RoomAnimationAndSoundPlayer::OnAnimationEvent(const std::string& functionName, const std::string&) {
  if (functionName == kPlaySoundEvent) PlaySound();
}

void LightFlicker::Awake() {
  lightComp.Set(GetGameObject().GetComponent<platform::Light>());
  if (platform::Light* light = lightComp.Get()) baseIntensity = light->intensity;
}

void LightFlicker::Update() {
  platform::Light* light = lightComp.Get();
  // Switching flicker off leaves the light at the last intensity written, not at baseIntensity.
  if (!flicker || light == nullptr) return;
  std::uniform_real_distribution<float> seed(0.0f, 1000.0f);
  // A new random coordinate on each update makes successive values jump instead of drifting
  // smoothly with time.
  const float noise = glm::perlin(glm::vec2(seed(_random), GetEngine().Time().time));
  // Negative noise clamps to 0, which holds the light at its lowest level. With baseIntensity 2
  // and flickerIntensity 0.5, noise -0.3 gives 1.5 and noise 0.4 gives 1.7.
  const float n = std::clamp(noise, 0.0f, 1.0f);
  light->intensity = (baseIntensity - flickerIntensity) + n * flickerIntensity;
}

}  // namespace kestrova
