#include "ui/register_components.h"

#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"
#include "ui/popup_controller.h"
#include "ui/result_controller.h"
#include "ui/stage_title_controller.h"
#include "ui/tutorial_controller.h"

namespace kestrova {

void RegisterUiComponents(platform::ComponentRegistry& registry) {
  registry.Register<DialogOkController>();
  registry.Register<DialogSelectController>();
  registry.Register<PopupController>();
  registry.Register<ResultController>();
  registry.Register<StageTitleController>();
  registry.Register<TutorialController>();
}

}  // namespace kestrova
