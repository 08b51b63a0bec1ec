/*
 * Registers the single type ButtonAnimator in the registry the caller passes.
 */
#include "presentation/register_buttons.h"

#include "presentation/button_animator.h"

namespace kestrova {

void RegisterButtonComponents(platform::ComponentRegistry& registry) { registry.Register<ButtonAnimator>(); }

}  // namespace kestrova
