// Parsing a stage's hint table of 500 lines, each with Japanese and English
// hint and answer texts of several rows, room and item pictures and marks,
// checked against picture and event sets as a stage load checks them.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "aids/hint_items.h"

namespace kestrova {
namespace {

std::string Table(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const std::string n = std::to_string(i);
    text += "hint" + n + "\t題名" + n + "\tTitle " + n +
            "\t引き出しの中を調べよう。\\n@room0" + std::to_string(i % 4) + "\\t+" + std::to_string(i % 60 + 1) +
            "\\n@brass_key\\t鍵が必要です。" +
            "\tLook inside the drawer of the desk.\\n@room01\\t+12\\n@brass_key\\tYou need the key." +
            "\t鍵で引き出しを開けます。\\n@gimmick01\\t+3\\t+4" + "\tOpen the drawer with the key.\\n@gimmick01\\t+3" +
            "\tke" + n + "\tgimmick" + n + "\n";
  }
  return text;
}

void BM_ParseHintTable500(benchmark::State& state) {
  const std::string text = Table(500);
  std::set<std::string, std::less<>> pictures{"room00", "room01", "room02", "room03", "brass_key", "gimmick01"};
  std::set<std::string, std::less<>> events;
  for (int i = 0; i < 500; ++i) {
    events.insert("ke" + std::to_string(i));
    events.insert("gimmick" + std::to_string(i));
  }
  HintTableChecks checks;
  checks.pictureExists = [&](std::string_view name) { return pictures.contains(name); };
  checks.eventExists = [&](std::string_view id) { return events.contains(id); };
  for (auto _ : state) {
    HintTable table = ParseHintTable(text, checks);
    if (table.items.size() != 500 || !table.errors.empty()) state.SkipWithError("the table did not parse whole");
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseHintTable500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova
