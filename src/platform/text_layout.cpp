/*
 * Turns marked-up UTF-8 into positioned lines of styled runs. LayoutText has ParseRichText decode
 * the bytes, pair the tags and produce spans, then flattens the spans into one glyph per code
 * point and cuts them into paragraphs at line breaks. A LineBuilder breaks each paragraph greedily
 * to the maximum width, measuring with the caller's functions, and stacks the finished lines in
 * Finish. Styles travel with the glyphs, so a line may break inside a span and a run may end
 * inside a word. The alignment helpers work afterwards on the finished layout and leave it
 * unchanged.
 */
#include "platform/text_layout.h"

#include <algorithm>
#include <cmath>

namespace kestrova::platform {

HorizontalAlignment HorizontalOf(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::UpperCenter:
    case TextAlignment::MiddleCenter:
    case TextAlignment::LowerCenter:
      return HorizontalAlignment::Center;
    case TextAlignment::UpperRight:
    case TextAlignment::MiddleRight:
    case TextAlignment::LowerRight:
      return HorizontalAlignment::Right;
    default:
      return HorizontalAlignment::Left;
  }
}

VerticalAlignment VerticalOf(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::MiddleLeft:
    case TextAlignment::MiddleCenter:
    case TextAlignment::MiddleRight:
      return VerticalAlignment::Middle;
    case TextAlignment::LowerLeft:
    case TextAlignment::LowerCenter:
    case TextAlignment::LowerRight:
      return VerticalAlignment::Lower;
    default:
      return VerticalAlignment::Upper;
  }
}

// ---- UTF-8 ------------------------------------------------------------------

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  // Each code point takes at least one byte, so this is enough for the whole result.
  out.reserve(utf8.size());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  while (i < n) {
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int length = 0;
    char32_t value = 0;
    // The allowed range of the second byte narrows for some lead bytes so that
    // overlong forms, surrogates and values past U+10FFFF are rejected as
    // early as they can be.
    unsigned char lo = 0x80, hi = 0xBF;
    // Lead bytes 0xC0, 0xC1 and those above 0xF4 cannot begin a well-formed sequence; like stray
    // continuation bytes they fall to the last branch and are replaced one by one.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
      value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      value = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      value = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacementCharacter);
      ++i;
      continue;
    }
    std::size_t k = 1;
    for (; k < static_cast<std::size_t>(length); ++k) {
      if (i + k >= n) break;
      const unsigned char b = byte(i + k);
      const unsigned char low = k == 1 ? lo : 0x80;
      const unsigned char high = k == 1 ? hi : 0xBF;
      if (b < low || b > high) break;
      // Each continuation byte adds six bits: E3 81 82 gives 0x3, then 0xC1, then 0x3042.
      value = (value << 6) | (b & 0x3F);
    }
    if (k == static_cast<std::size_t>(length)) {
      out.push_back(value);
    } else {
      out.push_back(kReplacementCharacter);
    }
    // After a failure k counts only the bytes that were accepted, so the offending byte is read
    // again as a new lead. E3 81 41 gives one U+FFFD and then "A". As k starts at 1, the loop
    // moves on even when the second byte is wrong.
    i += k;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Replaced before the length is chosen, so an invalid value is written as the three bytes of
    // U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// ---- markup -----------------------------------------------------------------

