/*
 * Checks how text is parsed, wrapped, measured and placed, without loading a font. Most tests pass
 * marked-up UTF-8 through Lay, which calls LayoutText with a fake measure of simple arithmetic, so
 * expected pixel values can be worked out by hand. LinesOf and ColorRunsOf then reduce the layout
 * to plain values that compare directly with tables of cases. The markup and UTF-8 tests call
 * ParseRichText, DecodeUtf8 and EncodeUtf8 directly, without a layout. The last tests cover
 * alignment, both the offsets computed from a layout and the field as read from JSON.
 */
#include "platform/text_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/scene3d.h"
#include "platform/ui.h"

namespace kestrova::platform {
namespace {

// Every character is half its font size wide: at the default size of 20 a
// character is 10 pixels, so a width of 10 * N holds N characters.
constexpr int kSize = 20;
// Counts code points, so a combining mark is as wide as a letter. Multiplying before dividing
// keeps odd sizes as exact as integers allow: two characters at 25 give 25, not 24. At even sizes
// the widths of parts add up to the width of the whole, which the expected values below rely on.
int FakeMeasure(std::u32string_view run, int fontSize) { return static_cast<int>(run.size()) * fontSize / 2; }

// A maxWidth of 0 turns wrapping off, leaving just the line feeds to end lines. Leaving out
// metrics passes an empty function, and LayoutText then falls back to its default line height and
// baseline.
TextLayout Lay(std::string_view text, int maxWidth, FontMetricsMeasure metrics = {}) {
  TextLayoutOptions options;
  options.fontSize = kSize;
  options.maxWidth = maxWidth;
  options.measure = FakeMeasure;
  options.metrics = std::move(metrics);
  return LayoutText(text, options);
}

// Keeps the text alone; sizes, colours and positions are lost, so tests that care about those look
// at the runs. An empty line yields an empty string, so comparing the vectors also checks the
// number of lines.
std::vector<std::string> LinesOf(const TextLayout& layout) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) lines.push_back(layout.LineText(i));
  return lines;
}

struct BreakCase {
  // Shown through SCOPED_TRACE when a case fails; it plays no part in the check.
  const char* name;
  const char* text;
  int maxWidth;  // pixels: 10 per character
  // The expected lines from top to bottom, with the spaces at a break already dropped and no-break
  // spaces written as plain ones.
  std::vector<std::string> lines;
};

