// Makes the hint page's components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

void RegisterAidsComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
