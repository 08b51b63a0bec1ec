// Makes the home and content components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers the home and content components (AssetBundleManagerRunner,
// LoadingController, SplashController, SplashRunState) under their type names.
void RegisterHomeComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
