#include "aids/register_components.h"

#include "aids/hint_controller.h"

namespace kestrova {

void RegisterAidsComponents(platform::ComponentRegistry& registry) {
  registry.Register<HintController>();
  registry.Register<HintTextCellView>();
  registry.Register<HintImageCellView>();
  registry.Register<HintItemImageCellView>();
  registry.Register<HintButton>();
}

}  // namespace kestrova
