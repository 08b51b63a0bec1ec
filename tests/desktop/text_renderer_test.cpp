/*
 * Renders short strings with TextRenderer and checks the straight-alpha RGBA bitmaps that come
 * back: their size, colour, wrapping, markup, alignment and baseline. The fixture initialises a
 * fresh renderer for each test, and small helpers find the ink by reading alpha bytes. Where a
 * place in the bitmap matters, the test takes it from the renderer's own Layout or MeasureRun,
 * called with the same font size, so drawing is compared with layout. The last two tests build
 * their own renderers, because they need Initialize to fail or to run with a changed
 * KESTROVA_FONT.
 */
#include "desktop/text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/asset_package.h"

namespace kestrova::desktop {
namespace {

using platform::TextAlignment;

// Each channel times 255 is a whole number (51, 102, 153), so bytes can be compared exactly, and
// the three differ, so swapped channels would show.
constexpr glm::vec4 kInk{0.2f, 0.4f, 0.6f, 1.0f};

// Writes a bitmap where people can look at it.
void SavePng(const TextBitmap& bitmap, const std::string& name) {
  const std::filesystem::path folder = KESTROVA_TEST_OUTPUT;
  std::error_code ec;
  // An existing folder is no error here, and the error_code overload does not throw, so the pixel
  // checks do not depend on the folder.
  std::filesystem::create_directories(folder, ec);
  platform::Texture texture{name, bitmap.width, bitmap.height, bitmap.rgba};
  const std::string png = platform::EncodePng(texture);
  // A fatal assertion returns from this helper alone, which is why it must return void; the
  // calling test is marked as failed but carries on.
  ASSERT_FALSE(png.empty()) << name;
  std::ofstream(folder / (name + ".png"), std::ios::binary) << png;
}

// Row 0 is the top row. In a bitmap 10 pixels wide, (2, 1) gives (1 * 10 + 2) * 4 + 3 = byte 51.
// There is no bounds check, so callers must stay inside the bitmap.
std::uint8_t AlphaAt(const TextBitmap& bitmap, int x, int y) {
  return bitmap
      .rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) + static_cast<std::size_t>(x)) * 4 +
            3];
}

// Starts at byte 3 and steps by 4 to visit alpha bytes alone. An empty bitmap gives 0, the same as
// a fully transparent one.
int MaxAlpha(const TextBitmap& bitmap) {
  int most = 0;
  for (std::size_t i = 3; i < bitmap.rgba.size(); i += 4) most = std::max<int>(most, bitmap.rgba[i]);
  return most;
}

// The mean x of the ink in rows [top, bottom), weighted by alpha.
double InkCentreX(const TextBitmap& bitmap, int top, int bottom) {
  double sum = 0.0, weight = 0.0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      sum += x * static_cast<double>(AlphaAt(bitmap, x, y));
      weight += AlphaAt(bitmap, x, y);
    }
  }
  // A real centre is at least 0, so -1 can stand for rows without ink, and the division by zero is
  // avoided.
  return weight > 0.0 ? sum / weight : -1.0;
}

class TextRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so the tests can take an
    // initialised renderer for granted.
    ASSERT_TRUE(_renderer.Initialize(error)) << error;
  }
  TextRenderer _renderer;
};

