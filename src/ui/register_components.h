// Makes the stage interface components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers DialogOkController, DialogSelectController,
// LoadingAnimationController, PopupController and ResultController under
// their class names.
void RegisterUiComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
