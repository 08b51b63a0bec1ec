#include "aids/register_components.h"

#include "aids/drawing_manager.h"
#include "aids/memo_controller.h"

namespace kestrova {

void RegisterAidsComponents(platform::ComponentRegistry& registry) {
  registry.Register<DrawingManager>();
  registry.Register<MemoController>();
  registry.Register<MemoButton>();
}

}  // namespace kestrova