TEST(TextLayoutBreak, FollowsTheLineBreakingRules) {
  // A forced break obeys the punctuation rules too. "Hello, world!" at 50 has room for "Hello",
  // but the comma may not start a line, so "o" goes down with it: "Hell", "o,". The next word,
  // "world!", is 60 wide and splits the same way into "worl" and "d!".
  const BreakCase cases[] = {
      // CJK breaks between any two characters.
      {"cjk anywhere", "こんにちは世界", 30, {"こんに", "ちは世", "界"}},
      // Closing punctuation and small kana never start a line: the character
      // before goes down with them.
      {"no line starts with 。", "あいう。えお", 30, {"あい", "う。え", "お"}},
      {"no line starts with 、", "あいう、", 30, {"あい", "う、"}},
      {"no line starts with 」", "あいう」", 30, {"あい", "う」"}},
      {"no line starts with a small kana", "あきゃく", 20, {"あ", "きゃ", "く"}},
      {"no line starts with ー", "アコーヒー", 20, {"ア", "コー", "ヒー"}},
      {"no line starts with ？！", "なに？！", 30, {"な", "に？！"}},
      // Opening brackets never end a line: they go down with what follows.
      {"no line ends with 「", "あい「うえ」", 30, {"あい", "「う", "え」"}},
      {"no line ends with （", "あい（う）", 30, {"あい", "（う）"}},
      // Latin words break only at spaces; the spaces at a break are dropped.
      {"words at spaces", "the quick brown fox", 100, {"the quick", "brown fox"}},
      {"spaces at a break dropped", "ab   cd", 30, {"ab", "cd"}},
      {"a paragraph's indent kept", "  ab", 0, {"  ab"}},
      // A word longer than the line breaks between characters, on a line of its own.
      {"long word by character", "a Supercalifragilistic b", 80, {"a", "Supercal", "ifragili", "stic b"}},
      // ASCII brackets and punctuation keep the same rules across spaces.
      {"ascii brackets stay with their words", "one ( two ) three", 70, {"one", "( two )", "three"}},
      {"ascii punctuation in a forced break", "Hello, world!", 50, {"Hell", "o,", "worl", "d!"}},
      // No-break spaces never break, and show as spaces.
      {"space breaks", "脱出ゲーム Kestrova", 100, {"脱出ゲーム", "Kestrova"}},
      {"no-break space keeps its neighbours", "脱出ゲーム\u00A0Kestrova", 100, {"脱出ゲー", "ム Kestrova"}},
      {"no-break space between words", "x ab\u00A0cd", 50, {"x", "ab cd"}},
      {"plain space between words", "x ab cd", 50, {"x ab", "cd"}},
      // Mixed Japanese and English: a break may fall where the scripts meet.
      {"mixed scripts", "これはKestrovaです", 60, {"これは", "Kestro", "vaです"}},
      {"mixed with brackets", "「Kestrova」です", 100, {"「Kestrova」", "です"}},
      // Line breaks always break; empty lines stay.
      {"line feed", "a\nb", 0, {"a", "b"}},
      {"carriage return and line feed", "a\r\nb", 0, {"a", "b"}},
      {"empty line", "a\n\nb", 0, {"a", "", "b"}},
      {"only a line feed", "\n", 0, {"", ""}},
      {"empty text", "", 0, {""}},
      {"break inside a paragraph", "あいう\nえおかきく", 30, {"あいう", "えおか", "きく"}},
      // A combining mark stays with its character.
      {"combining mark", "あか\u3099", 20, {"あ", "か\u3099"}},
      // A character wider than the line still gets a line.
      {"too narrow for one character", "あい", 5, {"あ", "い"}},
      // No width: only line breaks.
      {"no width", "the quick brown fox", 0, {"the quick brown fox"}},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout layout = Lay(c.text, c.maxWidth);
    EXPECT_EQ(LinesOf(layout), c.lines);
    for (const TextLine& line : layout.lines) {
      // An empty line has no runs, so the count must be tested before runs[0] is read. Lines of
      // one character are exempt because a character wider than the limit still has to go
      // somewhere: "あ" is 10 wide in a width of 5.
      if (c.maxWidth > 0 && line.runs.size() == 1 && line.runs[0].text.size() > 1) {
        EXPECT_LE(line.width, c.maxWidth);
      }
    }
  }
}

// Wrapping and a line feed together: "ab" and "cd" part at the spaces because "ab   cd" would take
// 70 of 30 pixels, and the line feed starts "xyz".
TEST(TextLayoutBreak, LinesAreMeasuredAndStacked) {
  const TextLayout layout = Lay("ab   cd\nxyz", 30);
  // ASSERT rather than EXPECT, since the checks below index three lines and would read past the
  // end of a shorter vector.
  ASSERT_EQ(layout.lines.size(), 3u);
  // Trailing spaces do not count in a line's width.
  EXPECT_EQ(layout.lines[0].width, 20);
  EXPECT_EQ(layout.lines[1].width, 20);
  // Three characters fill the 30 pixels exactly, and a line that just fits is not broken.
  EXPECT_EQ(layout.lines[2].width, 30);
  // The layout is as wide as its widest line, here "xyz", not as wide as the limit it was given.
  EXPECT_EQ(layout.width, 30);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(layout.lines[i].height, kSize);
    // y is the top of the line, counted down from the top of the text: 0, 20 and 40 here.
    EXPECT_EQ(layout.lines[i].y, static_cast<int>(i) * kSize);
  }
  EXPECT_EQ(layout.height, 3 * kSize);
}