namespace {

// Sizes past this are taken for typing errors and shown as text.
constexpr int kMaxMarkupSize = 1000;

enum class TagKind { Size, Color };

// A stretch of plain characters or one tag. A tag keeps its spelling because it is known only
// after pairing whether it takes effect or is shown as text.
struct Token {
  enum Kind { Text, Open, Close } kind = Text;
  std::u32string text;  // the characters, or the tag as written
  TagKind tag = TagKind::Size;
  int size = 0;         // an opening size tag's
  TextColor color;      // an opening colour tag's
  bool matched = false;
};

bool StartsWith(std::u32string_view s, std::size_t at, std::u32string_view prefix) {
  // `at` must not be past the end of `s`, or the unsigned subtraction would wrap around.
  return s.size() - at >= prefix.size() && s.substr(at, prefix.size()) == prefix;
}

int HexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

// `<size=N>` at `at`: its length, 0 when it is not one.
std::size_t MatchSizeTag(std::u32string_view s, std::size_t at, Token& token) {
  static constexpr std::u32string_view kOpen = U"<size=";
  if (!StartsWith(s, at, kOpen)) return 0;
  std::size_t k = at + kOpen.size();
  int value = 0;
  std::size_t digits = 0;
  while (k < s.size() && s[k] >= U'0' && s[k] <= U'9') {
    value = value * 10 + static_cast<int>(s[k] - U'0');
    // Checked at every digit, so the value cannot overflow however many digits follow: it reaches
    // at most 1000 * 10 + 9 before the tag is refused.
    if (value > kMaxMarkupSize) return 0;
    ++k;
    ++digits;
  }
  if (digits == 0 || value <= 0 || k >= s.size() || s[k] != U'>') return 0;
  ++k;
  token = {Token::Open, std::u32string(s.substr(at, k - at)), TagKind::Size, value, {}, false};
  return k - at;
}

// `<color=#RRGGBB>` or `<color=#RRGGBBAA>` at `at`: its length, 0 when it is
// not one.
std::size_t MatchColorTag(std::u32string_view s, std::size_t at, Token& token) {
  static constexpr std::u32string_view kOpen = U"<color=#";
  if (!StartsWith(s, at, kOpen)) return 0;
  std::size_t k = at + kOpen.size();
  std::uint8_t channels[4] = {0, 0, 0, 255};
  std::size_t digits = 0;
  while (k < s.size() && digits < 8) {
    const int digit = HexDigit(s[k]);
    if (digit < 0) break;
    std::uint8_t& channel = channels[digits / 2];
    // The first digit of a pair overwrites the channel and the second fills its low half: "8C"
    // gives 128, then 140. Overwriting also clears the alpha default of 255, which stays only when
    // six digits are given.
    channel = static_cast<std::uint8_t>(digits % 2 == 0 ? digit << 4 : channel | digit);
    ++k;
    ++digits;
  }
  // Seven digits fail the count. With nine, the loop stops after eight and the ninth stands where
  // ">" is required.
  if ((digits != 6 && digits != 8) || k >= s.size() || s[k] != U'>') return 0;
  ++k;
  const TextColor color{channels[0], channels[1], channels[2], channels[3]};
  token = {Token::Open, std::u32string(s.substr(at, k - at)), TagKind::Color, 0, color, false};
  return k - at;
}

// The length of a tag at `at` and what it is; 0 when none is there.
std::size_t MatchTag(std::u32string_view s, std::size_t at, Token& token) {
  static constexpr std::u32string_view kCloseSize = U"</size>";
  static constexpr std::u32string_view kCloseColor = U"</color>";
  if (StartsWith(s, at, kCloseSize)) {
    token = {Token::Close, std::u32string(kCloseSize), TagKind::Size, 0, {}, false};
    return kCloseSize.size();
  }
  if (StartsWith(s, at, kCloseColor)) {
    token = {Token::Close, std::u32string(kCloseColor), TagKind::Color, 0, {}, false};
    return kCloseColor.size();
  }
  if (const std::size_t length = MatchSizeTag(s, at, token)) return length;
  return MatchColorTag(s, at, token);
}

// Works in two passes: the first splits the text into tokens, the second pairs the tags, since an
// opening tag can be judged only once its closing tag has been seen.
std::vector<Token> Tokenize(std::u32string_view s) {
  std::vector<Token> tokens;
  auto addText = [&](char32_t c) {
    if (tokens.empty() || tokens.back().kind != Token::Text) {
      tokens.push_back({Token::Text, {}, TagKind::Size, 0, {}, true});
    }
    tokens.back().text.push_back(c);
  };
  for (std::size_t i = 0; i < s.size();) {
    Token tag;
    const std::size_t length = s[i] == U'<' ? MatchTag(s, i, tag) : 0;
    if (length == 0) {
      // Only the "<" itself becomes text and the search goes on at the next character, so in
      // "<<size=20>" the tag is still found.
      addText(s[i]);
      ++i;
      continue;
    }
    tokens.push_back(std::move(tag));
    i += length;
  }
  // A closing tag closes the innermost open one of its kind; the rest are
  // plain text.
  std::vector<std::size_t> openSizes, openColors;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Text) continue;
    // With a stack per kind, tags of different kinds may overlap: in
    // "<size=30><color=#FF0000>a</size></color>" all four tags are matched.
    std::vector<std::size_t>& open = tokens[i].tag == TagKind::Size ? openSizes : openColors;
    if (tokens[i].kind == Token::Open) {
      open.push_back(i);
    } else if (!open.empty()) {
      tokens[open.back()].matched = true;
      tokens[i].matched = true;
      open.pop_back();
    }
  }
  return tokens;
}

void Append(std::vector<TextSpan>& spans, std::u32string_view text, int size, std::optional<TextColor> color) {
  if (text.empty()) return;
  // Joining equal neighbours keeps the promise that adjacent spans differ. An unmatched tag shown
  // as text thus merges with the text around it.
  if (!spans.empty() && spans.back().fontSize == size && spans.back().color == color) {
    spans.back().text.append(text);
  } else {
    spans.push_back({std::u32string(text), size, color});
  }
}

}  // namespace

