// Makes the toolkit's components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers MotFader under "MotFader".
void RegisterToolkitComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
