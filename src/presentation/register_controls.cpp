/*
 * Registers the key animator, the interface controls, the picture and the view adjuster in the
 * caller's registry. LocalizeText is not among them; RegisterPresentationComponents registers it
 * along with these seven.
 */
#include "presentation/register_controls.h"

#include "presentation/fov_adjuster.h"
#include "presentation/interface_controls.h"
#include "presentation/localize_image.h"
#include "presentation/unlock_key_animator.h"

namespace kestrova {

void RegisterControlComponents(platform::ComponentRegistry& registry) {
  registry.Register<UnlockKeyAnimator>();
  registry.Register<SwitchImage>();
  registry.Register<SelectImage>();
  registry.Register<SwitchButton>();
  registry.Register<CustomButton>();
  registry.Register<LocalizeImage>();
  registry.Register<FovAdjuster>();
}

}  // namespace kestrova
