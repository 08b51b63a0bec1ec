// Cost of saving and loading through the save store: the system record and a
// 500-entry list of earned records. Saves outside an action include the
// fsyncs. The commit benchmarks measure one player action (a stage file's
// items and key events, and the system record): what it costs the main
// thread, how long until it is on disk, and a bare write + fsync + rename of
// the same bytes for comparison.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/save_store.h"
#include "progress/save_records.h"

namespace kestrova {
namespace {

using platform::Json;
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

// A stage file as one action leaves it: 30 items and 40 key events.
Json MakeStageItems() {
  Json items = Json::array();
  for (int i = 0; i < 30; ++i) {
    items.push_back({{"itemId", "item_" + std::to_string(i)}, {"itemStateId", "state_1"}, {"isUsed", i % 3 == 0}});
  }
  return items;
}
Json MakeKeyEvents() {
  Json events = Json::array();
  for (int i = 0; i < 40; ++i) events.push_back({{"keyEventId", "key_" + std::to_string(i)}, {"isExecuted", true}});
  return events;
}

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void Percentiles(benchmark::State& state, std::vector<double>& samples, const std::string& prefix) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))]; };
  state.counters[prefix + "_p50_us"] = at(0.50);
  state.counters[prefix + "_p99_us"] = at(0.99);
}

// One action's saves in memory, then the hand-over to the writer: the part
// the player's frame pays ("action": the saves and the hand-over; "commit":
// the hand-over alone). The writer is waited for outside the timing.
void BM_CommitMainThread(benchmark::State& state) {
  BenchFolder folder;
  SaveStore store(folder.Path());
  const Json items = MakeStageItems();
  const Json events = MakeKeyEvents();
  std::vector<double> actions;
  std::vector<double> commits;
  std::int64_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Json changedItems = items;
    changedItems[0]["itemStateId"] = "state_" + std::to_string(++round);
    Json changedEvents = events;
    state.ResumeTiming();
    const auto start = Clock::now();
    store.BeginAction();
    // Moved in, as Save<T> hands over the value it converted.
    store.SaveJson("items", "list<SaveItem>", std::move(changedItems), "f_s1_001.es3");
    store.SaveJson("keyEvents", "list<SaveKeyEvent>", std::move(changedEvents), "f_s1_001.es3");
    store.Save("coins", round, "f_system.es3");
    const auto handOver = Clock::now();
    store.EndAction();
    const auto end = Clock::now();
    actions.push_back(Micros(end - start));
    commits.push_back(Micros(end - handOver));
    state.PauseTiming();
    if (!store.WaitForWriter()) state.SkipWithError("commit failed");
    state.ResumeTiming();
  }
  Percentiles(state, actions, "action");
  Percentiles(state, commits, "commit");
}

// From the end of the action until its files are on disk, for one file and
// for two (which adds the journal).
void BM_CommitToDisk(benchmark::State& state) {
  BenchFolder folder;
  SaveStore store(folder.Path());
  const bool twoFiles = state.range(0) == 2;
  const Json items = MakeStageItems();
  std::vector<double> samples;
  std::int64_t round = 0;
  for (auto _ : state) {
    store.BeginAction();
    Json changed = items;
    changed[0]["itemStateId"] = "state_" + std::to_string(++round);
    store.SaveJson("items", "list<SaveItem>", changed, "f_s1_001.es3");
    if (twoFiles) store.Save("coins", round, "f_system.es3");
    const auto start = Clock::now();
    store.EndAction();
    if (!store.WaitForWriter()) state.SkipWithError("commit failed");
    const auto took = Clock::now() - start;
    samples.push_back(Micros(took));
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  Percentiles(state, samples, "disk");
}

// The floor: the same bytes written under a new name, flushed, renamed over
// the file and the folder flushed, with plain calls.
void BM_BareWriteFsyncRename(benchmark::State& state) {
  BenchFolder folder;
  Json document = {{"format", "kestrova-save"}, {"version", 1}, {"entries", Json::object()}};
  document["entries"]["items"] = {{"type", "list<SaveItem>"}, {"value", MakeStageItems()}};
  const std::string text = document.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
  const std::string target = (folder.Path() / "f_s1_001.es3").string();
  std::vector<double> samples;
  int round = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::string temp = target + "." + std::to_string(++round) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0) {
      state.SkipWithError("write failed");
    }
    ::close(fd);
    if (::rename(temp.c_str(), target.c_str()) != 0) state.SkipWithError("rename failed");
    int dir = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
    const auto took = Clock::now() - start;
    samples.push_back(Micros(took));
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  Percentiles(state, samples, "disk");
}

BENCHMARK(BM_CommitMainThread);
BENCHMARK(BM_CommitToDisk)->Arg(1)->Arg(2)->UseManualTime();
BENCHMARK(BM_BareWriteFsyncRename)->UseManualTime();
BENCHMARK(BM_SaveSystemRecord);
BENCHMARK(BM_LoadSystemRecord);
BENCHMARK(BM_SaveRecordList500);
BENCHMARK(BM_LoadRecordList500);

}  // namespace
}  // namespace kestrova
