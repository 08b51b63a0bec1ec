// Feeds arbitrary text to the hint table parser, with checks that refuse
// some names: a bad table is reported line by line, never a crash, and every
// problem has a line and a column inside the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "aids/hint_items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kestrova::HintTableChecks checks;
  checks.pictureExists = [](std::string_view name) { return name.size() % 3 != 0; };
  checks.eventExists = [](std::string_view id) { return !id.starts_with("x"); };
  const kestrova::HintTable table = kestrova::ParseHintTable(text, checks);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  for (const auto& error : table.errors) {
    if (error.line < 1 || error.line > lines || error.column < 1 || error.message.empty()) __builtin_trap();
  }
  for (const auto& item : table.items) {
    if (item.hintDetailListJP.empty()) __builtin_trap();  // such a hint is left out
  }
  return 0;
}
