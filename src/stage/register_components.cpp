#include "stage/register_components.h"

#include "stage/gimmick_manager.h"
#include "stage/list_item_button.h"
#include "stage/localize_touch_area_image.h"
#include "stage/stage_button.h"
#include "stage/stage_components.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"
#include "stage/uploader.h"

namespace kestrova {

void RegisterStageComponents(platform::ComponentRegistry& registry) {
  // The hub and the records it reads from the scene.
  registry.Register<StageManager>();
  registry.Register<RoomInfo>();
  registry.Register<ItemInfo>();
  registry.Register<MessageDataBase>();
  registry.Register<PurposeDataBase>();

  // Touch areas, their pictures and the item popup's ray caster.
  registry.Register<TouchEvent>();
  registry.Register<TouchAreaImage>();
  registry.Register<LocalizeTouchAreaImage>();
  registry.Register<RenderTextureRaycaster>();

  // Puzzles.
  registry.Register<GimmickManager>();

  // The inventory cells and the stage's buttons.
  registry.Register<ListItemButton>();
  registry.Register<StageButton>();

  // The play-statistics uploads.
  registry.Register<Uploader>();
}

}  // namespace kestrova