TEST(TextLayoutBreak, InvalidUtf8ShowsReplacementCharacters) {
  // The bytes are in octal because a hex escape has no length limit: "\xFFcd" would take "c" and
  // "d" as further digits. The last two bytes begin a three-byte character that is cut off by the
  // end of the text, and together they become one replacement character.
  const TextLayout layout = Lay("ab\377cd\343\201", 0);
  EXPECT_EQ(LinesOf(layout), (std::vector<std::string>{"ab\uFFFDcd\uFFFD"}));
  // Six characters of 10 pixels: each replacement character is measured like any other.
  EXPECT_EQ(layout.width, 60);
}

TEST(TextLayoutBreak, WithoutAMeasureEverythingFitsOnOneLine) {
  // With no measure set the width of any run counts as 0, so even a limit of 10 never forces a
  // break and the layout reports a width of 0.
  TextLayoutOptions options;
  options.maxWidth = 10;
  const TextLayout layout = LayoutText("あいう えお", options);
  EXPECT_EQ(LinesOf(layout), (std::vector<std::string>{"あいう えお"}));
  EXPECT_EQ(layout.width, 0);
}

// Random texts of every kind of character the rules treat differently: no
// character is lost or invented, and every line of more than one character
// fits its width.
TEST(TextLayoutBreak, RandomTextsKeepEveryCharacterAndFit) {
  // Whole tags, halves of tags and a byte that is never valid UTF-8 are mixed with the characters,
  // so joining them at random also gives nested, crossing, unclosed and cut-off markup.
  const std::vector<std::string> pieces = {"あ", "世", "。",        "「",      "」",     "ゃ",  "ー",
                                           "a",  "Z",  " ",         "\u00A0",  "(",      ")",   ",",
                                           "!",  "\n", "<size=40>", "</size>", "<size=", "\xFF",
                                           "<color=#D00F0F>", "</color>", "<color=#12"};
  // The fixed seed repeats the same texts on each run of a build. The standard leaves the
  // algorithm of uniform_int_distribution open, so another standard library may produce other
  // texts from this seed.
  std::mt19937 random(20261223);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    // Widths run from 0 to 120 in steps of 10. 0 means no wrapping, and 10 is narrower than a
    // single character at size 40, which takes 20.
    const int maxWidth = std::uniform_int_distribution<int>(0, 12)(random) * 10;
    SCOPED_TRACE(text + " in " + std::to_string(maxWidth));
    const TextLayout layout = Lay(text, maxWidth);
    // What is shown: the parsed text without line breaks and breaking spaces.
    std::u32string expected, shown;
    // The expectation comes from the parser itself, so broken tags count as shown text. This
    // compares LayoutText with ParseRichText; whether the parsing is right is left to the markup
    // tests.
    for (const TextSpan& span : ParseRichText(text, kSize)) {
      for (char32_t c : span.text) {
        // Spaces are left out because wrapping may drop them. No-break spaces are kept by wrapping
        // but come out as plain spaces in the runs, so they must be skipped here to match the
        // filter on the shown text.
        if (c != U'\n' && c != U' ' && c != kNoBreakSpace) expected.push_back(c);
      }
    }
    int height = 0;
    for (const TextLine& line : layout.lines) {
      // Counted over the whole line, since a change of size or colour splits a line into several
      // runs.
      std::size_t characters = 0;
      for (const TextRun& run : line.runs) {
        characters += run.text.size();
        for (char32_t c : run.text) {
          if (c != U' ') shown.push_back(c);
        }
      }
      if (maxWidth > 0 && characters > 1) {
        EXPECT_LE(line.width, maxWidth);
      }
      // Each line must start where the one above ended, with no gap or overlap, even when sizes
      // make the heights differ.
      EXPECT_EQ(line.y, height);
      height += line.height;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(layout.height, height);
    // Stops at the first failing text, so that one broken rule does not fill the log with hundreds
    // of reports.
    if (::testing::Test::HasFailure()) break;
  }
}

// ---- sizes --------------------------------------------------------------------

