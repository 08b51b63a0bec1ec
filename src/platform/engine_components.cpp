#include "platform/engine.h"
#include "platform/ui.h"

namespace kestrova::platform {

void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Register<CanvasGroup>();
  registry.Register<Image>();
  registry.Register<Text>();
}

}  // namespace kestrova::platform
