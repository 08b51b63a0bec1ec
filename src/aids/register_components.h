#pragma once

#include "platform/engine.h"

namespace kestrova {

// The hint and memo components.
void RegisterAidsComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
