// Feeds arbitrary bytes to the save store as one of the game's save files (a
// stage's progress and hint files, or any of the global records), read by the
// game's own readers: every load must read as a value or as missing, and the
// saves that follow must work over it (a damaged file goes aside first).
// The first byte picks the file; the rest is its content.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "constants/app_property.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "platform/scratch_folder.h"
#include "progress/global_records.h"
#include "progress/save_records.h"
#include "stage/stage_progress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One folder per fuzzing process, so parallel workers never share files.
  static const kestrova::platform::ScratchFolder scratch = [] {
    kestrova::platform::log::SetEnabled(false);
    return kestrova::platform::ScratchFolder("kestrova-save-fuzz");
  }();
  if (!scratch.Ok() || size == 0) return 0;
  namespace fs = std::filesystem;
  using namespace kestrova;
  using namespace kestrova::AppProperty::Define;
  const std::string stageId = "Series01_Stage01";
  const std::string files[] = {"f_" + stageId + ".es3",
                               "f_" + stageId + "_hints.es3",
                               std::string(FILE_NAME_SYSTEM),
                               std::string(FILE_NAME_CONFIG),
                               std::string(FILE_NAME_RECORDS),
                               std::string(FILE_NAME_MISSION),
                               std::string(FILE_NAME_SEND_DATAS)};
  const std::string& file = files[data[0] % std::size(files)];

  const fs::path folder = scratch.Path() / "saves";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  std::ofstream(folder / file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

  platform::SaveStore store(folder);
  const SaveSystem system = LoadSystem(store);
  (void)LoadConfig(store);
  (void)LoadConfigLanguage(store);
  std::vector<SaveRecord> records = LoadRecordList(store);
  (void)LoadMissionList(store);
  (void)LoadSendDataList(store);
  StageProgress progress;
  progress.Reset(store, stageId);
  progress.Load();
  (void)progress.LoadSavedRoomId();

  // Saves over whatever was there.
  SaveSystemRecord(store, system);
  records.push_back(SaveRecord{});
  store.Save(std::string(STR_RECORDS), records, std::string(FILE_NAME_RECORDS));
  progress.AddItem("item_fuzz", true);
  progress.SaveProcessForKeyEvent("ke_fuzz");
  progress.SaveProcessForRoom("r01");
  return 0;
}
