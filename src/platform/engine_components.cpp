/*
 * Fills a registry with the engine's built-in component types, storing for each a factory under
 * its kTypeName that default-constructs it in a scene arena or on the heap.
 */
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/list_view.h"
#include "platform/paged_scroll_view.h"
#include "platform/physics.h"
#include "platform/safe_area.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace kestrova::platform {

// The order of these calls does not matter, as entries are keyed by name; a second type with the
// same kTypeName would silently replace the first one's factory. The factories call new T(), so
// the full class definitions must be included above.
void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Register<AudioSource>();
  registry.Register<CanvasGroup>();
  registry.Register<Image>();
  registry.Register<Text>();
  registry.Register<RawImage>();
  registry.Register<Canvas>();
  registry.Register<RectTransform>();
  registry.Register<Button>();
  registry.Register<Slider>();
  registry.Register<HorizontalLayoutGroup>();
  registry.Register<RecyclingListView>();
  registry.Register<PagedScrollView>();
  registry.Register<SafeAreaCanvas>();
  registry.Register<Camera>();
  registry.Register<Light>();
  registry.Register<MeshRenderer>();
  registry.Register<SpriteRenderer>();
  registry.Register<TextMesh>();
  registry.Register<BoxCollider>();
  registry.Register<PhysicsRaycaster>();
  registry.Register<Animator>();
}

}  // namespace kestrova::platform
