/*
 * Hands the registry each component type of the stage interface, one call per type, so that scene
 * files can name them. A new type that scenes are to use needs its own line here.
 */
#include "ui/register_components.h"

#include "ui/credit_controller.h"
#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"
#include "ui/menu_controller.h"
#include "ui/loading_animation_controller.h"
#include "ui/popup_controller.h"
#include "ui/post_controller.h"
#include "ui/result_controller.h"
#include "ui/story_button.h"
#include "ui/story_controller.h"
#include "ui/stage_title_controller.h"
#include "ui/tutorial_controller.h"

namespace kestrova {

void RegisterUiComponents(platform::ComponentRegistry& registry) {
  registry.Register<DialogOkController>();
  registry.Register<DialogSelectController>();
  registry.Register<MenuController>();
  registry.Register<MenuButton>();
  registry.Register<LoadingAnimationController>();
  registry.Register<PopupController>();
  registry.Register<PostController>();
  // A button type is registered apart from its controller, because it is a component of its own
  // that points to the controller through a reference.
  registry.Register<PostButton>();
  registry.Register<ResultController>();
  registry.Register<CreditController>();
  registry.Register<StoryController>();
  registry.Register<StoryButton>();
  registry.Register<StoryOnNewGame>();
  registry.Register<StageTitleController>();
  registry.Register<TutorialController>();
}

}  // namespace kestrova