TEST_F(TextRendererTest, DrawsJapaneseAndEnglishInTheTextColour) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {{"text_japanese", "こんにちは、世界"}, {"text_english", "Hello, world! Kestrova"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextBitmap bitmap = _renderer.Render(c.text, 32, kInk, 0, TextAlignment::UpperLeft);
    ASSERT_GT(bitmap.width, 0);
    ASSERT_GT(bitmap.height, 0);
    // Four bytes a pixel with no padding between rows; the pixel loops and AlphaAt index on that
    // basis.
    ASSERT_EQ(bitmap.rgba.size(), static_cast<std::size_t>(bitmap.width * bitmap.height * 4));
    EXPECT_GE(bitmap.height, 32);
    EXPECT_GT(bitmap.width, bitmap.height * 3);  // one line of several characters
    EXPECT_EQ(MaxAlpha(bitmap), 255);            // solid strokes
    // Straight alpha: the colour is the ink's wherever there is ink.
    int inked = 0;
    for (std::size_t i = 0; i < bitmap.rgba.size(); i += 4) {
      if (bitmap.rgba[i + 3] == 0) continue;
      ++inked;
      EXPECT_EQ(bitmap.rgba[i + 0], 51);
      EXPECT_EQ(bitmap.rgba[i + 1], 102);
      EXPECT_EQ(bitmap.rgba[i + 2], 153);
      // Stops at the first wrong pixel instead of reporting thousands. HasFailure also sees
      // earlier failures in this test, and inked is then cut short, so the coverage check below
      // may fail as well.
      if (::testing::Test::HasFailure()) break;
    }
    // Ink covers part of the box, not all of it.
    EXPECT_GT(inked, bitmap.width * bitmap.height / 20);
    // A 200 x 40 box must hold more than 400 and fewer than 4000 inked pixels; a filled background
    // would break this upper bound.
    EXPECT_LT(inked, bitmap.width * bitmap.height / 2);
    // The bitmap is the laid-out text's size.
    const platform::TextLayout layout = _renderer.Layout(c.text, 32, 0);
    EXPECT_EQ(bitmap.width, layout.width);
    EXPECT_EQ(bitmap.height, layout.height);
    SavePng(bitmap, c.name);
  }
}

TEST_F(TextRendererTest, WrappedTextGetsTallerAndStaysInItsWidth) {
  const char* text = "「脱出ゲーム Kestrova」はいかがですか？よろしければレビューをお願いいたします。";
  const TextBitmap oneLine = _renderer.Render(text, 24, kInk, 0, TextAlignment::UpperLeft);
  const TextBitmap wrapped = _renderer.Render(text, 24, kInk, 200, TextAlignment::UpperLeft);
  // A wrap width of 0 means no wrapping. Unless this single line is wider than 200, the wrapped
  // render would have nothing to break.
  ASSERT_GT(oneLine.width, 200);
  EXPECT_LE(wrapped.width, 200);
  EXPECT_GE(wrapped.height, oneLine.height * 3);
  EXPECT_EQ(MaxAlpha(wrapped), 255);
  // Every line has ink: nothing was cut off or drawn outside.
  const platform::TextLayout layout = _renderer.Layout(text, 24, 200);
  ASSERT_GE(layout.lines.size(), 3u);
  // Each line's y and height select its own band of rows in the bitmap, and InkCentreX answers -1
  // for a band left blank.
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    SCOPED_TRACE(i);
    const platform::TextLine& line = layout.lines[i];
    EXPECT_GE(InkCentreX(wrapped, line.y, line.y + line.height), 0.0);
  }
  SavePng(wrapped, "text_wrapped");
}

TEST_F(TextRendererTest, MarkupSizesAndLineBreaksChangeTheBitmap) {
  const TextBitmap plain = _renderer.Render("ケストローヴァ", 24, kInk, 0, TextAlignment::UpperLeft);
  const TextBitmap large = _renderer.Render("<size=48>ケストローヴァ</size>", 24, kInk, 0, TextAlignment::UpperLeft);
  const TextBitmap twoLines = _renderer.Render("ケストローヴァは\n<size=16>※コンテンツは随時追加されます</size>", 24,
                                               kInk, 0, TextAlignment::UpperLeft);
  // Height tells parsed markup from tags drawn as text, which would widen the line without making
  // it taller. Double the size should give about double the height, so one and a half leaves room
  // for rounding: a plain height of 25 asks for more than 37.
  EXPECT_GT(large.height, plain.height * 3 / 2);
  EXPECT_GT(large.width, plain.width * 3 / 2);
  // The second line is at 16 against 24, two thirds of the first, so about 1.67 times the plain
  // height is expected.
  EXPECT_GT(twoLines.height, plain.height * 3 / 2);
  SavePng(twoLines, "text_markup");
}

