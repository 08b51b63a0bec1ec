// Makes the stage runtime's components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers the stage runtime's component types.
void RegisterStageComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
