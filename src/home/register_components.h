// Makes the home and content components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers the content-package runner, the splash and loading screens and
// the home screen's components under their type names.
void RegisterHomeComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
