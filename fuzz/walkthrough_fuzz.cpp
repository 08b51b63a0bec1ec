// Feeds arbitrary text to the walkthrough parser: a bad script is refused
// with a line number, never a crash. A script that parses is then played on
// the small stage S00_Mini, headless, when its waits fit a short budget: no
// sequence of actions may crash the game or the script runner.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <variant>

#include "game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scratch_folder.h"
#include "stage/walkthrough.h"

namespace {

// The frames a script may take at most, at 60 frames a second.
double FrameBudget(const kestrova::Walkthrough& script) {
  double frames = 0.0;
  for (const auto& command : script.Commands()) {
    if (const auto* wait = std::get_if<kestrova::walk::Wait>(&command.action)) frames += wait->seconds * 60.0;
    if (const auto* settle = std::get_if<kestrova::walk::Settle>(&command.action)) frames += settle->seconds * 60.0;
    if (const auto* step = std::get_if<kestrova::walk::Step>(&command.action)) frames += step->frames;
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One folder per fuzzing process, so parallel workers never share saves.
  static const kestrova::platform::ScratchFolder scratch = [] {
    kestrova::platform::log::SetEnabled(false);
    return kestrova::platform::ScratchFolder("kestrova-walkthrough-fuzz");
  }();
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto script = kestrova::Walkthrough::Parse(text, "fuzz.walk", error);
  if (!script && error.rfind("fuzz.walk:", 0) != 0) __builtin_trap();  // every refusal names its line
  if (!script || !scratch.Ok() || FrameBudget(*script) > 2400.0) return 0;

  namespace fs = std::filesystem;
  const fs::path saves = scratch.Path() / "saves";
  std::error_code ignored;
  fs::remove_all(saves, ignored);
  kestrova::platform::Engine engine(kestrova::platform::EngineSettings{KESTROVA_FUZZ_CONTENT, saves},
                                    std::make_unique<kestrova::platform::FixedDeviceInfo>("English"));
  kestrova::RegisterGameComponents(engine.Registry());
  if (!engine.LoadScene("S00_Mini")) __builtin_trap();  // the fixture itself must load
  std::ostringstream out;
  std::ostringstream err;
  script->Run(engine, out, err);
  return 0;
}
