// Registers every component type of the game with an engine, so scene files
// can name them.
#pragma once

#include "platform/engine.h"

namespace kestrova {

void RegisterGameComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
