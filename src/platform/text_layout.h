// Text layout without any font library: the game's rich-text markup, line
// breaks and Japanese line-breaking rules. Widths come from a measure the
// caller supplies (a font back end, or a fixed-width fake in tests), so the
// headless side can lay text out the same way the desktop draws it.
//
// Markup: `<size=N>...</size>` (N > 0 pixels) and `<color=#RRGGBB>` or
// `<color=#RRGGBBAA>...</color>` (hexadecimal, either letter case), nested in
// any order. A closing tag closes the innermost open tag of its own kind. A
// tag that does not parse, a closing tag without an opening one and an
// opening tag that is never closed are shown as plain text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fields_fwd.h"

namespace kestrova::platform {

// Where a text sits in its rectangle.
enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Upper, Middle, Lower };

HorizontalAlignment HorizontalOf(TextAlignment alignment);
VerticalAlignment VerticalOf(TextAlignment alignment);

// ---- UTF-8 ------------------------------------------------------------------

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';
inline constexpr char32_t kNoBreakSpace = U'\u00A0';

// `text` with every plain space made a no-break space (U+00A0), so a line
// never breaks between its words.
std::string WithNoBreakSpaces(std::string_view text);

// Decodes UTF-8. Each ill-formed sequence (a stray continuation byte, a cut
// sequence, an overlong form, a surrogate, a value past U+10FFFF) becomes one
// U+FFFD per maximal invalid subpart, the way the Unicode standard recommends.
std::u32string DecodeUtf8(std::string_view utf8);
// Encodes code points as UTF-8; invalid ones (surrogates, past U+10FFFF)
// become U+FFFD.
std::string EncodeUtf8(std::u32string_view text);

// ---- markup -----------------------------------------------------------------

// A colour of the markup, 8 bits a channel, straight alpha. Text inside a
// colour tag is drawn in the tag's colour instead of the text's own (the
// text's alpha still applies, so fading a text fades its coloured words);
// text outside every colour tag has none and keeps the text's colour.
struct TextColor {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;

  bool operator==(const TextColor&) const = default;
};

// A piece of text in one size and colour, markup removed.
struct TextSpan {
  std::u32string text;
  int fontSize = 0;
  std::optional<TextColor> color;  // none outside every colour tag

  bool operator==(const TextSpan&) const = default;
};

// Splits marked-up UTF-8 into spans of one size and colour each; `baseSize`
// is the size outside every tag. Adjacent spans always differ in size or
// colour; no span is empty.
std::vector<TextSpan> ParseRichText(std::string_view utf8, int baseSize);

// ---- line breaking ----------------------------------------------------------

// Characters no line may start with (closing brackets, punctuation, small
// kana, the long vowel mark, iteration marks, ellipses), and those no line
// may end with (opening brackets).
bool IsLineStartForbidden(char32_t c);
bool IsLineEndForbidden(char32_t c);

// The advance width, in pixels, of a run of text drawn in one size.
using TextMeasure = std::function<int(std::u32string_view run, int fontSize)>;

// Vertical metrics of a font size, in pixels: the distance from one line's
// top to the next one's, and from a line's top to its baseline.
struct FontMetrics {
  int lineHeight = 0;
  int ascent = 0;
};
using FontMetricsMeasure = std::function<FontMetrics(int fontSize)>;

struct TextLayoutOptions {
  int fontSize = 24;           // outside every <size> tag
  int maxWidth = 0;            // lines are broken to fit this width; 0 or less: only at line breaks
  TextMeasure measure;         // required
  FontMetricsMeasure metrics;  // optional: by default a line is fontSize high with the baseline at 80%
};

// A piece of a line in one size and colour. No-break spaces are given as
// plain spaces.
struct TextRun {
  std::u32string text;
  int fontSize = 0;
  int x = 0;      // from the line's left edge
  int width = 0;  // the measure of the whole run
  std::optional<TextColor> color;  // none outside every colour tag

  bool operator==(const TextRun&) const = default;
};

struct TextLine {
  std::vector<TextRun> runs;  // left to right; empty for an empty line
  int y = 0;                  // the line's top, from the layout's top
  int width = 0;              // the runs' widths added up (trailing spaces left out)
  int height = 0;             // enough for the tallest size on the line
  int baseline = 0;           // from the line's top
};

struct TextLayout {
  std::vector<TextLine> lines;  // at least one
  int width = 0;                // the widest line
  int height = 0;               // every line's height added up

  // The text of line `index` as UTF-8, for tests and logs.
  std::string LineText(std::size_t index) const;
};

// Lays out marked-up UTF-8. Lines break at "\n" and, when maxWidth > 0, where
// the next piece would not fit: between Latin words only at spaces (a word
// wider than the line is broken between characters), between any two CJK
// characters, never after an opening bracket nor before a closing bracket or
// punctuation, never at a no-break space. Spaces where a line breaks are
// dropped. A line holds at least one character even when it alone is too
// wide. Never throws; without a measure everything measures 0.
TextLayout LayoutText(std::string_view utf8, const TextLayoutOptions& options);

// Where line `line` starts horizontally in a box `boxWidth` wide, and where
// the whole text starts vertically in a box `boxHeight` high, for an
// alignment (may be negative when the text is larger than the box).
int AlignedLineX(const TextLayout& layout, std::size_t line, int boxWidth, TextAlignment alignment);
int AlignedTextY(const TextLayout& layout, int boxHeight, TextAlignment alignment);

}  // namespace kestrova::platform

KESTROVA_ENUM_NAMES(kestrova::platform::TextAlignment, {"UpperLeft", kestrova::platform::TextAlignment::UpperLeft},
                    {"UpperCenter", kestrova::platform::TextAlignment::UpperCenter},
                    {"UpperRight", kestrova::platform::TextAlignment::UpperRight},
                    {"MiddleLeft", kestrova::platform::TextAlignment::MiddleLeft},
                    {"MiddleCenter", kestrova::platform::TextAlignment::MiddleCenter},
                    {"MiddleRight", kestrova::platform::TextAlignment::MiddleRight},
                    {"LowerLeft", kestrova::platform::TextAlignment::LowerLeft},
                    {"LowerCenter", kestrova::platform::TextAlignment::LowerCenter},
                    {"LowerRight", kestrova::platform::TextAlignment::LowerRight})
