// Makes the stage presentation components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers every component type of presentation/ under its type name: the
// sound manager, the animators and the object-state refresher, the puzzle
// elements, and the interface controls.
void RegisterPresentationComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
