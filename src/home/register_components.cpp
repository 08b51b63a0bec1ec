#include "home/register_components.h"

#include "home/asset_bundle_manager.h"

namespace kestrova {

void RegisterHomeComponents(platform::ComponentRegistry& registry) { registry.Register<AssetBundleManagerRunner>(); }

}  // namespace kestrova
