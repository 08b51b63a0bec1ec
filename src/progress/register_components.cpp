#include "progress/register_components.h"

#include "progress/save_data_controller.h"

namespace kestrova {

void RegisterProgressComponents(platform::ComponentRegistry& registry) {
  registry.Register<SaveDataController>();
}

}  // namespace kestrova
