/*
 * Builds small scenes of canvases, images, texts, lists and cameras, draws them with FrameRenderer
 * through OpenGL and checks the pixels read back. The fixture creates the engine, the text
 * renderer and the frame renderer in that order and drops them in reverse. A test adds objects
 * with the Add helpers, calls Draw, then probes the picture with At, in coordinates that start at
 * the bottom left. When no font can be opened, _text stays null: tests that need text skip
 * themselves and the others still run. Some tests also read the renderer's counters to see whether
 * work was reused or repeated.
 */
#include "desktop/ui_renderer.h"

#include <filesystem>
#include <fstream>
#include <thread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "desktop/frame_renderer.h"
#include "desktop/gl_test_context.h"
#include "desktop/text_renderer.h"
#include "platform/asset_package.h"
#include "platform/engine.h"
#include "platform/list_view.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "support/test_support.h"

namespace kestrova::desktop {
namespace {

using platform::GameObject;

// Any two of these differ by 255 in at least one channel, far beyond Near's tolerance, so a probe
// cannot take one for another.
const glm::vec4 kRed(1, 0, 0, 1);
const glm::vec4 kGreen(0, 1, 0, 1);
const glm::vec4 kBlue(0, 0, 1, 1);
const glm::vec4 kWhite(1, 1, 1, 1);
const glm::vec4 kBlack(0, 0, 0, 1);

::testing::AssertionResult Near(glm::u8vec4 actual, glm::vec4 expected, int tolerance = 2) {
  // Compares red, green and blue; the alpha read back plays no part.
  for (int i = 0; i < 3; ++i) {
    // Adding 0.5 before the cast rounds to the nearest byte: 0.3 gives 76.5, then 77.
    const int want = static_cast<int>(expected[i] * 255.0f + 0.5f);
    if (std::abs(static_cast<int>(actual[i]) - want) > tolerance) {
      return ::testing::AssertionFailure()
             << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << "), expected ("
             << expected.r * 255 << ", " << expected.g * 255 << ", " << expected.b * 255 << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// The interface (and cameras) drawn by the frame renderer into its logical
// 480 x 800 framebuffer and read back.
class UiRendererTest : public test::GlTest {
 public:  // the case tables build their scenes through these
  void SetUp() override {
    test::GlTest::SetUp();
    // A skip inside the base SetUp returns from that function alone, so without this check the
    // code below would go on to build a renderer.
    if (IsSkipped()) return;
    _engine =
        std::make_unique<platform::Engine>(platform::EngineSettings{_dir.Path() / "content", _dir.Path() / "save", {}});
    std::string error;
    _text = std::make_unique<TextRenderer>();
    // A missing font is not a failure here. The reason is kept for the skip messages, and the
    // frame renderer is then given a null text renderer.
    if (!_text->Initialize(error)) {
      _textError = error;
      _text.reset();
    }
    _renderer = std::make_unique<FrameRenderer>(*_engine, _text.get());
    ASSERT_TRUE(_renderer->Initialize(error)) << error;
  }

  void TearDown() override {
    // The renderer goes first because it was handed the engine and a raw pointer to the text
    // renderer, and all three go before the base class tears down its part.
    _renderer.reset();
    _text.reset();
    _engine.reset();
    test::GlTest::TearDown();
  }

  // Without a parent the canvas becomes a root of the scene; with one it is nested and gets sorted
  // on its own.
  GameObject& AddCanvas(const std::string& name, int sortingOrder = 0, GameObject* parent = nullptr) {
    GameObject& object = parent ? parent->AddChild(name) : _engine->CreateObject(name);
    auto& canvas = object.AddComponent<platform::Canvas>();
    canvas.sortingOrder = sortingOrder;
    // Lets the nested canvas use its own sortingOrder in place of its parent's layer, which the
    // nested case in the drawing order test depends on.
    if (parent) canvas.overrideSorting = true;
    object.AddComponent<platform::RectTransform>();
    return object;
  }

  // An element stretched over the anchors' region of its parent.
  GameObject& AddRect(GameObject& parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax) {
    GameObject& object = parent.AddChild(name);
    auto& rect = object.AddComponent<platform::RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    // With no size delta the rectangle is exactly the anchors' region: (0, 0) to (0.5, 0.25) of
    // the 480 x 800 screen is 240 x 200. Equal anchors give an empty rectangle.
    rect.SetSizeDelta({0.0f, 0.0f});
    return object;
  }

  // Returns the component rather than the object, so a case can disable it or recolour it at once;
  // GetGameObject leads back to the object for nesting.
  platform::Image& AddImage(GameObject& parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                            glm::vec4 color, const std::string& sprite = "") {
    auto& image = AddRect(parent, name, anchorMin, anchorMax).AddComponent<platform::Image>();
    image.color = color;
    image.sprite = sprite;
    return image;
  }

  platform::Texture Draw(const std::string& pngName) {
    _renderer->Draw();
    platform::Texture picture = _renderer->ReadPixels();
    // Catches a GL error left by drawing or by reading back. It does not stop the test, so the
    // picture is still saved and returned.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // An empty name means no file, which suits loops that draw many cases.
    if (!pngName.empty()) test::SaveTestPng("ui_" + pngName, picture.width, picture.height, picture.pixels);
    return picture;
  }

  // The pixel at a logical point (origin bottom-left).
  static glm::u8vec4 At(const platform::Texture& t, int x, int y) {
    // Rows are stored from the top, so y is flipped: in a 480 x 800 picture, (0, 0) reads row 799,
    // starting at byte 1534080. Nothing checks the range, so x and y must lie inside the picture.
    const std::size_t i =
        (static_cast<std::size_t>(t.height - 1 - y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) *
        4;
    return {t.pixels[i], t.pixels[i + 1], t.pixels[i + 2], t.pixels[i + 3]};
  }

  // Declared first, and so destroyed last, because the engine is built on paths inside this
  // folder.
  kestrova::test::TempDir _dir;
  std::unique_ptr<platform::Engine> _engine;
  std::unique_ptr<TextRenderer> _text;
  std::string _textError;
  std::unique_ptr<FrameRenderer> _renderer;
};

TEST_F(UiRendererTest, ImagesShowTheirColoursWhereTheyAreAndTextLeavesInk) {
  if (!_text) GTEST_SKIP() << "no font for texts: " << _textError;
  GameObject& canvas = AddCanvas("Canvas");
  AddImage(canvas, "Background", {0, 0}, {1, 1}, kBlack);
  AddImage(canvas, "LowerLeft", {0, 0}, {0.5f, 0.25f}, kRed);
  AddImage(canvas, "UpperRight", {0.5f, 0.75f}, {1, 1}, kBlue);
  GameObject& label = AddRect(canvas, "Label", {0.1f, 0.4f}, {0.9f, 0.6f});  // x 48..432, y 320..480
  auto& text = label.AddComponent<platform::Text>();
  text.text = "Kestrova 脱出";
  text.fontSize = 40;
  text.color = kWhite;

  const platform::Texture picture = Draw("images_and_text");
  // The probes and loops below use fixed coordinates, so a picture of another size has to end the
  // test here.
  ASSERT_EQ(glm::ivec2(picture.width, picture.height), glm::ivec2(480, 800));
  struct Probe {
    glm::ivec2 at;
    glm::vec4 color;
  };
  // The probes sit 10 pixels either side of the edges. The red image covers x 0..240, y 0..200, so
  // (230, 190) is red and (250, 190) black; the blue one covers x 240..480, y 600..800, so (250,
  // 610) is blue and (230, 790) black.
  for (const Probe& p :
       {Probe{{10, 10}, kRed}, Probe{{230, 190}, kRed}, Probe{{250, 190}, kBlack}, Probe{{250, 610}, kBlue},
        Probe{{470, 790}, kBlue}, Probe{{230, 790}, kBlack}, Probe{{240, 250}, kBlack}}) {
    SCOPED_TRACE(testing::Message() << "at " << p.at.x << ", " << p.at.y);
    EXPECT_TRUE(Near(At(picture, p.at.x, p.at.y), p.color));
  }
  // Ink inside the label's rectangle, none outside it between the images.
  int inside = 0, outside = 0;
  // Rows 200 to 599 lie between the two images, so whatever is not black there comes from the
  // text.
  for (int y = 200; y < 600; ++y) {
    for (int x = 0; x < 480; ++x) {
      // An exact comparison, so that even the faintest edge pixel outside the label is counted.
      const bool ink = At(picture, x, y) != glm::u8vec4(0, 0, 0, 255);
      const bool inRect = x >= 48 && x < 432 && y >= 320 && y < 480;
      (inRect ? inside : outside) += ink ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
}

// Which colour ends on top at the centre of the screen, for the rules of
// drawing order, opacity and visibility.
TEST_F(UiRendererTest, DrawingOrderOpacityAndVisibility) {
  struct Case {
    const char* name;
    std::function<void(UiRendererTest&)> build;
    glm::vec4 centre;
  };
  // The builders capture these by reference, so they have to run before this function returns, as
  // the loop below makes them do.
  const glm::vec2 all0(0, 0), all1(1, 1);
  const Case cases[] = {
      {"a later sibling is drawn over an earlier one",
       [&](UiRendererTest& t) {
         GameObject& c = t.AddCanvas("C");
         t.AddImage(c, "A", all0, all1, kRed);
         t.AddImage(c, "B", all0, all1, kGreen);
       },
       kGreen},
      {"a child is drawn over its parent",
       [&](UiRendererTest& t) {
         GameObject& c = t.AddCanvas("C");
         platform::Image& parent = t.AddImage(c, "Parent", all0, all1, kRed);
         t.AddImage(parent.GetGameObject(), "Child", all0, all1, kBlue);
       },
       kBlue},
      {"a higher sorting order is on top whatever the scene order",
       [&](UiRendererTest& t) {
         // Created first, so scene order alone would leave it underneath the red one.
         t.AddImage(t.AddCanvas("Top", 5), "A", all0, all1, kGreen);
         t.AddImage(t.AddCanvas("Bottom", 1), "B", all0, all1, kRed);
       },
       kGreen},
      {"a nested canvas with its own order leaves its parent's layer",
       [&](UiRendererTest& t) {
         // In hierarchy order the inner canvas would come last, on top.
         GameObject& outer = t.AddCanvas("Outer", 0);
         t.AddImage(outer, "Over", all0, all1, kRed);
         t.AddImage(t.AddCanvas("Inner", -1, &outer), "Under", all0, all1, kBlue);
       },
       kRed},
      {"canvas group opacities multiply down the hierarchy",
       [&](UiRendererTest& t) {
         GameObject& c = t.AddCanvas("C");
         t.AddImage(c, "Ground", all0, all1, kBlack);
         GameObject& outer = t.AddRect(c, "Outer", all0, all1);
         outer.AddComponent<platform::CanvasGroup>().alpha = 0.5f;
         GameObject& inner = t.AddRect(outer, "Inner", all0, all1);
         inner.AddComponent<platform::CanvasGroup>().alpha = 0.5f;
         // 0.5 * 0.5 * 0.8 = 0.2, so white over black comes out as 0.2 grey, byte 51. Counting
         // just one of the groups would give 0.4.
         t.AddImage(inner, "White", all0, all1, glm::vec4(1, 1, 1, 0.8f));
       },
       glm::vec4(0.2f, 0.2f, 0.2f, 1)},
      {"a disabled canvas hides everything under it",
       [&](UiRendererTest& t) {
         GameObject& c = t.AddCanvas("C");
         t.AddImage(c, "Ground", all0, all1, kBlue);
         GameObject& off = t.AddCanvas("Off", 3);
         // The image under this canvas stays enabled, and order 3 would put it on top, so the
         // disabled canvas alone has to keep it off the screen.
         off.GetComponent<platform::Canvas>()->SetEnabled(false);
         t.AddImage(off, "Hidden", all0, all1, kRed);
       },
       kBlue},
      {"an inactive object and a disabled image are not drawn",
       [&](UiRendererTest& t) {
         GameObject& c = t.AddCanvas("C");
         t.AddImage(c, "Ground", all0, all1, kGreen);
         // The two ways of hiding are tested side by side: an inactive object and a disabled
         // component. Both images come after the green one and would cover it if drawn.
         t.AddImage(c, "Inactive", all0, all1, kRed).GetGameObject().SetActive(false);
         t.AddImage(c, "Disabled", all0, all1, kBlue).SetEnabled(false);
       },
       kGreen},
      {"an element moves and scales with its transform",
       [&](UiRendererTest& t) {
         GameObject& c = t.AddCanvas("C");
         t.AddImage(c, "Ground", all0, all1, kBlack);
         platform::Image& moved = t.AddImage(c, "Moved", all0, {0.1f, 0.1f}, kRed);  // 48 x 80 at the corner
         // Moves the rectangle from x 0..48, y 0..80 to x 216..264, y 360..440, which holds the
         // probed point (240, 400).
         moved.GetTransform().SetLocalPosition({216.0f, 360.0f, 0.0f});              // now around the centre
         platform::Image& shrunk = t.AddImage(c, "Shrunk", all0, all1, kBlue);       // to its lower-left corner
         // Scaling works about the pivot. At 0.01 the image is 4.8 x 8 pixels; shrunk about its
         // middle it would still cover the probed point and hide the red one, being drawn later.
         shrunk.GetComponent<platform::RectTransform>()->SetPivot({0.0f, 0.0f});
         shrunk.GetTransform().SetLocalScale({0.01f, 0.01f, 1.0f});
       },
       kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's scene goes in two steps, so that the list of roots is not changed while
    // it is being walked. The renderer is kept, so a case also shows that nothing of the last one
    // lingers.
    for (const auto& root : _engine->Roots()) root->Destroy();
    _engine->FlushDestroyed();
    c.build(*this);
    const platform::Texture picture = Draw("");
    // The centre of the 480 x 800 screen.
    EXPECT_TRUE(Near(At(picture, 240, 400), c.centre));
  }
}

TEST_F(UiRendererTest, TextFollowsItsAlignmentInsideTheRectangle) {
  if (!_text) GTEST_SKIP() << "no font for texts: " << _textError;
  GameObject& canvas = AddCanvas("Canvas");
  AddImage(canvas, "Background", {0, 0}, {1, 1}, kBlack);
  GameObject& label = AddRect(canvas, "Label", {0, 0}, {1, 1});
  auto& text = label.AddComponent<platform::Text>();
  text.text = "Ag";
  text.fontSize = 32;
  text.color = kWhite;
  // The ink's bounding box for each placement.
  struct Box {
    // Starts inside out, so the first ink pixel sets all four sides, and maxX still at -1 means
    // that no ink was found.
    int minX = 480, minY = 800, maxX = -1, maxY = -1;
  };
  const auto inkBox = [&](const platform::Texture& picture) {
    Box b;
    for (int y = 0; y < 800; ++y) {
      for (int x = 0; x < 480; ++x) {
        // White text on black: pixels below half brightness are soft glyph edges and do not count.
        if (At(picture, x, y).r < 128) continue;
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
      }
    }
    return b;
  };
  struct Case {
    platform::TextAlignment alignment;
    const char* name;
    int horizontal;  // -1 left, 0 centre, 1 right
    int vertical;    // 1 top, 0 middle, -1 bottom
  };
  using A = platform::TextAlignment;
  const Case cases[] = {
      {A::UpperLeft, "upper left", -1, 1},
      {A::MiddleCenter, "middle centre", 0, 0},
      {A::LowerRight, "lower right", 1, -1},
      {A::UpperCenter, "upper centre", 0, 1},
  };
  // The same Text component is changed from case to case, so a new alignment must show at the next
  // draw without rebuilding the object.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.alignment = c.alignment;
    // The two letters name the placement: upper left saves as text_lu, middle centre as text_cm,
    // lower right as text_rd and upper centre as text_cu, each after Draw's own prefix.
    const Box b = inkBox(Draw(std::string("text_") +
                              (c.horizontal < 0   ? "l"
                               : c.horizontal > 0 ? "r"
                                                  : "c") +
                              (c.vertical > 0   ? "u"
                               : c.vertical < 0 ? "d"
                                                : "m")));
    ASSERT_GE(b.maxX, 0) << "no ink";
    const int centreX = (b.minX + b.maxX) / 2;
    const int centreY = (b.minY + b.maxY) / 2;
    switch (c.horizontal) {
      case -1:
        // Sideways, the ink must come within 12 pixels of the edge it is aligned to, at 0 or 480,
        // or its middle within 12 of 240.
        EXPECT_LT(b.minX, 12);
        break;
      case 0:
        EXPECT_NEAR(centreX, 240, 12);
        break;
      default:
        EXPECT_GT(b.maxX, 468);
        break;
    }
    switch (c.vertical) {
      case 1:
        // Vertical limits are looser than the sideways ones, because a line is taller than its
        // ink: 40 pixels from the top at 800 or from the bottom at 0, and 16 around the middle at
        // 400.
        EXPECT_GT(b.maxY, 760);
        break;
      case 0:
        EXPECT_NEAR(centreY, 400, 16);
        break;
      default:
        EXPECT_LT(b.minY, 40);
        break;
    }
  }
}

// A text's colour markup on screen: a tagged run in the tag's colour, the
// rest in the text's, both faded by the text's alpha.
TEST_F(UiRendererTest, ColourMarkupShowsTheTagsColourAndTheTextsElsewhere) {
  if (!_text) GTEST_SKIP() << "no font for texts: " << _textError;
  GameObject& canvas = AddCanvas("Canvas");
  AddImage(canvas, "Background", {0, 0}, {1, 1}, kBlack);
  // Covers y 320..480, so text centred in it has its middle at row 400, the row read below.
  GameObject& label = AddRect(canvas, "Label", {0, 0.4f}, {1, 0.6f});
  auto& text = label.AddComponent<platform::Text>();
  text.text = "<color=#FF0000>■■</color>■■";
  text.fontSize = 60;
  text.alignment = platform::TextAlignment::MiddleCenter;
  struct Case {
    const char* name;
    glm::vec4 textColor;
    glm::vec4 first, last;  // over black
  };
  const Case cases[] = {
      {"text_colour_markup", {0.2f, 0.6f, 1.0f, 1.0f}, kRed, {0.2f, 0.6f, 1.0f, 1.0f}},
      {"text_colour_markup_faded", {0.2f, 0.6f, 1.0f, 0.5f}, {0.5f, 0.0f, 0.0f, 1.0f}, {0.1f, 0.3f, 0.5f, 1.0f}},
  };
  // In the faded case half alpha over black halves every channel: the tag's red becomes 0.5, and
  // the text's (0.2, 0.6, 1.0) becomes (0.1, 0.3, 0.5).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text.color = c.textColor;
    const platform::Texture picture = Draw(c.name);
    // Finds the leftmost and rightmost ink on a single row, which is enough because the squares
    // are solid.
    int minX = 480, maxX = -1;
    for (int x = 0; x < 480; ++x) {
      if (At(picture, x, 400) != glm::u8vec4(0, 0, 0, 255)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    }
    // At size 60, 120 pixels is about two squares; a wider span shows that the two ends belong to
    // different ones.
    ASSERT_GT(maxX - minX, 120) << "no row of ink through the squares";
    // The middle of the first square and of the last one.
    const int width = maxX - minX;
    EXPECT_TRUE(Near(At(picture, minX + width / 8, 400), c.first));
    EXPECT_TRUE(Near(At(picture, maxX - width / 8, 400), c.last));
  }
}

// A window twice as dense gets the same picture at twice the pixels: the
// images at doubled places and the text rasterised twice as large, not a
// blown-up copy nor a picture of twice the content.
TEST_F(UiRendererTest, ADenserTargetDrawsTheSamePictureWithMorePixels) {
  if (!_text) GTEST_SKIP() << "no font for texts: " << _textError;
  GameObject& canvas = AddCanvas("Canvas");
  AddImage(canvas, "Background", {0, 0}, {1, 1}, kBlack);
  AddImage(canvas, "Corner", {0, 0}, {0.25f, 0.125f}, kRed);  // 120 x 100
  GameObject& label = AddRect(canvas, "Label", {0.25f, 0.5f}, {0.75f, 0.75f});
  auto& text = label.AddComponent<platform::Text>();
  text.text = "Lens";
  text.fontSize = 30;
  text.color = kWhite;

  struct Ink {
    // The minimums start far above any coordinate, since this box serves pictures of two sizes, up
    // to 1600 pixels high.
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
  };
  const auto inkOf = [](const platform::Texture& t) {
    Ink ink;
    for (int y = 0; y < t.height; ++y) {
      for (int x = 0; x < t.width; ++x) {
        if (At(t, x, y).g < 128) continue;  // white text only: the red image has no green
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y);
        ink.maxY = std::max(ink.maxY, y);
      }
    }
    return ink;
  };
  // Calls the renderer directly, because the fixture's Draw passes no target size.
  _renderer->Draw({480, 800});
  const platform::Texture single = _renderer->ReadPixels();
  _renderer->Draw({960, 1600});
  const platform::Texture dense = _renderer->ReadPixels();
  test::SaveTestPng("ui_dense", dense.width, dense.height, dense.pixels);
  ASSERT_EQ(glm::ivec2(dense.width, dense.height), glm::ivec2(960, 1600));

  // The red image ends at (120, 100) in logical pixels, so at (240, 200) here; the probes lie 5
  // pixels inside and outside that corner.
  EXPECT_TRUE(Near(At(dense, 235, 195), kRed));
  EXPECT_TRUE(Near(At(dense, 245, 205), kBlack));
  const Ink a = inkOf(single);
  const Ink b = inkOf(dense);
  ASSERT_GE(a.maxX, 0);
  ASSERT_GE(b.maxX, 0);
  // Pixel n of the single picture becomes pixels 2n and 2n + 1 of the dense one, so a first column
  // of 100 maps to 200 and a last one of 100 to 201. The tolerance of 3 allows for glyphs shaped
  // anew at the larger size.
  EXPECT_NEAR(b.minX, 2 * a.minX, 3);
  EXPECT_NEAR(b.maxX, 2 * a.maxX + 1, 3);
  EXPECT_NEAR(b.minY, 2 * a.minY, 3);
  EXPECT_NEAR(b.maxY, 2 * a.maxY + 1, 3);
  // The reported size is that of the latest draw, not the logical 480 x 800.
  EXPECT_EQ(_renderer->PixelSize(), glm::ivec2(960, 1600));
}

TEST_F(UiRendererTest, TextShrinksWithTheScaleOfItsElement) {
  if (!_text) GTEST_SKIP() << "no font for texts: " << _textError;
  GameObject& canvas = AddCanvas("Canvas");
  AddImage(canvas, "Background", {0, 0}, {1, 1}, kBlack);
  GameObject& panel = AddRect(canvas, "Panel", {0, 0}, {1, 1});
  auto& text = AddRect(panel, "Label", {0, 0}, {1, 1}).AddComponent<platform::Text>();
  text.text = "HHHH";
  text.fontSize = 60;
  text.color = kWhite;
  const auto inkSize = [&](const platform::Texture& t) {
    int minX = 480, maxX = -1, minY = 800, maxY = -1;
    for (int y = 0; y < 800; ++y) {
      for (int x = 0; x < 480; ++x) {
        if (At(t, x, y).r < 128) continue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    // Both ends count, hence the + 1. Without ink the width comes out as -480, which the check on
    // full.x below catches.
    return glm::ivec2(maxX - minX + 1, maxY - minY + 1);
  };
  const glm::ivec2 full = inkSize(Draw("text_full"));
  // The scale is set on the panel, not on the label, so the text has to take it from its parent.
  panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
  const glm::ivec2 half = inkSize(Draw("text_half"));
  ASSERT_GT(full.x, 20);
  // A full width of 101 asks for 50, give or take 3 pixels for rounding and glyph shaping.
  EXPECT_NEAR(half.x, full.x / 2, 3);
  EXPECT_NEAR(half.y, full.y / 2, 3);
}

// A list's cells are drawn where the list lays them out, and cut at the
// list's edges when half scrolled out.
TEST_F(UiRendererTest, AListShowsItsCellsInsideItsRectangleOnly) {
  // Supplies 20 cells of 100 pixels, 2000 in all against a list 640 high, so there is room to
  // scroll. Even cells come from the red template and odd ones from the green, so a colour tells
  // which cell is at a point.
  struct Stripes : platform::ListViewDelegate {
    GameObject* red = nullptr;
    GameObject* green = nullptr;
    int GetNumberOfCells(platform::RecyclingListView&) override { return 20; }
    float GetCellViewSize(platform::RecyclingListView&, int) override { return 100.0f; }
    GameObject* GetCellView(platform::RecyclingListView& list, int i, int) override {
      return list.GetCellViewFromPool(i % 2 == 0 ? *red : *green);
    }
  } stripes;
  GameObject& canvas = AddCanvas("Canvas");
  AddImage(canvas, "Background", {0, 0}, {1, 1}, kBlack);
  // The list: x 48..432, y 80..720.
  GameObject& listObject = AddRect(canvas, "List", {0.1f, 0.1f}, {0.9f, 0.9f});
  GameObject& content = listObject.AddChild("Content");
  content.AddComponent<platform::RectTransform>();
  // The templates have empty rectangles and are switched off below, so what shows on screen must
  // be the cells the list takes from its pool.
  stripes.red = &AddImage(canvas, "Red", {0, 0}, {0, 0}, kRed).GetGameObject();
  stripes.green = &AddImage(canvas, "Green", {0, 0}, {0, 0}, kGreen).GetGameObject();
  stripes.red->SetActive(false);
  stripes.green->SetActive(false);
  auto& list = listObject.AddComponent<platform::RecyclingListView>();
  // The content object and the delegate have to be in place before ReloadData, which needs them to
  // build cells; the scroll position is set once the cells are known.
  list.content = &content;
  list.SetDelegate(&stripes);
  list.ReloadData();
  list.SetScrollPosition(50);  // cell 0 half above the list, cell 6 half below

  const platform::Texture picture = Draw("list");
  struct Probe {
    glm::ivec2 at;
    glm::vec4 color;
  };
  // Scrolled by 50, cell i spans y 670 - 100i to 770 - 100i. Cell 0 reaches 770 but is cut at 720,
  // so 715 is red and 725 black; cell 6 reaches down to 70 but is cut at 80, so 85 is red and 75
  // black. Cell 3 covers row 400, where x 52 is inside the list and 44 and 436 are outside.
  for (const Probe& p : {Probe{{240, 715}, kRed}, Probe{{240, 725}, kBlack}, Probe{{240, 680}, kRed},
                         Probe{{240, 640}, kGreen}, Probe{{240, 85}, kRed}, Probe{{240, 75}, kBlack},
                         Probe{{44, 400}, kBlack}, Probe{{52, 400}, kGreen}, Probe{{436, 400}, kBlack}}) {
    SCOPED_TRACE(testing::Message() << "at " << p.at.x << ", " << p.at.y);
    EXPECT_TRUE(Near(At(picture, p.at.x, p.at.y), p.color));
  }
}

TEST_F(UiRendererTest, CamerasDrawTheScreenAndTheRenderTexturesImagesShow) {
  // Two cameras on the screen, each before a box of its own colour, and one
  // drawing into the render texture "view" before a green box.
  const auto camera = [&](const std::string& name, glm::vec3 at, const std::string& target) -> platform::Camera& {
    GameObject& object = _engine->CreateObject(name);
    object.GetTransform().SetLocalPosition(at);
    auto& c = object.AddComponent<platform::Camera>();
    c.targetTexture = target;
    return c;
  };
  const auto box = [&](const std::string& name, glm::vec3 at, float size, glm::vec4 color) {
    GameObject& object = _engine->CreateObject(name);
    object.GetTransform().SetLocalPosition(at);
    object.GetTransform().SetLocalScale(glm::vec3(size));
    auto& mesh = object.AddComponent<platform::MeshRenderer>();
    // A black base with an emissive colour makes the box show its own colour whatever the
    // lighting.
    mesh.material.color = kBlack;
    mesh.material.emissionEnabled = true;
    mesh.material.emissionColor = color;
  };
  camera("First", {0, 0, 0}, "");
  // Kept by reference, because the last part of the test picks this camera by its address.
  platform::Camera& second = camera("Second", {100, 0, 0}, "");
  camera("Viewer", {-100, 0, 0}, "view");
  // Each box stands straight ahead of its own camera, and the three pairs are 100 units apart, so
  // that no camera has another's box in view.
  box("RedBox", {0, 0, 10}, 10.0f, kRed);
  box("BlueBox", {100, 0, 10}, 10.0f, kBlue);
  box("GreenBox", {-100, 0, 5}, 1.0f, kGreen);

  GameObject& canvas = AddCanvas("Canvas");
  // 200 x 100 around the point (240, 600).
  GameObject& frame = canvas.AddChild("Frame");
  auto& rect = frame.AddComponent<platform::RectTransform>();
  rect.SetAnchoredPosition({0.0f, 200.0f});
  rect.SetSizeDelta({200.0f, 100.0f});
  // The image finds the render texture by name: this must be the same string as the Viewer
  // camera's target.
  frame.AddComponent<platform::Image>().sprite = "view";

  platform::Texture picture = Draw("cameras_first");
  EXPECT_TRUE(Near(At(picture, 240, 300), kRed)) << "the first screen camera draws the screen";
  EXPECT_TRUE(Near(At(picture, 240, 600), kGreen)) << "the render texture's box shows in the image";
  // This point is inside the frame, which covers x 140..340, y 550..650, but away from the green
  // box. Red from the screen camera behind shows that the texture's empty part is transparent.
  EXPECT_TRUE(Near(At(picture, 150, 560), kRed)) << "the render texture is clear around its box";
  EXPECT_EQ(_renderer->RenderTextureCount(), 1u);
  // The size follows the image that shows the texture, 200 x 100 at scale 1. A name that no image
  // shows gets 512 x 512.
  EXPECT_EQ(_renderer->RenderTextureSize("view", 1.0f), glm::ivec2(200, 100));
  EXPECT_EQ(_renderer->RenderTextureSize("nobody shows this", 1.0f), glm::ivec2(512, 512));

  // Until now the first screen camera was used by default; the function given here overrides that
  // choice.
  _renderer->SetMainCamera([&] { return &second; });
  picture = Draw("cameras_second");
  EXPECT_TRUE(Near(At(picture, 240, 300), kBlue)) << "the chosen camera draws the screen";
}

}  // namespace
}  // namespace kestrova::desktop

namespace kestrova::desktop {
namespace {

// A raw image shows its CPU texture (row 0 at the bottom, transparent where
// nothing is set) over what lies behind it, and a changed texture is shown
// at the next draw; an unchanged one is not uploaded again.
TEST_F(UiRendererTest, ARawImageShowsItsTextureAndUploadsItOnlyWhenItChanged) {
  GameObject& canvas = AddCanvas("Canvas");
  AddImage(canvas, "Background", {0, 0}, {1, 1}, kBlue);
  // The lower half of the screen: 480 x 400 logical pixels for a 4 x 4 texture.
  auto& raw = AddRect(canvas, "Memo", {0, 0}, {1, 0.5f}).AddComponent<platform::RawImage>();
  auto texture = std::make_shared<platform::Texture2D>(4, 4);
  // Writes straight into the texture's memory, red from the highest byte down to alpha in the
  // lowest: 0xFF0000FF is opaque red. The write alone does not mark the texture as changed; Apply
  // does.
  const auto set = [&](int x, int y, std::uint32_t rgba) {
    std::uint8_t* p = texture->PixelAt(x, y);
    p[0] = static_cast<std::uint8_t>(rgba >> 24);
    p[1] = static_cast<std::uint8_t>(rgba >> 16);
    p[2] = static_cast<std::uint8_t>(rgba >> 8);
    p[3] = static_cast<std::uint8_t>(rgba);
  };
  set(0, 0, 0xFF0000FFu);  // the lower-left texel red
  texture->Apply();
  // The test keeps its own shared pointer, so it can go on changing the texture while the image
  // shows it.
  raw.texture = texture;

  platform::Texture picture = Draw("raw_image");
  // Texel (0, 0) covers logical x 0..120, y 0..100; points towards the
  // picture's corners, where filtering reads that texel alone.
  EXPECT_TRUE(Near(At(picture, 30, 25), kRed));
  // Texel (3, 3) covers x 360..480, y 300..400 and has not been set yet, so the blue behind must
  // come through.
  EXPECT_TRUE(Near(At(picture, 450, 375), kBlue)) << "a transparent texel hid the background";
  // Above the raw image, which ends at y 400.
  EXPECT_TRUE(Near(At(picture, 240, 600), kBlue));

  // Unchanged: drawn again without an upload.
  const std::uint64_t uploads = _renderer->RawUploadCount();
  EXPECT_EQ(uploads, 1u);
  set(3, 3, 0x00FF00FFu);  // changed but not applied: not shown yet
  picture = Draw("");
  EXPECT_TRUE(Near(At(picture, 450, 375), kBlue));
  // Two draws so far and still one upload: neither drawing again nor an unapplied write causes
  // another.
  EXPECT_EQ(_renderer->RawUploadCount(), uploads);
  texture->Apply();
  texture->Apply();  // two changes in one frame: still one upload
  picture = Draw("");
  EXPECT_TRUE(Near(At(picture, 450, 375), kGreen));
  EXPECT_EQ(_renderer->RawUploadCount(), uploads + 1);
}

// The first frame's pictures decoded and texts laid out on another thread
// beforehand (while the GL thread warms up) draw the picture drawn without
// them, and are what the frame then uses: a key or name that does not match
// would leave them unused.
TEST_F(UiRendererTest, PicturesAndTextsPreparedOnAnotherThreadDrawTheSamePicture) {
  if (!_text) GTEST_SKIP() << "no font for texts: " << _textError;
  // A loose picture of 5 x 3 pixels, each a colour of its own.
  platform::Texture png;
  png.width = 5;
  png.height = 3;
  for (int i = 0; i < png.width * png.height; ++i) {
    // Pixel 1 becomes (16, 239, 40, 255). The first channel rises by 16 a pixel and ends at 224,
    // so no two pixels match and a shifted or flipped picture would show.
    for (const int c : {i * 16, 255 - i * 16, (i * 40) % 256, 255}) png.pixels.push_back(static_cast<std::uint8_t>(c));
  }
  std::filesystem::create_directories(_dir.Path() / "content" / "textures");
  {
    // The stream lives in a block of its own, so the file is closed and complete before anything
    // loads it.
    std::ofstream out(_dir.Path() / "content" / "textures" / "stripes.png", std::ios::binary);
    out << platform::EncodePng(png);
  }
  GameObject& canvas = AddCanvas("Canvas");
  AddImage(canvas, "Background", {0, 0}, {1, 1}, kBlack);
  AddImage(canvas, "Picture", {0.1f, 0.6f}, {0.5f, 0.9f}, kWhite, "stripes");
  // A name without a file: preparing has to pass over it, and drawing has to give the same result
  // as without preparing.
  AddImage(canvas, "Missing", {0.6f, 0.6f}, {0.9f, 0.9f}, kRed, "no_such_picture");
  const auto addText = [&](const char* name, glm::vec2 min, glm::vec2 max, const char* words) -> platform::Text& {
    auto& text = AddRect(canvas, name, min, max).AddComponent<platform::Text>();
    text.text = words;
    text.fontSize = 30;
    text.color = kWhite;
    return text;
  };
  addText("Plain", {0.05f, 0.3f}, {0.95f, 0.5f}, "Look around the atelier");
  // Markup and mixed sizes make sure that a text split into several runs is also matched with its
  // prepared layout.
  addText("Marked", {0.05f, 0.1f}, {0.95f, 0.3f}, "A <color=#ff8000>key</color> and <size=40>a box</size>");
  GameObject& hidden = AddRect(canvas, "Hidden", {0, 0}, {1, 0.1f});
  // With the group's opacity at 0 this text is not shown, so it must not be among the prepared
  // texts counted as used below.
  hidden.AddComponent<platform::CanvasGroup>().alpha = 0.0f;
  auto& unseen = AddRect(hidden, "Words", {0, 0}, {1, 1}).AddComponent<platform::Text>();
  unseen.text = "not shown";
  unseen.fontSize = 20;

  // The reference picture, drawn by the fixture's renderer with nothing prepared.
  const platform::Texture plain = Draw("prefetch_none");

  // A new renderer starts without the textures and texts the first one loaded, so the prepared
  // ones get their chance to be used.
  _renderer = std::make_unique<FrameRenderer>(*_engine, _text.get());
  std::string error;
  ASSERT_TRUE(_renderer->Initialize(error)) << error;
  // A GL context is current on one thread at a time and stays with the test's, so Prefetch must
  // manage without GL calls here. The size matches the target that Draw uses.
  std::thread helper([&] { _renderer->Prefetch({480, 800}); });
  // Joining before the draw means the results are complete and the two threads do not touch the
  // scene at the same time.
  helper.join();
  EXPECT_EQ(_renderer->Textures().PrefetchedCount(), 1u) << "the loose picture, and no picture for a missing name";
  const platform::Texture prepared = Draw("prefetch_ahead");
  // Zero left waiting and one used: the draw took the decoded picture over instead of loading the
  // file again.
  EXPECT_EQ(_renderer->Textures().PrefetchedCount(), 0u);
  EXPECT_EQ(_renderer->Textures().PrefetchedUsed(), 1u);
  EXPECT_EQ(_renderer->PrefetchedTextsUsed(), 2u) << "the two shown texts";
  ASSERT_EQ(plain.pixels.size(), prepared.pixels.size());
  // Compared byte for byte, without tolerance. The == inside EXPECT_TRUE keeps a failure from
  // printing 1536000 bytes from each picture.
  EXPECT_TRUE(plain.pixels == prepared.pixels) << "the prepared frame differs from the plain one";
}

}  // namespace
}  // namespace kestrova::desktop
