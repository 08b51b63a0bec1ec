// `kestrova play`: opens the desktop window on a stage scene, started as a
// new game, and plays it with the mouse or a touch screen until the window
// closes.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace kestrova::platform {
class Camera;
class Engine;
}  // namespace kestrova::platform

namespace kestrova::app {

struct PlayOptions {
  std::filesystem::path contentFolder;
  std::filesystem::path saveFolder;
  std::string sceneName = "K01_Atelier";  // the first real stage
  int width = 480;  // the window's first size, in screen points
  int height = 800;
  bool fullscreen = false;
  std::filesystem::path packagedDataFolder;  // empty: contentFolder/packages
  std::filesystem::path soundsFolder;        // empty: silent
  std::string deviceLanguage;                // empty: from the locale
  int frames = 0;                            // close after this many frames (smoke tests); 0: when the window closes
};

// The exit code when there is no display to open a window on (scripts fall
// back to a headless run).
inline constexpr int kNoDisplayExitCode = 3;

// The stage's main camera while it is on; null when there is no stage or
// its camera is off (the renderer then takes the first screen camera).
const platform::Camera* StageMainCamera(platform::Engine& engine);

// 0 when the window was closed, 1 when the scene did not load, 3 when there
// is no display (or the program was built without the desktop back end).
int PlayScene(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestrova::app