// The lowest row with ink among columns [left, right), -1 for none.
int LowestInkRow(const TextBitmap& bitmap, int left, int right) {
  // Goes from the bottom row upwards and stops at the first pixel with any alpha, so faint edge
  // pixels count too.
  for (int y = bitmap.height - 1; y >= 0; --y) {
    for (int x = left; x < right; ++x) {
      if (AlphaAt(bitmap, x, y) > 0) return y;
    }
  }
  return -1;
}

TEST_F(TextRendererTest, SizesOnOneLineShareTheBaseline) {
  const TextBitmap bitmap = _renderer.Render("<size=64>ロ</size>ロ", 16, kInk, 0, TextAlignment::UpperLeft);
  // The line starts at column 0, so the advance of the large glyph is the column where the small
  // one begins.
  const int split = _renderer.MeasureRun(U"ロ", 64);
  ASSERT_GT(bitmap.width, split);
  const int large = LowestInkRow(bitmap, 0, split);
  const int small = LowestInkRow(bitmap, split, bitmap.width);
  ASSERT_GT(large, 0);
  // Glyphs of 64 and 16 aligned by their tops or middles would end about 48 or 24 rows apart, far
  // outside this tolerance.
  EXPECT_NEAR(small, large, 4);
  SavePng(bitmap, "text_baseline");
}

TEST_F(TextRendererTest, AlignmentPlacesEachLine) {
  // A short line over a long one: the short line's ink moves with the alignment.
  const char* text = "あ\nあいうえおかきくけこ";
  struct Case {
    TextAlignment alignment;
    double lowFraction, highFraction;  // where the short line's ink centre lies, as a fraction of the width
  };
  // The long line has ten characters and the short one has one, about a tenth of the width, so its
  // centre should fall near 0.05, 0.5 or 0.95.
  const Case cases[] = {
      {TextAlignment::UpperLeft, 0.0, 0.15},
      {TextAlignment::MiddleCenter, 0.4, 0.6},
      {TextAlignment::LowerRight, 0.85, 1.0},
  };
  const platform::TextLayout layout = _renderer.Layout(text, 24, 0);
  ASSERT_EQ(layout.lines.size(), 2u);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    const TextBitmap bitmap = _renderer.Render(text, 24, kInk, 0, c.alignment);
    // The bitmap is as tall as the text, so the vertical part of the alignment has no room to act
    // and the short line stays in the top rows. Without ink the result is negative and fails the
    // lower bound.
    const double centre = InkCentreX(bitmap, 0, layout.lines[0].height) / bitmap.width;
    EXPECT_GE(centre, c.lowFraction);
    EXPECT_LE(centre, c.highFraction);
  }
}

TEST_F(TextRendererTest, ColourAlphaScalesCoverage) {
  const TextBitmap half = _renderer.Render("Kestrova", 24, {1.0f, 1.0f, 1.0f, 0.5f}, 0, TextAlignment::UpperLeft);
  // 0.5 * 255 is 127.5, rounded up to 128.
  EXPECT_EQ(MaxAlpha(half), 128);
  const TextBitmap none = _renderer.Render("Kestrova", 24, {1.0f, 1.0f, 1.0f, 0.0f}, 0, TextAlignment::UpperLeft);
  EXPECT_EQ(MaxAlpha(none), 0);
}

// The colour of each inked pixel in columns [left, right), and how many.
struct InkColours {
  int inked = 0;
  // A run in one flat colour leaves exactly one entry however many pixels it has; a single blended
  // pixel would add a second.
  std::set<std::array<std::uint8_t, 3>> colours;
};
InkColours InkIn(const TextBitmap& bitmap, int left, int right) {
  InkColours ink;
  for (int y = 0; y < bitmap.height; ++y) {
    // Columns are clamped to the bitmap, so a range that reaches past an edge counts fewer pixels
    // instead of reading outside.
    for (int x = std::max(left, 0); x < std::min(right, bitmap.width); ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) + x) * 4;
      if (bitmap.rgba[i + 3] == 0) continue;
      ++ink.inked;
      ink.colours.insert({bitmap.rgba[i], bitmap.rgba[i + 1], bitmap.rgba[i + 2]});
    }
  }
  return ink;
}

