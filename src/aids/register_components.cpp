/*
 * Hands the drawing, memo and hint component types to the registry passed in, one Register call
 * per type; another type needs its own include and call.
 */
#include "aids/register_components.h"

#include "aids/drawing_manager.h"
#include "aids/hint_controller.h"
#include "aids/memo_controller.h"

namespace kestrova {

void RegisterAidsComponents(platform::ComponentRegistry& registry) {
  registry.Register<DrawingManager>();
  registry.Register<MemoController>();
  registry.Register<MemoButton>();
  registry.Register<HintController>();
  registry.Register<HintTextCellView>();
  registry.Register<HintImageCellView>();
  registry.Register<HintItemImageCellView>();
  registry.Register<HintButton>();
}

}  // namespace kestrova
