// Makes the home and content components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers the content-package runner and the home screen's components.
void RegisterHomeComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
