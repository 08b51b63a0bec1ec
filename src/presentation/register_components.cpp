#include "presentation/register_components.h"

#include "presentation/animation_animator.h"
#include "presentation/base_animator.h"
#include "presentation/button_animator.h"
#include "presentation/camera_animator.h"
#include "presentation/fov_adjuster.h"
#include "presentation/free_animator.h"
#include "presentation/interface_controls.h"
#include "presentation/localize_image.h"
#include "presentation/localize_text.h"
#include "presentation/object_animator.h"
#include "presentation/object_state_manager.h"
#include "presentation/repeat_object_animator.h"
#include "presentation/room_animation_and_sound_player.h"
#include "presentation/sound_manager.h"
#include "presentation/unlock_key_animator.h"

namespace kestrova {

void RegisterPresentationComponents(platform::ComponentRegistry& registry) {
  // Sound.
  registry.Register<SoundManager>();

  // The stage animators and the object-state refresher.
  registry.Register<BaseAnimator>();
  registry.Register<ObjectAnimator>();
  registry.Register<AnimationAnimator>();
  registry.Register<ObjectStateManager>();

  // The free, repeat and camera animators, the room ambience player.
  registry.Register<FreeAnimator>();
  registry.Register<MultiFreeAnimator>();
  registry.Register<RepeatObjectAnimator>();
  registry.Register<CameraAnimator>();
  registry.Register<RoomAnimationAndSoundPlayer>();
  registry.Register<LightFlicker>();

  // Puzzle elements.
  registry.Register<ButtonAnimator>();

  // The key animator, the interface controls, the two-language picture and
  // the camera view adjuster.
  registry.Register<UnlockKeyAnimator>();
  registry.Register<SwitchImage>();
  registry.Register<SelectImage>();
  registry.Register<SwitchButton>();
  registry.Register<CustomButton>();
  registry.Register<LocalizeImage>();
  registry.Register<LocalizeText>();
  registry.Register<FovAdjuster>();
}

}  // namespace kestrova
