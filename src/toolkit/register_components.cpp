/*
 * Registers the toolkit's components, MotFader and MotSceneLoadManager, with the registry the
 * caller passes in.
 */
#include "toolkit/register_components.h"

#include "toolkit/mot_fader.h"
#include "toolkit/mot_scene_load_manager.h"

namespace kestrova {

void RegisterToolkitComponents(platform::ComponentRegistry& registry) {
  registry.Register<MotFader>();
  registry.Register<MotSceneLoadManager>();
}

}  // namespace kestrova
