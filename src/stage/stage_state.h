// The state of a running stage as one JSON object: what `kestrova run`
// prints at the end and a walkthrough's `print` writes.
#pragma once

#include "platform/fields_fwd.h"

namespace kestrova {

namespace platform {
class Engine;
}

// Frame, time and scene; for a stage: room, selection, popup, message,
// touch gate, puzzles, the open message's line, dialogs, the stage's
// records and the result screen; and the contents of every save file.
platform::Json StageStateJson(platform::Engine& engine);

}  // namespace kestrova
