// Time as the frame loop pushes it in. Game code reads time only from here.
#pragma once

#include <cstdint>

namespace kestrova::platform {

struct FrameTime {
  float deltaTime = 0.0f;          // scaled duration of the current frame
  float unscaledDeltaTime = 0.0f;  // real duration of the current frame
  float time = 0.0f;               // scaled time since start
  float unscaledTime = 0.0f;       // unscaled time since start
  float realtimeSinceStartup = 0.0f;
  float timeScale = 1.0f;
  std::int64_t frameCount = 0;     // 1 during the first frame
  int targetFrameRate = 60;        // what the driver should aim for
  bool vSync = true;
};

}  // namespace kestrova::platform