TEST(TextLayoutSizes, RunsCarryTheirSizesAndShareTheLine) {
  const TextLayout layout = Lay("a<size=40>bc</size>d\u00A0e", 0);
  ASSERT_EQ(layout.lines.size(), 1u);
  // Each run lists its text, font size, x and width. "bc" starts at 10, after "a", and takes 2 *
  // 20 = 40, so "d e" starts at 50. The no-break space has turned into a plain one.
  const std::vector<TextRun> expected = {
      {U"a", 20, 0, 10},
      {U"bc", 40, 10, 40},
      {U"d e", 20, 50, 30},
  };
  EXPECT_EQ(layout.lines[0].runs, expected);
  EXPECT_EQ(layout.lines[0].width, 80);
  // The default metrics: a size-high line with the baseline at 80%.
  EXPECT_EQ(layout.lines[0].height, 40);
  // 80% of the largest size on the line, 40; the text of size 20 sits on that same baseline.
  EXPECT_EQ(layout.lines[0].baseline, 32);
}

TEST(TextLayoutSizes, LineHeightHoldsTheTallestAscentAndDescent) {
  // Small sizes here descend further than large ones, so the line needs the
  // large size's ascent and the small size's descent.
  auto metrics = [](int size) { return FontMetrics{size == 20 ? 30 : 44, size == 20 ? 14 : 40}; };
  // The metrics give a height and a baseline; the rest is descent. Size 20 is 30 high with its
  // baseline at 14, so it descends 16; size 40 is 44 high with its baseline at 40 and descends 4.
  // The first line takes 40 above and 16 below, 56 in all, more than either size needs alone. The
  // second holds size 40 alone and stays at 44.
  const TextLayout layout = Lay("a<size=40>b</size>\n<size=40>c</size>", 0, metrics);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].baseline, 40);
  EXPECT_EQ(layout.lines[0].height, 40 + 16);
  EXPECT_EQ(layout.lines[1].height, 44);
  EXPECT_EQ(layout.lines[1].y, 56);
  EXPECT_EQ(layout.height, 100);
}

TEST(TextLayoutSizes, EmptyLineTakesTheSizeOfItsLineBreak) {
  // The first line feed ends "a"; the second, at size 50, ends a line with nothing on it. That
  // line has no run to take a size from, so its height comes from the line feed.
  const TextLayout layout = Lay("a\n<size=50>\n</size>b", 0);
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(layout.lines[1].height, 50);
  EXPECT_TRUE(layout.lines[1].runs.empty());
}

TEST(TextLayoutSizes, WrappingMeasuresEachSize) {
  // "あ" is 10 pixels, each of "こんにちは" at 40 is 20: 10 + 3 * 20 fill 70 of 80.
  const TextLayout layout = Lay("あ<size=40>こんにちは</size>", 80);
  // A fourth large character would bring the first line to 90, past the limit of 80.
  EXPECT_EQ(LinesOf(layout), (std::vector<std::string>{"あこんに", "ちは"}));
  ASSERT_EQ(layout.lines[0].runs.size(), 2u);
  EXPECT_EQ(layout.lines[0].width, 70);
  ASSERT_EQ(layout.lines[1].runs.size(), 1u);
  // A run cut by wrapping keeps its size on the next line.
  EXPECT_EQ(layout.lines[1].runs[0].fontSize, 40);
  EXPECT_EQ(layout.lines[1].width, 40);
}

// ---- markup -------------------------------------------------------------------

struct MarkupCase {
  const char* name;
  const char* text;
  // Neighbouring spans of the same style are expected as one. A span written without a colour
  // stands for text outside any colour tag.
  std::vector<TextSpan> spans;
};

