// Makes the home and content components known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers AssetBundleManagerRunner under "AssetBundleManagerRunner".
void RegisterHomeComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
