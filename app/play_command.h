// `kestrova play`: opens the desktop window at the splash (which goes on to
// the home screen), or on a stage scene as the player
// left it (the saved game, or a new game when nothing is saved) and plays it
// with the mouse or a touch screen until the window closes; or plays a
// walkthrough script in the window, every tap a mouse event on the window's
// own event queue.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrova::platform {
class Camera;
class Engine;
}  // namespace kestrova::platform

namespace kestrova::app {

struct PlayOptions {
  std::filesystem::path contentFolder;
  std::filesystem::path saveFolder;
  std::string sceneName = "SplashScene";  // the whole game: splash, then home
  int width = 480;  // the window's first size, in screen points
  int height = 800;
  bool fullscreen = false;
  std::filesystem::path packagedDataFolder;  // empty: contentFolder/packages
  std::filesystem::path soundsFolder;        // empty: silent
  std::string deviceLanguage;                // empty: from the locale
  int frames = 0;                            // close after this many frames (smoke tests); 0: when the window closes
  std::vector<std::filesystem::path> scriptFiles;  // walkthroughs played in turn in the window; none: the player plays
  int fps = 60;                              // the script's frame rate
  bool consentForm = false;                  // ask for the ads consent on this start
  std::filesystem::path settingsFile;        // empty: the user's settings file
  std::string network;                       // "on", "off", empty: from the device
};

// The exit code when there is no display to open a window on (scripts fall
// back to a headless run).
inline constexpr int kNoDisplayExitCode = 3;

// The stage's main camera while it is on; null when there is no stage or
// its camera is off (the renderer then takes the first screen camera).
const platform::Camera* StageMainCamera(platform::Engine& engine);

// 0 when the window was closed (or the script played through), 1 when the
// scene did not load or a script step failed, 2 for an unreadable script, 3
// when there is no display for the player's window (or the program was
// built without the desktop back end). A script runs offscreen when there is
// no display.
int PlayScene(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestrova::app
