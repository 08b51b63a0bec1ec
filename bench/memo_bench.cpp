// The memo pad's drawing: one stroke segment, and the memory five pages
// hold after a long session of strokes.
//
//   ./build/release/bench/kestrova_bench --benchmark_filter=Memo
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "aids/drawing_surface.h"

namespace kestrova {
namespace {

// One segment of a stroke: a 300-pixel diagonal line at the pen's
// thickness (5) or the eraser's (20), inside a stroke so the history's
// tile copies are part of the cost.
void BM_MemoStrokeSegment(benchmark::State& state) {
  const int thickness = static_cast<int>(state.range(0));
  DrawingSurface surface;
  float offset = 0.0f;
  for (auto _ : state) {
    surface.BeginStroke();
    surface.DrawLine({100.0f + offset, 200.0f}, {400.0f + offset, 500.0f}, thickness, 0x000000FFu);
    surface.EndStroke();
    offset = offset > 400.0f ? 0.0f : offset + 7.0f;
    benchmark::DoNotOptimize(surface.Texture()->Pixels().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoStrokeSegment)->Arg(5)->Arg(20);

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// 500 strokes spread over the five pages, each a scribble of 24 segments
// across a good part of the page (some with the eraser), with undos and
// redos between them. Reports the memo's own bytes at their peak (textures
// and histories) and the process's peak resident size.
void BM_MemoFiveHundredStrokes(benchmark::State& state) {
  std::size_t peakMemoBytes = 0;
  long peakRss = 0;
  for (auto _ : state) {
    std::array<std::unique_ptr<DrawingSurface>, 5> pages;
    for (auto& page : pages) page = std::make_unique<DrawingSurface>();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, 1023.0f);
    for (int stroke = 0; stroke < 500; ++stroke) {
      DrawingSurface& page = *pages[static_cast<std::size_t>(stroke % 5)];
      const bool erase = stroke % 7 == 6 && page.CanUndo();
      page.BeginStroke();
      glm::vec2 last{coordinate(random), coordinate(random)};
      for (int segment = 0; segment < 24; ++segment) {
        const glm::vec2 next{coordinate(random), coordinate(random)};
        page.DrawLine(last, next, erase ? 20 : 5, erase ? 0u : 0xFF0000FFu);
        last = next;
      }
      page.EndStroke();
      if (stroke % 11 == 10) page.Undo();
      if (stroke % 22 == 21) page.Redo();
      std::size_t bytes = 0;
      for (const auto& p : pages) bytes += p->HistoryBytes() + p->Texture()->Pixels().size();
      peakMemoBytes = std::max(peakMemoBytes, bytes);
    }
    peakRss = std::max(peakRss, PeakResidentKilobytes());
    benchmark::DoNotOptimize(pages[0]->Texture()->Pixels().data());
  }
  state.counters["memo_peak_MB"] = static_cast<double>(peakMemoBytes) / (1024.0 * 1024.0);
  state.counters["process_peak_rss_MB"] = static_cast<double>(peakRss) / 1024.0;
}
BENCHMARK(BM_MemoFiveHundredStrokes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kestrova
