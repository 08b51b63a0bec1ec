// Makes the key animator and the interface controls known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers UnlockKeyAnimator, SwitchImage, SelectImage, SwitchButton and
// CustomButton under their type names.
void RegisterControlComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
