/*
 * Registers six types in the caller's registry, all of which RegisterPresentationComponents
 * registers as well. LightFlicker has no header of its own here: it comes with the room player's.
 */
#include "presentation/register_animators2.h"

#include "presentation/camera_animator.h"
#include "presentation/free_animator.h"
#include "presentation/repeat_object_animator.h"
#include "presentation/room_animation_and_sound_player.h"

namespace kestrova {

void RegisterMoreAnimatorComponents(platform::ComponentRegistry& registry) {
  registry.Register<FreeAnimator>();
  registry.Register<MultiFreeAnimator>();
  registry.Register<RepeatObjectAnimator>();
  registry.Register<CameraAnimator>();
  registry.Register<RoomAnimationAndSoundPlayer>();
  registry.Register<LightFlicker>();
}

}  // namespace kestrova