TEST(TextLayoutMarkup, ParsesSizesAndShowsBrokenTagsAsText) {
  // A closing tag pairs with the nearest open tag of its kind, and a tag left without a partner is
  // shown as text and has no effect. In "<size=10>a<size=30>b</size>" the one closing tag goes to
  // size 30, so "b" is 30, while "<size=10>a" appears literally at the base size of 20.
  const MarkupCase cases[] = {
      {"plain", "plain", {{U"plain", 20}}},
      {"one tag", "a<size=26>b</size>c", {{U"a", 20}, {U"b", 26}, {U"c", 20}}},
      {"nested", "<size=10>a<size=30>b</size>c</size>d", {{U"a", 10}, {U"b", 30}, {U"c", 10}, {U"d", 20}}},
      {"japanese", "更新型\n<size=26>※随時</size>", {{U"更新型\n", 20}, {U"※随時", 26}}},
      {"unclosed", "a<size=26>b", {{U"a<size=26>b", 20}}},
      {"outer unclosed", "<size=10>a<size=30>b</size>", {{U"<size=10>a", 20}, {U"b", 30}}},
      {"stray close", "a</size>b", {{U"a</size>b", 20}}},
      {"extra close", "<size=30>a</size></size>", {{U"a", 30}, {U"</size>", 20}}},
      {"no number", "<size=>x</size>", {{U"<size=>x</size>", 20}}},
      {"not a number", "<size=abc>x</size>", {{U"<size=abc>x</size>", 20}}},
      {"zero", "<size=0>x</size>", {{U"<size=0>x</size>", 20}}},
      {"too large", "<size=99999999999>x</size>", {{U"<size=99999999999>x</size>", 20}}},
      {"no closing bracket", "<size=26x</size>", {{U"<size=26x</size>", 20}}},
      {"cut at the end", "ab<size=26", {{U"ab<size=26", 20}}},
      {"lone bracket", "a < b", {{U"a < b", 20}}},
      {"bracket before a tag", "<<size=30>x</size>", {{U"<", 20}, {U"x", 30}}},
      {"same size merges", "a<size=20>b</size>c", {{U"abc", 20}}},
      {"empty tag", "<size=30></size>x", {{U"x", 20}}},
      {"empty text", "", {}},
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseRichText(c.text, kSize), c.spans);
  }
}

TEST(TextLayoutMarkup, DeepAndUnbalancedNestingStaysSafe) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "<size=" + std::to_string(10 + i % 50) + ">x";
  for (int i = 0; i < 1000; ++i) text += "</size>";
  // The 1000 closing tags pair with the last 1000 opening tags, innermost first.
  const std::vector<TextSpan> spans = ParseRichText(text, kSize);
  std::u32string all;
  // Joined before checking, so the test does not depend on how the literal tags are divided into
  // spans.
  for (const TextSpan& span : spans) all += span.text;
  // The first 1000 opening tags are never closed and show as text.
  EXPECT_EQ(all.substr(0, 9), U"<size=10>");
  EXPECT_EQ(spans.back().text, U"x");
  // The last "x" is at 10 + 49 = 59. The one before it is at 58, so the two cannot merge and the
  // last span is a single "x".
  EXPECT_EQ(spans.back().fontSize, 10 + 1999 % 50);
}

// ---- colours -------------------------------------------------------------------

// No colour tag: the text's own colour.
constexpr std::optional<TextColor> kPlain;
// Channels in the order in which a tag writes its digit pairs. The fourth is alpha, which is 0xFF
// when the tag has six digits and is read from the last pair when it has eight.
constexpr TextColor kRed{0xD0, 0x0F, 0x0F, 0xFF};
constexpr TextColor kGreen{0x00, 0xFF, 0x00, 0xFF};
constexpr TextColor kWhite{0xFF, 0xFF, 0xFF, 0xFF};

