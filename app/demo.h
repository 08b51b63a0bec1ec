// The headless demo: loads the bundled demo scene, raises the screen fades a
// stage raises when it starts, and prints what the frame loop did.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace kestrova::app {

struct DemoOptions {
  std::filesystem::path contentFolder;
  std::filesystem::path saveFolder;
  std::string sceneName = "DemoScene";
  float seconds = 3.0f;
  int fps = 60;
};

// Returns the process exit code.
int RunDemo(const DemoOptions& options, std::ostream& out);

}  // namespace kestrova::app
