#include "toolkit/register_components.h"

#include "toolkit/mot_fader.h"

namespace kestrova {

void RegisterToolkitComponents(platform::ComponentRegistry& registry) { registry.Register<MotFader>(); }

}  // namespace kestrova
