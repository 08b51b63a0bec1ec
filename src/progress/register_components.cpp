/*
 * Registers the save data, mission and badge component types with the given registry; a new
 * progress component needs its own line here to be usable from scene files.
 */
#include "progress/register_components.h"

#include "progress/badge_collection.h"
#include "progress/mission_controller.h"
#include "progress/save_data_controller.h"

namespace kestrova {

void RegisterProgressComponents(platform::ComponentRegistry& registry) {
  registry.Register<SaveDataController>();
  registry.Register<MissionController>();
  registry.Register<MissionCellView>();
  registry.Register<BadgeCollectionController>();
  registry.Register<BadgeCollectionCellView>();
  registry.Register<BadgeStateManager>();
}

}  // namespace kestrova
