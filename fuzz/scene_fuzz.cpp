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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    kestrova::platform::log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  const auto folder = std::filesystem::temp_directory_path() / "kestrova-scene-fuzz";
  kestrova::platform::Engine engine(kestrova::platform::EngineSettings{folder, folder / "saves"},
                                    std::make_unique<kestrova::platform::FixedDeviceInfo>("English"));
  kestrova::RegisterGameComponents(engine.Registry());
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (engine.LoadSceneFromText("Fuzz", text, "fuzz.scene.json")) {
    for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
  }
  return 0;
}