TEST(TextLayoutColors, ParsesColoursWithSizesInAnyOrderAndShowsBrokenTagsAsText) {
  // Sizes and colours nest independently. In "<size=30><color=#D00F0F>a</size>b</color>" the size
  // ends after "a" while the colour stays open, so "b" is back at 20 but still red. A colour
  // followed by just a closing size tag pairs with nothing, and both tags are shown as text.
  const MarkupCase cases[] = {
      {"mission reward",
       "You have received <color=#D00F0F>5 coin</color> as the mission reward.",
       {{U"You have received ", 20}, {U"5 coin", 20, kRed}, {U" as the mission reward.", 20}}},
      {"japanese reward",
       "ミッション報酬として\n<color=#D00F0F>5コイン</color>受け取りました",
       {{U"ミッション報酬として\n", 20}, {U"5コイン", 20, kRed}, {U"受け取りました", 20}}},
      {"lower-case hex", "<color=#d00f0f>x</color>", {{U"x", 20, kRed}}},
      {"with alpha", "<color=#11223344>x</color>", {{U"x", 20, TextColor{0x11, 0x22, 0x33, 0x44}}}},
      {"colour inside size",
       "<size=30>a<color=#D00F0F>b</color></size>c",
       {{U"a", 30}, {U"b", 30, kRed}, {U"c", 20}}},
      {"size inside colour",
       "<color=#D00F0F>a<size=30>b</size>c</color>",
       {{U"a", 20, kRed}, {U"b", 30, kRed}, {U"c", 20, kRed}}},
      {"nested colours",
       "<color=#D00F0F>a<color=#00FF00>b</color>c</color>",
       {{U"a", 20, kRed}, {U"b", 20, kGreen}, {U"c", 20, kRed}}},
      // Each closing tag ends its own kind, even when the kinds cross.
      {"kinds crossing", "<size=30><color=#D00F0F>a</size>b</color>", {{U"a", 30, kRed}, {U"b", 20, kRed}}},
      // White is a colour of its own, not the text's colour.
      {"white", "a<color=#FFFFFF>b</color>c", {{U"a", 20}, {U"b", 20, kWhite}, {U"c", 20}}},
      {"same colour merges", "<color=#D00F0F>a</color><color=#D00F0F>b</color>", {{U"ab", 20, kRed}}},
      {"empty colour", "<color=#D00F0F></color>x", {{U"x", 20}}},
      {"unclosed", "a<color=#D00F0F>b", {{U"a<color=#D00F0F>b", 20}}},
      {"outer unclosed",
       "<color=#00FF00>a<color=#D00F0F>b</color>",
       {{U"<color=#00FF00>a", 20}, {U"b", 20, kRed}}},
      {"stray close", "a</color>b", {{U"a</color>b", 20}}},
      {"closed by the other kind", "<color=#D00F0F>a</size>", {{U"<color=#D00F0F>a</size>", 20}}},
      {"not hex", "<color=#GG0000>x</color>", {{U"<color=#GG0000>x</color>", 20}}},
      {"three digits", "<color=#F00>x</color>", {{U"<color=#F00>x</color>", 20}}},
      {"seven digits", "<color=#D00F0F1>x</color>", {{U"<color=#D00F0F1>x</color>", 20}}},
      {"nine digits", "<color=#D00F0F112>x</color>", {{U"<color=#D00F0F112>x</color>", 20}}},
      {"no hash", "<color=D00F0F>x</color>", {{U"<color=D00F0F>x</color>", 20}}},
      {"a name", "<color=red>x</color>", {{U"<color=red>x</color>", 20}}},
      {"no closing bracket", "<color=#D00F0F x</color>", {{U"<color=#D00F0F x</color>", 20}}},
      {"cut at the end", "ab<color=#D00F", {{U"ab<color=#D00F", 20}}},
      {"bracket before a tag", "<<color=#D00F0F>x</color>", {{U"<", 20}, {U"x", 20, kRed}}},
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseRichText(c.text, kSize), c.spans);
  }
}

// A run without its width, which the test checks separately. The members that seldom vary come
// last and have defaults, so a table entry can stop after the colour.
struct ColorRun {
  std::u32string text;
  std::optional<TextColor> color;
  int fontSize = kSize;
  // Fits the first run of a line; later runs in the tables state their x.
  int x = 0;

  // Lets EXPECT_EQ compare the nested vectors; it covers all four members, so a wrong x or size
  // fails as well as a wrong colour.
  bool operator==(const ColorRun&) const = default;
};

