// Frame pacing: the game runs with vertical sync off at a chosen rate.
#pragma once

#include "platform/engine.h"

namespace kestrova {

// Vertical sync off and the target frame rate set to `fps`.
inline void ChangeFrameRate(platform::Engine& engine, int fps) {
  engine.SetVSync(false);
  engine.SetTargetFrameRate(fps);
}

}  // namespace kestrova