std::vector<TextSpan> ParseRichText(std::string_view utf8, int baseSize) {
  const std::u32string text = DecodeUtf8(utf8);
  std::vector<TextSpan> spans;
  // Matched tags of one kind nest within their kind, so each closing tag
  // ends the innermost open tag of its kind, whatever else opened since.
  std::vector<int> sizes{baseSize};
  // The bottom entry is the style outside all tags. It is never popped, because Tokenize matches a
  // closing tag only with an earlier opening tag of the same kind.
  std::vector<std::optional<TextColor>> colors{std::nullopt};
  for (const Token& token : Tokenize(text)) {
    if (!token.matched || token.kind == Token::Text) {
      Append(spans, token.text, sizes.back(), colors.back());
    } else if (token.kind == Token::Open) {
      if (token.tag == TagKind::Size) {
        sizes.push_back(token.size);
      } else {
        colors.push_back(token.color);
      }
    } else if (token.tag == TagKind::Size) {
      sizes.pop_back();
    } else {
      colors.pop_back();
    }
  }
  return spans;
}

// ---- line breaking ----------------------------------------------------------

bool IsLineStartForbidden(char32_t c) {
  static constexpr std::u32string_view kForbidden =
      U"。、，．・：；？！ー」』）］｝〕〉》】〙〗’”"
      U"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
      U"々ゝゞヽヾ…‥"
      U",.!?)]}:;";
  return kForbidden.find(c) != std::u32string_view::npos;
}

bool IsLineEndForbidden(char32_t c) {
  static constexpr std::u32string_view kForbidden = U"「『（［｛〔〈《【〘〖‘“([{";
  return kForbidden.find(c) != std::u32string_view::npos;
}

