// Makes the progress components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

void RegisterProgressComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
