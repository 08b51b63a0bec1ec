// Makes the free, repeat and camera animators and the room ambience player
// known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers FreeAnimator, MultiFreeAnimator, RepeatObjectAnimator,
// CameraAnimator, RoomAnimationAndSoundPlayer and LightFlicker under their
// type names.
void RegisterMoreAnimatorComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