TEST_F(TextRendererTest, ColourMarkupDrawsItsRunInTheTagsColour) {
  // Two solid squares: the first in the markup's colour, the second in the
  // text's.
  const int split = _renderer.MeasureRun(U"■", 32);
  struct Case {
    const char* name;
    const char* text;
    std::array<std::uint8_t, 3> first, second;
    // The strongest alpha in the first square: the tag's last two digits, hex 80, are 128, and a
    // tag without them leaves 255.
    int firstAlpha;
  };
  // kInk is (51, 102, 153).
  const Case cases[] = {
      {"text_colour_red_then_plain", "<color=#D00F0F>■</color>■", {208, 15, 15}, {51, 102, 153}, 255},
      {"text_colour_in_size", "<size=32><color=#D00F0F>■</color></size>■", {208, 15, 15}, {51, 102, 153}, 255},
      {"text_colour_with_alpha", "<color=#FFFFFF80>■</color>■", {255, 255, 255}, {51, 102, 153}, 128},
      {"text_colour_nested", "<color=#D00F0F><color=#00FF00>■</color>■</color>", {0, 255, 0}, {208, 15, 15}, 255},
      {"text_colour_broken_tag", "<color=#D00F0>■■", {51, 102, 153}, {51, 102, 153}, 255},
  };
  // The nested case expects colours to stack: closing the inner tag brings back the outer red, not
  // kInk. A colour of five digits is no tag, so both squares keep kInk.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextBitmap bitmap = _renderer.Render(c.text, 32, kInk, 0, TextAlignment::UpperLeft);
    ASSERT_GT(bitmap.width, 0);
    SavePng(bitmap, c.name);
    // A broken tag is drawn as text: the squares come after it.
    const int start = bitmap.width - 2 * split;
    const InkColours first = InkIn(bitmap, start, start + split);
    const InkColours second = InkIn(bitmap, start + split, bitmap.width);
    // A quarter of the square's cell must be inked, 256 pixels for split 32, before its colours
    // mean anything.
    ASSERT_GT(first.inked, split * split / 4);
    ASSERT_GT(second.inked, split * split / 4);
    EXPECT_EQ(first.colours, (std::set<std::array<std::uint8_t, 3>>{c.first}));
    EXPECT_EQ(second.colours, (std::set<std::array<std::uint8_t, 3>>{c.second}));
    int firstMax = 0;
    for (int y = 0; y < bitmap.height; ++y) {
      for (int x = start; x < start + split; ++x) firstMax = std::max<int>(firstMax, AlphaAt(bitmap, x, y));
    }
    EXPECT_EQ(firstMax, c.firstAlpha);
  }
}

// Fading a text fades its coloured words with it.
TEST_F(TextRendererTest, TheTextsAlphaAppliesToColouredRuns) {
  const TextBitmap half =
      _renderer.Render("<color=#D00F0F>■</color>", 32, {0.2f, 0.4f, 0.6f, 0.5f}, 0, TextAlignment::UpperLeft);
  // The colour comes from the tag and the fading from the text: 255 * 0.5 rounds to 128.
  EXPECT_EQ(MaxAlpha(half), 128);
  EXPECT_EQ(InkIn(half, 0, half.width).colours, (std::set<std::array<std::uint8_t, 3>>{{208, 15, 15}}));
  const TextBitmap quarter =
      _renderer.Render("<color=#D00F0F80>■</color>", 32, {0.2f, 0.4f, 0.6f, 0.5f}, 0, TextAlignment::UpperLeft);
  // Both alphas multiply: the tag's 128 times the text's 0.5 is 64.
  EXPECT_EQ(MaxAlpha(quarter), 64);
}

