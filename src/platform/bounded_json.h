// Parsing JSON that comes from outside the program (scene files, save files)
// with limits, so no input can exhaust the stack or the memory of a reader:
// a cap on the text's size, a cap on the nesting depth, and numbers that do
// not fit a double refused. Errors name the line and column and quote at most
// a short excerpt of the bad token. The parser itself never recurses, and a
// document it accepts is shallow enough for every recursive walk over it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/fields_fwd.h"

namespace kestrova::platform {

struct JsonLimits {
  std::size_t maxBytes = 0;
  std::size_t maxDepth = 0;  // arrays and objects nested inside each other
};

// The longest excerpt of a bad token an error message quotes.
constexpr std::size_t kJsonExcerptLength = 32;

// Why a text was refused: where ("line L, column C"; empty for the size cap)
// and what is wrong.
struct JsonParseError {
  std::string position;
  std::string reason;
  // "line L, column C: reason", or the reason alone.
  std::string Text() const { return position.empty() ? reason : position + ": " + reason; }
};

// Parses `text` into `out`; on failure returns false with the reason in `error`.
bool ParseBoundedJson(std::string_view text, const JsonLimits& limits, Json& out, JsonParseError& error);

// "line L, column C" of a byte offset into `text`.
std::string TextPosition(std::string_view text, std::size_t offset);

// At most `limit` bytes of `token`, cut at a character boundary and marked
// with "..." when cut, with control characters shown as \xNN.
std::string Excerpt(std::string_view token, std::size_t limit = kJsonExcerptLength);

}  // namespace kestrova::platform
