// Makes the coin dialogs known to scene files.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Registers DialogUnlockHintController, DialogUnlockMemoController,
// DialogAutoAnswerController and DialogCoinShortageController.
void RegisterCoinComponents(platform::ComponentRegistry& registry);

}  // namespace kestrova
