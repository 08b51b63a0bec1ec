#include "home/register_components.h"

#include "home/asset_bundle_manager.h"
#include "home/loading_controller.h"
#include "home/splash_controller.h"
#include "home/home_scene_manager.h"
#include "home/stage_select_cell_view.h"

namespace kestrova {

void RegisterHomeComponents(platform::ComponentRegistry& registry) {
  registry.Register<AssetBundleManagerRunner>();
  registry.Register<LoadingController>();
  registry.Register<SplashController>();
  registry.Register<SplashRunState>();
  registry.Register<HomeSceneManager>();
  registry.Register<HomeSwitchImage>();
  registry.Register<HomeButton>();
  registry.Register<StageSelectMasterCellView>();
  registry.Register<StageSelectDetailCellView>();
}

}  // namespace kestrova
