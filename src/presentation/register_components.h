// Makes the stage presentation components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers SoundManager under "SoundManager".
void RegisterPresentationComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
