// Loading a scene file against parsing its bytes with simdjson alone (the
// floor of any reader of the same text): K01_Atelier, and the synthetic
// 2,000-area stage of stage_bench.cpp (BM_StageLoadSceneFile there).
#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

void Load(benchmark::State& state, const std::string& text, const char* name) {
  platform::ScratchFolder scratch("kestrova-load-bench");
  platform::Engine engine(platform::EngineSettings{KESTROVA_BENCH_CONTENT, scratch.Path() / "saves"},
                          std::make_unique<platform::FixedDeviceInfo>("English"));
  RegisterGameComponents(engine.Registry());
  for (auto _ : state) {
    if (!engine.LoadSceneFromText(name, text, "bench.scene.json")) state.SkipWithError("load failed");
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_SceneLoadK01(benchmark::State& state) { Load(state, K01Text(), "K01_Atelier"); }
BENCHMARK(BM_SceneLoadK01)->Unit(benchmark::kMicrosecond);

void BM_SimdjsonParseK01(benchmark::State& state) { RawParse(state, K01Text()); }
BENCHMARK(BM_SimdjsonParseK01)->Unit(benchmark::kMicrosecond);

void BM_SimdjsonParseSyntheticStage(benchmark::State& state) { RawParse(state, SyntheticStageText()); }
BENCHMARK(BM_SimdjsonParseSyntheticStage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova
