// Makes the key animator, the interface controls, the two-language picture
// and the camera view adjuster known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers UnlockKeyAnimator, SwitchImage, SelectImage, SwitchButton,
// CustomButton, LocalizeImage and FovAdjuster under their type names.
void RegisterControlComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
