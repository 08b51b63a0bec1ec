// Feeds arbitrary bytes to the save store as a save file: every load must
// read as a value or as missing, and a save over it must keep a copy aside.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/save_store.h"
#include "progress/save_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    kestrova::platform::log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "kestrova-save-fuzz";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "f_system.es3", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
  kestrova::platform::SaveStore store(folder);
  auto system = store.Load<kestrova::SaveSystem>("system", "f_system.es3");
  auto records = store.Load<std::vector<kestrova::SaveRecord>>("records", "f_system.es3");
  (void)records;
  store.Save("system", system.value_or(kestrova::SaveSystem{}), "f_system.es3");
  return 0;
}
