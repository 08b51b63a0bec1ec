#include "presentation/register_components.h"

#include "presentation/sound_manager.h"

namespace kestrova {

void RegisterPresentationComponents(platform::ComponentRegistry& registry) { registry.Register<SoundManager>(); }

}  // namespace kestrova