// One inner vector for each line, in order; a line without runs stays as an empty vector, so the
// line count is compared too.
std::vector<std::vector<ColorRun>> ColorRunsOf(const TextLayout& layout) {
  std::vector<std::vector<ColorRun>> lines;
  for (const TextLine& line : layout.lines) {
    std::vector<ColorRun> runs;
    for (const TextRun& run : line.runs) runs.push_back({run.text, run.color, run.fontSize, run.x});
    lines.push_back(std::move(runs));
  }
  return lines;
}

struct ColorLayoutCase {
  const char* name;
  const char* text;
  int maxWidth;  // pixels: 10 per character at size 20
  std::vector<std::vector<ColorRun>> lines;
};

TEST(TextLayoutColors, RunsSplitByColourAcrossLineBreaksAndWrapping) {
  // Colour plays no part in where lines break. "x abcd" is 60 wide in 40, so the whole word goes
  // down although its colour changes halfway, and fits exactly. "abcd" alone in 30 has to split,
  // and does so by width after "c", not at the colour change after "ab".
  const ColorLayoutCase cases[] = {
      {"one line",
       "ab<color=#D00F0F>cd</color>e",
       0,
       {{{U"ab", kPlain}, {U"cd", kRed, kSize, 20}, {U"e", kPlain, kSize, 40}}}},
      {"across a line break",
       "a<color=#D00F0F>b\nc</color>d",
       0,
       {{{U"a", kPlain}, {U"b", kRed, kSize, 10}}, {{U"c", kRed}, {U"d", kPlain, kSize, 10}}}},
      {"wrapped inside a colour",
       "<color=#D00F0F>the quick</color> brown",
       50,
       {{{U"the", kRed}}, {{U"quick", kRed}}, {{U"brown", kPlain}}}},
      // A colour change inside a word is no place to break it.
      {"a word of two colours",
       "x ab<color=#D00F0F>cd</color>",
       40,
       {{{U"x", kPlain}}, {{U"ab", kPlain}, {U"cd", kRed, kSize, 20}}}},
      {"a word too long for its line",
       "ab<color=#D00F0F>cd</color>",
       30,
       {{{U"ab", kPlain}, {U"c", kRed, kSize, 20}}, {{U"d", kRed}}}},
      {"the space at a break is dropped", "<color=#D00F0F>ab </color>cd", 30, {{{U"ab", kRed}}, {{U"cd", kPlain}}}},
      // "x" is 10 pixels, each of "こんにちは" at 40 is 20: 10 + 3 * 20 fill 70 of 80.
      {"size and colour across a wrap",
       "x<size=40><color=#00FF00>こんにちは</color></size>",
       80,
       {{{U"x", kPlain}, {U"こんに", kGreen, 40, 10}}, {{U"ちは", kGreen, 40}}}},
  };
  for (const ColorLayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout layout = Lay(c.text, c.maxWidth);
    EXPECT_EQ(ColorRunsOf(layout), c.lines);
    // Each run is measured on its own and the runs follow each other.
    for (const TextLine& line : layout.lines) {
      // Adds up the widths so far, which is where the next run has to start.
      int x = 0;
      for (const TextRun& run : line.runs) {
        EXPECT_EQ(run.x, x);
        EXPECT_EQ(run.width, FakeMeasure(run.text, run.fontSize));
        x += run.width;
      }
      // The line ends with its last run, so a space dropped at a break leaves nothing behind in
      // the width.
      EXPECT_EQ(line.width, x);
    }
  }
}

// ---- UTF-8 --------------------------------------------------------------------

struct Utf8Case {
  const char* name;
  // A std::string rather than a pointer, because one case holds a NUL byte and needs an explicit
  // length to get past it.
  std::string bytes;
  std::u32string decoded;
};

