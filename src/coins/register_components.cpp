/*
 * Adds the four coin dialog controller types to the registry the caller passes in, one Register
 * call per type.
 */
#include "coins/register_components.h"

#include "coins/coin_dialogs.h"

namespace kestrova {

void RegisterCoinComponents(platform::ComponentRegistry& registry) {
  registry.Register<DialogUnlockHintController>();
  registry.Register<DialogUnlockMemoController>();
  registry.Register<DialogAutoAnswerController>();
  registry.Register<DialogCoinShortageController>();
}

}  // namespace kestrova
