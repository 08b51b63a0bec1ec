/*
 * Registers the toolkit and progress component types, in that order, with the given registry.
 */
#include "home/game_components.h"

#include "progress/register_components.h"
#include "toolkit/register_components.h"

namespace kestrova {

void RegisterGameComponents(platform::ComponentRegistry& registry) {
  RegisterToolkitComponents(registry);
  RegisterProgressComponents(registry);
}

}  // namespace kestrova
