/*
 * Supplies the default animator operations, which just write a trace, except that the two
 * finishing ones also fire OnComplete, and the helpers for sounds, timers and lock shakes. The
 * default start and lock do not lead on to a finish, so a derived class that overrides them has to
 * bring about OnComplete itself.
 */
#include "presentation/base_animator.h"

#include <utility>

#include <glm/vec3.hpp>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(BaseAnimator)

void BaseAnimator::StartAnimation() { platform::log::Trace("BaseAnimator", "StartAnimation"); }

void BaseAnimator::FinishAnimation() {
  platform::log::Trace("BaseAnimator", "FinishAnimation");
  OnComplete.Invoke();
}

void BaseAnimator::LockAnimation() { platform::log::Trace("BaseAnimator", "LockAnimation"); }

void BaseAnimator::FinishLockAnimation() {
  platform::log::Trace("BaseAnimator", "FinishLockAnimation");
  OnComplete.Invoke();
}

void BaseAnimator::ResetAnimation() { platform::log::Trace("BaseAnimator", "ResetAnimation"); }

void BaseAnimator::DisplayLockedMessage() { platform::log::Trace("BaseAnimator", "DisplayLockedMessage"); }

void BaseAnimator::PlaySE(const std::string& name) const {
  if (name.empty()) return;
  // Animators also run in scenes without a stage (item previews, tools), so
  // they go to the sound manager directly rather than through the stage.
  SoundManager* sound = SoundManager::Instance;
  // Instance is one static pointer, so a manager that belongs to a different engine counts as
  // none.
  if (sound == nullptr || &sound->GetEngine() != &GetEngine()) return;
  sound->PlaySE(name);
}

platform::Tween BaseAnimator::DelayedCall(float seconds, std::function<void()> action) {
  // The link drops the timer when this component is destroyed; actions that capture `this` depend
  // on it.
  return GetEngine().Tweens().DelayedCall(seconds, std::move(action), /*ignoreTimeScale=*/true).SetLink(*this);
}

void LockShake::ShakeForLock(platform::Component& owner, platform::Transform& target) const {
  // Written as a negation so that a NaN duration is turned away as well.
  if (!(_shakeDuration > 0.0f)) return;
  owner.GetEngine()
      .Tweens()
      .ShakePosition(target, _shakeDuration, glm::vec3(_shakeStrength), _shakeVibration, _shakeRandomness,
                     _shakeSnapping, _shakeFadeOut)
      .SetLink(owner);
}

}  // namespace kestrova
