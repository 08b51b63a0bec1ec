// Feeds arbitrary bytes to the scene reader: it must report errors, never
// crash, hang or leak, whatever a scene file holds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One folder per fuzzing process, so parallel workers never share files.
  static const kestrova::platform::ScratchFolder scratch = [] {
    kestrova::platform::log::SetEnabled(false);
    return kestrova::platform::ScratchFolder("kestrova-scene-fuzz");
  }();
  if (!scratch.Ok()) return 0;
  const std::filesystem::path& folder = scratch.Path();
  kestrova::platform::Engine engine(kestrova::platform::EngineSettings{folder, folder / "saves"},
                                    std::make_unique<kestrova::platform::FixedDeviceInfo>("English"));
  kestrova::RegisterGameComponents(engine.Registry());
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (engine.LoadSceneFromText("Fuzz", text, "fuzz.scene.json")) {
    for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
  }
  return 0;
}