TEST(TextLayoutUtf8, DecodesAndReplacesIllFormedSequences) {
  // A string of one character, not a char32_t: adding two of those would sum their numbers instead
  // of joining them.
  const std::u32string r(1, kReplacementCharacter);
  // The start of a valid sequence that is cut short becomes one replacement: E3 81 gives one.
  // Where the second byte is not allowed after the first, each byte is replaced by itself: E0 80
  // AF gives three, since 80 after E0 would be an overlong form.
  const Utf8Case cases[] = {
      {"ascii and kana", "A\xE3\x81\x82", U"Aあ"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"stray continuation", "\200a", r + U"a"},
      {"cut three-byte sequence", "\xE3\x81", r},
      {"cut sequence then ascii", "\343\201A", r + U"A"},
      {"cut four-byte sequence", "\xF0\x9F\x98", r},
      {"overlong two bytes", "\xC0\xAF", r + r},
      {"overlong three bytes", "\xE0\x80\xAF", r + r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"invalid lead byte", "\xFF\xFE", r + r},
      {"nul kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded);
  }
}

TEST(TextLayoutUtf8, EncodesBackAndReplacesInvalidCodePoints) {
  // Holds characters of one, two, three and four bytes, so the round trip covers each encoded
  // length.
  const std::string text = "A\u00A0あ世\U0001F600";
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
  // A surrogate and the first number past the last code point, U+10FFFF. The braces make a string
  // of these two values; parentheses would mean a count and a character.
  EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 0x110000}), "\uFFFD\uFFFD");
}

// ---- alignment ----------------------------------------------------------------

TEST(TextLayoutAlignment, PlacesLinesAndTextInTheBox) {
  const TextLayout layout = Lay("abcd", 0);  // 40 wide, 20 high
  struct Case {
    TextAlignment alignment;
    int x, y;
  };
  // The free space in a box of 100 is 60 across and 80 down. Left and upper take none of it,
  // centre and middle half, right and lower all, which gives 0, 30, 60 and 0, 40, 80.
  const Case cases[] = {
      {TextAlignment::UpperLeft, 0, 0},   {TextAlignment::UpperCenter, 30, 0},   {TextAlignment::UpperRight, 60, 0},
      {TextAlignment::MiddleLeft, 0, 40}, {TextAlignment::MiddleCenter, 30, 40}, {TextAlignment::MiddleRight, 60, 40},
      {TextAlignment::LowerLeft, 0, 80},  {TextAlignment::LowerCenter, 30, 80},  {TextAlignment::LowerRight, 60, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    EXPECT_EQ(AlignedLineX(layout, 0, 100, c.alignment), c.x);
    EXPECT_EQ(AlignedTextY(layout, 100, c.alignment), c.y);
  }
  // Text larger than its box overflows on both sides when centred.
  EXPECT_EQ(AlignedLineX(layout, 0, 20, TextAlignment::MiddleCenter), -10);
}

TEST(TextLayoutAlignment, SceneFilesNameTheAlignment) {
  Text text;
  TextMesh mesh;
  // The two components start from different defaults, so a scene that leaves the field out is
  // aligned differently in each.
  EXPECT_EQ(text.alignment, TextAlignment::UpperLeft);
  EXPECT_EQ(mesh.alignment, TextAlignment::MiddleCenter);
  std::vector<FieldError> errors;
  JsonReader::ReadRecord(Json{{"alignment", "LowerRight"}}, text, "text", errors, JsonReader::Mode::Strict);
  // The field may also be a number, the value of the enumerator: 3 is MiddleLeft. Reordering the
  // enum would change the meaning of such scenes.
  JsonReader::ReadRecord(Json{{"alignment", 3}}, mesh, "mesh", errors, JsonReader::Mode::Strict);
  // The list is shared by the reads, so it must be empty here for the count of one below to belong
  // to the misspelt name alone.
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(text.alignment, TextAlignment::LowerRight);
  EXPECT_EQ(mesh.alignment, TextAlignment::MiddleLeft);
  JsonReader::ReadRecord(Json{{"alignment", "Centre"}}, text, "text", errors, JsonReader::Mode::Strict);
  ASSERT_EQ(errors.size(), 1u);
  // The path joins the name passed to ReadRecord with the field's own name, which tells the reader
  // of the error where to look.
  EXPECT_EQ(errors[0].path, "text.alignment");
}

}  // namespace
}  // namespace kestrova::platform
