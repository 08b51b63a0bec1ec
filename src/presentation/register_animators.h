// Makes the stage animators and the object-state refresher known to scene
// files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers BaseAnimator, ObjectAnimator, AnimationAnimator and
// ObjectStateManager under their type names.
void RegisterAnimatorComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
