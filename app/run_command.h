// `kestrova run`: loads a scene headless and plays a walkthrough script on it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrova::app {

struct RunOptions {
  std::filesystem::path contentFolder;
  std::filesystem::path saveFolder;
  std::string sceneName;
  std::filesystem::path scriptFile;  // empty: play `seconds` and print the state
  int fps = 60;
  float seconds = 3.0f;
  std::string deviceLanguage;  // empty: from the locale
  std::filesystem::path packagedDataFolder;  // empty: contentFolder/packages
  // Draw offscreen (the desktop back end), so the script's `screenshot` works.
  bool render = false;
  // A picture of the last frame, written when the run ends (implies render).
  std::filesystem::path screenshotFile;
};

int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err);

// Loads each scene (all of contentFolder/scenes when `scenes` is empty) and
// reports every problem; returns 0 when all load.
int CheckScenes(const std::filesystem::path& contentFolder, const std::vector<std::string>& scenes,
                std::ostream& out, std::ostream& err);

}  // namespace kestrova::app