TEST_F(TextRendererTest, NothingToDrawGivesAnEmptyBitmap) {
  // Bare line breaks and bare spaces must give no pixels at all, just like the empty string, not a
  // transparent box.
  for (const char* text : {"", "\n\n", "   "}) {
    SCOPED_TRACE(text);
    const TextBitmap bitmap = _renderer.Render(text, 24, kInk, 0, TextAlignment::UpperLeft);
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_TRUE(bitmap.rgba.empty());
  }
  // Broken bytes and markup still draw (as replacement characters and text).
  const TextBitmap broken = _renderer.Render("a\xFF<size=>b", 24, kInk, 0, TextAlignment::UpperLeft);
  // The byte FF cannot occur in valid UTF-8. In the literal, the < ends the hex escape; a hex
  // digit in that place would be read as part of it.
  EXPECT_GT(MaxAlpha(broken), 0);
}

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    // The value is copied before setenv runs, which may invalidate the pointer from getenv. An
    // unset variable leaves _old empty, so the destructor can tell it from one set to an empty
    // value.
    if (const char* old = std::getenv(name)) _old = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (_old) {
      ::setenv(_name, _old->c_str(), 1);
    } else {
      ::unsetenv(_name);
    }
  }
  // A copy would restore the variable a second time, at the wrong moment.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // The pointer is kept, not the characters, so the name must outlive this object; string literals
  // do.
  const char* _name;
  std::optional<std::string> _old;
};

TEST(TextRendererInitialize, ReportsAMissingOrUnreadableFont) {
  const std::filesystem::path missing = std::filesystem::path(KESTROVA_TEST_OUTPUT) / "no-such-font.ttf";
  const std::filesystem::path notAFont = std::filesystem::path(KESTROVA_TEST_OUTPUT) / "not-a-font.ttf";
  std::filesystem::create_directories(KESTROVA_TEST_OUTPUT);
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // Initialize opens the file.
  std::ofstream(notAFont) << "not a font";
  {
    TextRenderer renderer;
    std::string error;
    EXPECT_FALSE(renderer.Initialize(error, missing.string()));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_FALSE(renderer.IsInitialized());
    // After a failed Initialize, Render must still be callable and give an empty bitmap.
    EXPECT_EQ(renderer.Render("あ", 24, kInk, 0, TextAlignment::UpperLeft).width, 0);
  }
  {
    TextRenderer renderer;
    std::string error;
    EXPECT_FALSE(renderer.Initialize(error, notAFont.string()));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  }
  {
    // Must be set before Initialize, which is called here without a path so that the variable
    // decides; the error has to name the variable.
    ScopedEnv env("KESTROVA_FONT", missing.c_str());
    TextRenderer renderer;
    std::string error;
    EXPECT_FALSE(renderer.Initialize(error));
    EXPECT_NE(error.find("KESTROVA_FONT"), std::string::npos) << error;
  }
}

TEST(TextRendererInitialize, KestrovaFontPicksTheFont) {
  const std::string installed = FindDefaultFont();
  ASSERT_FALSE(installed.empty()) << "no Japanese font installed (fonts-ipafont-gothic)";
  ScopedEnv env("KESTROVA_FONT", installed.c_str());
  // Held by pointer so that it can be destroyed while second is still alive.
  auto first = std::make_unique<TextRenderer>();
  TextRenderer second;
  std::string error;
  ASSERT_TRUE(first->Initialize(error)) << error;
  EXPECT_EQ(first->FontPath(), installed);
  // Two renderers at once share SDL_ttf; the first one going leaves the second working.
  ASSERT_TRUE(second.Initialize(error)) << error;
  first.reset();
  EXPECT_GT(MaxAlpha(second.Render("あ", 24, kInk, 0, TextAlignment::UpperLeft)), 0);
}

}  // namespace
}  // namespace kestrova::desktop