namespace {

// One code point with its style. Keeping these in a flat list lets the breaking rules look at
// neighbours across span borders.
struct Glyph {
  char32_t c = 0;
  int size = 0;
  std::optional<TextColor> color;
};

// The no-break space is left out on purpose of the rules below, and the ideographic space U+3000
// does not count either: it is measured and kept at a line's end.
bool IsBreakingSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Marks that belong to the character before them: never broken from it.
bool IsCombining(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || c == 0x3099 || c == 0x309A || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D ||
         (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF);
}

// Scripts written without spaces between words (and symbols used with
// them): a line may break before or after any of these.
bool IsBreakAnywhere(char32_t c) {
  // The ranges take in Hangul syllables and emoji, so Korean text may also break inside a word.
  return c == 0x2025 || c == 0x2026 || c == 0x203B || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Whether a line may break before glyph `i` of a paragraph (0 < i < size).
bool MayBreakBefore(const std::vector<Glyph>& g, std::size_t i) {
  const char32_t next = g[i].c;
  const char32_t prev = g[i - 1].c;
  // A zero-width joiner binds on both sides: IsCombining covers the break before it, the test on
  // `prev` the one after it.
  if (IsCombining(next) || prev == 0x200D) return false;
  if (next == kNoBreakSpace || prev == kNoBreakSpace) return false;
  if (IsBreakingSpace(next)) return false;  // spaces stay at the end of the line
  // Tested before the case for spaces, so a closing bracket or comma does not start a line even
  // when a space precedes it.
  if (IsLineStartForbidden(next)) return false;
  if (IsBreakingSpace(prev)) {
    // After spaces, unless the last visible character before them opens a
    // bracket, or there is none (a paragraph's indent stays with its word).
    std::size_t k = i - 1;
    while (k > 0 && IsBreakingSpace(g[k].c)) --k;
    // In "( a" the break before "a" is refused because "(" would end the line. If the walk back
    // stops at index 0 on a space, the spaces are the paragraph's indent.
    return !IsBreakingSpace(g[k].c) && !IsLineEndForbidden(g[k].c);
  }
  if (IsLineEndForbidden(prev)) return false;
  // Two neighbouring Latin letters fail both tests, which keeps words whole until ForcedBreak has
  // to cut one.
  return IsBreakAnywhere(prev) || IsBreakAnywhere(next);
}

// Applied only when the text of a run is built; the breaking rules still see the original
// character.
char32_t Shown(char32_t c) { return c == kNoBreakSpace || c == U'\t' ? U' ' : c; }

// Collects lines paragraph by paragraph. AddParagraph is called in text order, then Finish once,
// as it moves the lines out. The options are held by reference and must outlive the builder.
class LineBuilder {
 public:
  explicit LineBuilder(const TextLayoutOptions& options) : _options(options) {}

  int Measure(std::u32string_view run, int size) const {
    if (!_options.measure || run.empty()) return 0;
    return std::max(0, _options.measure(run, size));
  }

  FontMetrics Metrics(int size) const {
    if (_options.metrics) {
      FontMetrics m = _options.metrics(size);
      m.lineHeight = std::max(0, m.lineHeight);
      // Only a negative ascent is changed, to 0. An ascent greater than the line height is kept,
      // and taking the larger of the two as upper bound keeps the bounds in order.
      m.ascent = std::clamp(m.ascent, 0, std::max(m.lineHeight, m.ascent));
      return m;
    }
    // For size 24 the baseline lies at 19 (19.2 rounded), which leaves 5 below it.
    return {size, static_cast<int>(std::lround(size * 0.8))};
  }

  // The runs of glyphs [from, to), grouped by size and colour.
  std::vector<TextRun> Runs(const std::vector<Glyph>& g, std::size_t from, std::size_t to) const {
    std::vector<TextRun> runs;
    for (std::size_t i = from; i < to; ++i) {
      if (runs.empty() || runs.back().fontSize != g[i].size || runs.back().color != g[i].color) {
        runs.push_back({{}, g[i].size, 0, 0, g[i].color});
      }
      runs.back().text.push_back(Shown(g[i].c));
    }
    // Positions need a second pass, because a run is measured as a whole and its text is complete
    // only after the first.
    int x = 0;
    for (TextRun& run : runs) {
      run.x = x;
      run.width = Measure(run.text, run.fontSize);
      x += run.width;
    }
    return runs;
  }

  // Goes through Runs so that the fitting test measures the same strings AddLine will store;
  // adding up single characters could give another width where the font kerns.
  int Width(const std::vector<Glyph>& g, std::size_t from, std::size_t to) const {
    int width = 0;
    for (const TextRun& run : Runs(g, from, to)) width += run.width;
    return width;
  }

  static std::size_t TrimEnd(const std::vector<Glyph>& g, std::size_t from, std::size_t to) {
    while (to > from && IsBreakingSpace(g[to - 1].c)) --to;
    return to;
  }

  void AddLine(const std::vector<Glyph>& g, std::size_t from, std::size_t to, int emptySize) {
    TextLine line;
    line.runs = Runs(g, from, TrimEnd(g, from, to));
    // Ascent and descent are maximised separately so that mixed sizes share a baseline. With the
    // default metrics, size 24 gives 19 and 5, size 40 gives 32 and 8: the line is 40 high with
    // its baseline at 32.
    int ascent = 0, descent = 0;
    auto include = [&](int size) {
      const FontMetrics m = Metrics(size);
      ascent = std::max(ascent, m.ascent);
      descent = std::max(descent, m.lineHeight - m.ascent);
    };
    // A line of nothing but spaces also ends up here, since trimming leaves it without runs; it
    // still needs a height.
    if (line.runs.empty()) include(emptySize);
    for (const TextRun& run : line.runs) {
      include(run.fontSize);
      line.width += run.width;
    }
    line.height = ascent + descent;
    line.baseline = ascent;
    _lines.push_back(std::move(line));
  }

  // Breaks one paragraph (no line breaks inside) into lines.
  void AddParagraph(const std::vector<Glyph>& g, int emptySize) {
    const std::size_t n = g.size();
    // An empty paragraph must still add a line, which the loop below would not do.
    if (n == 0 || _options.maxWidth <= 0) {
      AddLine(g, 0, n, emptySize);
      return;
    }
    const int maxWidth = _options.maxWidth;
    std::size_t start = 0;
    while (start < n) {
      std::size_t fit = 0;  // the end of the longest line that fits and ends where it may
      for (std::size_t end = start + 1; end <= n; ++end) {
        if (end < n && !MayBreakBefore(g, end)) continue;
        // Trailing spaces do not count towards the width. At 10 pixels a character and a limit of
        // 50, "aaa bbb cc" allows "aaa " (30 trimmed), but "aaa bbb" needs 70, so the search stops
        // and the line ends after the first space.
        if (Width(g, start, TrimEnd(g, start, end)) > maxWidth) break;
        fit = end;
      }
      // Zero means that even the first allowed break was too far away. ForcedBreak returns more
      // than `start`, so the loop always advances.
      if (fit == 0) fit = ForcedBreak(g, start, maxWidth);
      AddLine(g, start, fit, emptySize);
      // An allowed break already leaves its spaces on the line just added; the skip below matters
      // after a forced break, which can fall right before spaces.
      start = fit;
      while (start < n && IsBreakingSpace(g[start].c)) ++start;
    }
  }

  // Where a line must end when no allowed break fits: after as many
  // characters as fit (at least one), moved back to keep the line-breaking
  // rules when that still leaves a character on the line.
  std::size_t ForcedBreak(const std::vector<Glyph>& g, std::size_t start, int maxWidth) const {
    const std::size_t n = g.size();
    std::size_t end = start + 1;
    while (end < n && Width(g, start, end + 1) <= maxWidth) ++end;
    // Whether a cut before `at` keeps the rules. The end of the paragraph qualifies at once, which
    // also keeps g[at] within bounds.
    auto clean = [&](std::size_t at) {
      return at >= n || (!IsCombining(g[at].c) && g[at - 1].c != 0x200D && !IsLineStartForbidden(g[at].c) &&
                         !IsLineEndForbidden(g[at - 1].c));
    };
    // Moves back from the widest fit. With room for six characters, "abcdef)" would put ")" at the
    // start of the next line, so the cut moves to 5 and gives "abcde" and "f)".
    for (std::size_t at = end; at > start; --at) {
      if (clean(at)) return at;
    }
    // Nothing keeps the rules; at least never split a character from its marks.
    while (end < n && (IsCombining(g[end].c) || g[end - 1].c == 0x200D)) ++end;
    // May be wider than maxWidth, as the marks of the last character are kept with it.
    return end;
  }

  TextLayout Finish() {
    TextLayout layout;
    layout.lines = std::move(_lines);
    for (TextLine& line : layout.lines) {
      // The height so far is the top of this line, so it must be read before the line's own height
      // is added: three lines of 24 start at 0, 24 and 48.
      line.y = layout.height;
      layout.height += line.height;
      layout.width = std::max(layout.width, line.width);
    }
    return layout;
  }

 private:
  const TextLayoutOptions& _options;
  std::vector<TextLine> _lines;
};

}  // namespace

std::string TextLayout::LineText(std::size_t index) const {
  if (index >= lines.size()) return {};
  std::u32string text;
  for (const TextRun& run : lines[index].runs) text += run.text;
  return EncodeUtf8(text);
}

TextLayout LayoutText(std::string_view utf8, const TextLayoutOptions& options) {
  LineBuilder builder(options);
  std::vector<Glyph> paragraph;
  int emptySize = options.fontSize;  // the size an empty line takes
  bool afterReturn = false;
  for (const TextSpan& span : ParseRichText(utf8, options.fontSize)) {
    for (char32_t c : span.text) {
      // Worked out before `afterReturn` is overwritten. The flag lives outside both loops, so "\r"
      // and "\n" count as one break even when a tag stands between them.
      const bool lineFeedAfterReturn = c == U'\n' && afterReturn;
      afterReturn = c == U'\r';
      if (lineFeedAfterReturn) continue;  // "\r\n" is one line break
      if (c == U'\n' || c == U'\r') {
        builder.AddParagraph(paragraph, span.fontSize);
        paragraph.clear();
        // Kept for the last line: a text that ends in a line break gets an empty line in the size
        // of that break.
        emptySize = span.fontSize;
        continue;
      }
      paragraph.push_back({c, span.fontSize, span.color});
    }
  }
  // Runs even with no glyphs left, so an empty text still gives one line, as high as
  // options.fontSize asks.
  builder.AddParagraph(paragraph, emptySize);
  return builder.Finish();
}

int AlignedLineX(const TextLayout& layout, std::size_t line, int boxWidth, TextAlignment alignment) {
  // An index past the last line counts as width 0 and so gets the position of an empty line.
  const int width = line < layout.lines.size() ? layout.lines[line].width : 0;
  switch (HorizontalOf(alignment)) {
    case HorizontalAlignment::Center:
      // Integer division drops the half pixel: a line of 45 in a box of 100 starts at 27.
      return (boxWidth - width) / 2;
    case HorizontalAlignment::Right:
      return boxWidth - width;
    default:
      return 0;
  }
}

int AlignedTextY(const TextLayout& layout, int boxHeight, TextAlignment alignment) {
  switch (VerticalOf(alignment)) {
    case VerticalAlignment::Middle:
      return (boxHeight - layout.height) / 2;
    case VerticalAlignment::Lower:
      return boxHeight - layout.height;
    default:
      return 0;
  }
}

std::string WithNoBreakSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    // Working byte by byte is enough, because in UTF-8 the byte 0x20 does not occur inside a
    // longer sequence. Tabs stay as they are and still allow breaks.
    if (c == ' ') {
      out += "\u00A0";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kestrova::platform
