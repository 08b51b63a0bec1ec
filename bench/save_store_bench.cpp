// Cost of saving and loading through the save store: the system record and a
// 500-entry list of earned records. Saves include the fsyncs.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include "platform/save_store.h"
#include "progress/save_records.h"

namespace kestrova {
namespace {

using platform::SaveStore;

namespace fs = std::filesystem;

// The game's own records: the system record and a long list of earned records.
SaveSystem MakeSystem() {
  SaveSystem system;
  system.systemLoginSavedTime = "2026-06-11 08:30:00";
  system.systemGetFreeCoinSavedTime = "2026-06-10 21:15:42";
  system.systemGetFreeCoinCount = 3;
  system.systemMyCoins = 4200;
  system.systemAvailableMemo = true;
  return system;
}

std::vector<SaveRecord> MakeRecords() {
  std::vector<SaveRecord> records(500);
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].recordId = "s01_stage" + std::to_string(i) + "_badge002";
    records[i].unlockRecord = true;
    records[i].recordGetDate = "2026-06-11 08:30:00";
  }
  return records;
}

// A save folder that exists for one benchmark run.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "kestrova_save_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) _path = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!_path.empty()) fs::remove_all(_path, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const fs::path& Path() const { return _path; }

 private:
  fs::path _path;
};

template <class T>
void BenchSave(benchmark::State& state, const T& value) {
  BenchFolder folder;
  SaveStore store(folder.Path());
  for (auto _ : state) {
    if (!store.Save("value", value, "f_bench.es3")) state.SkipWithError("save failed");
  }
}

template <class T>
void BenchLoad(benchmark::State& state, const T& value) {
  BenchFolder folder;
  SaveStore store(folder.Path());
  if (!store.Save("value", value, "f_bench.es3")) state.SkipWithError("save failed");
  for (auto _ : state) {
    std::optional<T> loaded = store.Load<T>("value", "f_bench.es3");
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}

void BM_SaveSystemRecord(benchmark::State& state) { BenchSave(state, MakeSystem()); }
void BM_LoadSystemRecord(benchmark::State& state) { BenchLoad(state, MakeSystem()); }
void BM_SaveRecordList500(benchmark::State& state) { BenchSave(state, MakeRecords()); }
void BM_LoadRecordList500(benchmark::State& state) { BenchLoad(state, MakeRecords()); }

BENCHMARK(BM_SaveSystemRecord);
BENCHMARK(BM_LoadSystemRecord);
BENCHMARK(BM_SaveRecordList500);
BENCHMARK(BM_LoadRecordList500);

}  // namespace
}  // namespace kestrova
