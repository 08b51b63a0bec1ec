// What the window pays on each frame of a still room to learn that nothing
// changed: the picture digest of K01_Atelier's title. "/hot" runs it frame
// after frame with the scene in the caches; "/cold" evicts the caches before
// each one (timed apart), as another process running between two frames of
// a still window does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/picture_digest.h"
#include "platform/scratch_folder.h"

namespace kestrova {
namespace {

struct StillTitle {
  platform::ScratchFolder scratch{"kestrova-digest-bench"};
  std::unique_ptr<platform::Engine> engine;

  StillTitle() {
    engine = std::make_unique<platform::Engine>(
        platform::EngineSettings{KESTROVA_BENCH_CONTENT, scratch.Path() / "saves", KESTROVA_BENCH_PACKAGES},
        std::make_unique<platform::FixedDeviceInfo>("English"));
    RegisterGameComponents(engine->Registry());
    if (!engine->LoadScene("K01_Atelier")) return;
    // The title's opening plays out; then the room is still.
    for (int i = 0; i < 600; ++i) engine->Step(1.0f / 60.0f);
  }
};

// Writes over a buffer larger than the last-level cache.
void EvictCaches() {
  static std::vector<std::uint64_t> junk(8u << 20);  // 64 MB
  for (std::size_t i = 0; i < junk.size(); i += 8) junk[i] += i;
  benchmark::ClobberMemory();
}

// Still frames of the title, each stepped and, with `withDigest`, digested;
// with the range argument set, the caches are evicted before each (untimed).
void PlayStillTitle(benchmark::State& state, bool withDigest) {
  StillTitle title;
  if (title.engine->Roots().empty()) {
    state.SkipWithError("K01_Atelier did not load");
    return;
  }
  const bool cold = state.range(0) != 0;
  platform::PictureDigest digest;
  const std::uint64_t first = withDigest ? digest.Compute(*title.engine) : 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      EvictCaches();
      state.ResumeTiming();
    }
    title.engine->Step(1.0f / 60.0f);
    if (withDigest && digest.Compute(*title.engine) != first) state.SkipWithError("the still title's digest moved");
  }
  if (withDigest) state.counters["objects"] = static_cast<double>(title.engine->ObjectCount());
}

void BM_PictureDigestStillTitle(benchmark::State& state) { PlayStillTitle(state, true); }
BENCHMARK(BM_PictureDigestStillTitle)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same frames without the digest: what the step itself costs.
void BM_StillTitleStep(benchmark::State& state) { PlayStillTitle(state, false); }
BENCHMARK(BM_StillTitleStep)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova
