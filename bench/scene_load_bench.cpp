// Loading a scene file against parsing its bytes with simdjson alone (the
// floor of any reader of the same text): K01_Atelier, and the synthetic
// 2,000-area stage of stage_bench.cpp (BM_StageLoadSceneFile there).
// A scene change pays two things: reading and starting the new scene, and
// freeing the old one. BM_SceneLoadK01 and BM_StageLoadSceneFile time both
// together; the "Alone" ones time only the load (the old scene is freed
// outside the timed part), the "Free" ones only freeing a loaded scene.
// BM_StageLoadAndFree is BM_StageLoadSceneFile on the engine of the other two.
#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/scratch_folder.h"

namespace kestrova {

std::string SyntheticStageText();  // stage_bench.cpp

namespace {

std::string K01Text() {
  std::ifstream in(std::filesystem::path(KESTROVA_BENCH_CONTENT) / "scenes" / "K01_Atelier.scene.json",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void RawParse(benchmark::State& state, const std::string& text) {
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(text);
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

// A scene with no objects: loading it frees the scene before it.
constexpr std::string_view kEmptyScene = R"({"format": "kestrova-scene", "version": 1, "objects": []})";

struct LoadBench {
  platform::ScratchFolder scratch{"kestrova-load-bench"};
  platform::Engine engine{platform::EngineSettings{KESTROVA_BENCH_CONTENT, scratch.Path() / "saves"},
                          std::make_unique<platform::FixedDeviceInfo>("English")};
  LoadBench() { RegisterGameComponents(engine.Registry()); }
  bool Clear() { return engine.LoadSceneFromText("Empty", kEmptyScene, "empty.scene.json"); }
};

void Load(benchmark::State& state, const std::string& text, const char* name) {
  LoadBench bench;
  for (auto _ : state) {
    if (!bench.engine.LoadSceneFromText(name, text, "bench.scene.json")) state.SkipWithError("load failed");
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

void LoadAlone(benchmark::State& state, const std::string& text, const char* name) {
  LoadBench bench;
  for (auto _ : state) {
    state.PauseTiming();
    if (!bench.Clear()) state.SkipWithError("clear failed");
    state.ResumeTiming();
    if (!bench.engine.LoadSceneFromText(name, text, "bench.scene.json")) state.SkipWithError("load failed");
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

void Free(benchmark::State& state, const std::string& text, const char* name) {
  LoadBench bench;
  for (auto _ : state) {
    state.PauseTiming();
    if (!bench.engine.LoadSceneFromText(name, text, "bench.scene.json")) state.SkipWithError("load failed");
    state.ResumeTiming();
    if (!bench.Clear()) state.SkipWithError("clear failed");
  }
}

void BM_SceneLoadK01(benchmark::State& state) { Load(state, K01Text(), "K01_Atelier"); }
BENCHMARK(BM_SceneLoadK01)->Unit(benchmark::kMicrosecond);

void BM_SceneLoadAloneK01(benchmark::State& state) { LoadAlone(state, K01Text(), "K01_Atelier"); }
BENCHMARK(BM_SceneLoadAloneK01)->Unit(benchmark::kMicrosecond);

void BM_SceneFreeK01(benchmark::State& state) { Free(state, K01Text(), "K01_Atelier"); }
BENCHMARK(BM_SceneFreeK01)->Unit(benchmark::kMicrosecond);

// As BM_StageLoadSceneFile, beside its two parts on the same engine setup.
void BM_StageLoadAndFree(benchmark::State& state) { Load(state, SyntheticStageText(), "S99_Bench"); }
BENCHMARK(BM_StageLoadAndFree)->Unit(benchmark::kMicrosecond);

void BM_StageLoadAlone(benchmark::State& state) { LoadAlone(state, SyntheticStageText(), "S99_Bench"); }
BENCHMARK(BM_StageLoadAlone)->Unit(benchmark::kMicrosecond);

void BM_StageFree(benchmark::State& state) { Free(state, SyntheticStageText(), "S99_Bench"); }
BENCHMARK(BM_StageFree)->Unit(benchmark::kMicrosecond);

void BM_SimdjsonParseK01(benchmark::State& state) { RawParse(state, K01Text()); }
BENCHMARK(BM_SimdjsonParseK01)->Unit(benchmark::kMicrosecond);

void BM_SimdjsonParseSyntheticStage(benchmark::State& state) { RawParse(state, SyntheticStageText()); }
BENCHMARK(BM_SimdjsonParseSyntheticStage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova
