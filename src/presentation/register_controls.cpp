#include "presentation/register_controls.h"

#include "presentation/interface_controls.h"
#include "presentation/unlock_key_animator.h"

namespace kestrova {

void RegisterControlComponents(platform::ComponentRegistry& registry) {
  registry.Register<UnlockKeyAnimator>();
  registry.Register<SwitchImage>();
  registry.Register<SelectImage>();
  registry.Register<SwitchButton>();
  registry.Register<CustomButton>();
}

}  // namespace kestrova
