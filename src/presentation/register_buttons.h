// Makes the puzzle elements known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers ButtonAnimator under its type name.
void RegisterButtonComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
