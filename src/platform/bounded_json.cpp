/*
 * Parses JSON text under a size cap and a nesting cap, and describes a failure by position and
 * reason. ParseBoundedJson checks the length, then lets the library feed its parse events to
 * BoundedSax, which builds the document and stops the parse at the first error or at a bracket too
 * deep. What BoundedSax kept is then turned into a message by the helpers.
 */
#include "platform/bounded_json.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace kestrova::platform {
namespace {

// Builds the document through the library's own builder, counting depth and
// keeping the first error with its position instead of throwing it.
class BoundedSax {
 public:
  // The builder writes into `root` as events arrive, so `root` must outlive this object; `false`
  // turns off the builder's own throwing.
  BoundedSax(Json& root, std::size_t maxDepth) : _builder(root, false), _maxDepth(maxDepth) {}

  bool null() { return _builder.null(); }
  bool boolean(bool value) { return _builder.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return _builder.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return _builder.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return _builder.number_float(value, text);
  }
  bool string(Json::string_t& value) { return _builder.string(value); }
  bool binary(Json::binary_t& value) { return _builder.binary(value); }
  // Enter runs first, so a container past the limit is never built; returning false ends the
  // parse.
  bool start_object(std::size_t size) { return Enter() && _builder.start_object(size); }
  bool key(Json::string_t& value) { return _builder.key(value); }
  bool end_object() {
    --_depth;
    return _builder.end_object();
  }
  bool start_array(std::size_t size) { return Enter() && _builder.start_array(size); }
  bool end_array() {
    --_depth;
    return _builder.end_array();
  }

  bool parse_error(std::size_t byte, const std::string& token, const nlohmann::detail::exception& e) {
    _failed = true;
    _byte = byte;
    _token = token;
    _errorId = e.id;
    _what = e.what();
    return false;
  }

  bool TooDeep() const { return _tooDeep; }
  bool Failed() const { return _failed; }
  int ErrorId() const { return _errorId; }
  std::size_t ErrorByte() const { return _byte; }
  const std::string& Token() const { return _token; }
  const std::string& What() const { return _what; }

 private:
  bool Enter() {
    // With a limit of 2, the third bracket of "[[[" makes the depth 3 and is refused. A limit of 0
    // lets through only a bare value.
    if (++_depth > _maxDepth) {
      _tooDeep = true;
      return false;
    }
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> _builder;
  std::size_t _maxDepth;
  std::size_t _depth = 0;
  bool _tooDeep = false;
  bool _failed = false;
  int _errorId = 0;
  std::size_t _byte = 0;
  std::string _token;
  std::string _what;
};

// The offset of the bracket that opens level `maxDepth + 1`; the text before
// it parsed, so strings and escapes are well formed up to there.
std::size_t OffsetPastDepth(std::string_view text, std::size_t maxDepth) {
  // Brackets inside strings do not count: for ["[",[1]] with a limit of 1 the result is 5, the
  // second real bracket.
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skipping the escaped character keeps \" from ending the string early.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return text.size();
}

// The library's reason without its id and position prefix and with the
// token it quotes cut to an excerpt.
std::string Reason(const BoundedSax& sax) {
  if (sax.ErrorId() == 406) return "number too large for a double: '" + Excerpt(sax.Token()) + "'";
  std::string why = sax.What();
  if (const auto at = why.find(": "); at != std::string::npos && why.rfind("[json.exception", 0) == 0) {
    why.erase(0, at + 2);
  }
  if (const auto last = why.find("; last read: '"); last != std::string::npos) {
    why.erase(last);
    why += "; last read: '" + Excerpt(sax.Token()) + "'";
  }
  return why;
}

}  // namespace

std::string TextPosition(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string Excerpt(std::string_view token, std::size_t limit) {
  bool cut = false;
  if (token.size() > limit) {
    // Backs up to the start of a UTF-8 character rather than splitting it: "abc€" with a limit of
    // 4 is cut to "abc".
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(token[end]) & 0xC0) == 0x80) --end;
    token = token.substr(0, end);
    cut = true;
  }
  std::string out;
  for (const char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes are spelled out, a newline as \x0A, so the excerpt stays on one line; bytes
    // from 0x80 up pass through as UTF-8.
    if (byte < 0x20 || byte == 0x7F) {
      out += fmt::format("\\x{:02X}", byte);
    } else {
      out += c;
    }
  }
  if (cut) out += "...";
  return out;
}

bool ParseBoundedJson(std::string_view text, const JsonLimits& limits, Json& out, JsonParseError& error) {
  if (text.size() > limits.maxBytes) {
    error = {{}, fmt::format("the text is {} bytes, more than the {} bytes allowed", text.size(), limits.maxBytes)};
    return false;
  }
  // Built apart from `out`, which stays untouched when the parse fails.
  Json document;
  BoundedSax sax(document, limits.maxDepth);
  // The library reports errors through the handler, so nothing is thrown here.
  const bool parsed = Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, true, false);
  if (parsed && !sax.Failed() && !sax.TooDeep()) {
    out = std::move(document);
    return true;
  }
  // Refusing a bracket does not go through parse_error, so no error byte exists here and the
  // position is found by scanning the text again.
  if (sax.TooDeep()) {
    error = {TextPosition(text, OffsetPastDepth(text, limits.maxDepth)),
             fmt::format("nested deeper than {} levels of arrays and objects", limits.maxDepth)};
    return false;
  }
  // A number that overflows is named where it starts (it was read whole);
  // any other error where the reading stopped.
  const std::size_t stop = sax.ErrorByte() == 0 ? 0 : sax.ErrorByte() - 1;
  // For "[1e999]" the error byte is 6 and the token has 5 characters, giving offset 1, where the
  // number starts. The size test keeps the unsigned subtraction from wrapping.
  const std::size_t at =
      sax.ErrorId() == 406 && sax.Token().size() <= sax.ErrorByte() ? sax.ErrorByte() - sax.Token().size() : stop;
  error = {TextPosition(text, at), Reason(sax)};
  return false;
}

}  // namespace kestrova::platform
