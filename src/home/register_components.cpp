#include "home/register_components.h"

#include "home/asset_bundle_manager.h"
#include "home/loading_controller.h"
#include "home/splash_controller.h"

namespace kestrova {

void RegisterHomeComponents(platform::ComponentRegistry& registry) {
  registry.Register<AssetBundleManagerRunner>();
  registry.Register<LoadingController>();
  registry.Register<SplashController>();
  registry.Register<SplashRunState>();
}

}  // namespace kestrova
