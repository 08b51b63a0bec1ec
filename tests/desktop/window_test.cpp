/*
 * Tests the path from window coordinates, input events and drawn frames to the engine and back to
 * pixels. The plain arithmetic and environment tests need no window, while the rendering tests
 * open an offscreen GL window, draw the engine's objects with a renderer and read pixels back from
 * a screenshot, the renderer or the default framebuffer. The input and frame-loop tests push SDL
 * events onto the process-wide queue, let the desktop app translate them and then step the engine,
 * so leftover events are flushed first and the old window is closed before another is opened.
 * Tests that find no usable offscreen window on their first attempt skip instead of failing.
 */
#include "desktop/window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>
#include <glm/glm.hpp>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "desktop/desktop_app.h"
#include "desktop/frame_renderer.h"
#include "platform/asset_package.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "support/test_support.h"

namespace kestrova::desktop {
namespace {

// ---- letterbox ---------------------------------------------------------------

TEST(Letterbox, FitsThePortraitScreenBetweenBars) {
  struct Case {
    const char* name;
    glm::ivec2 drawable;
    PixelRect expected;
  };
  // Expected rectangles come from the largest 480:800 picture that fits, centred on the axis with
  // room to spare. For 1920 x 1080 the height limits the scale to 1080 / 800 = 1.35, so the width
  // is 480 * 1.35 = 648 and the left bar is (1920 - 648) / 2 = 636. An empty drawable must give an
  // empty rectangle.
  const Case cases[] = {
      {"exact size", {480, 800}, {0, 0, 480, 800}},
      {"double density", {960, 1600}, {0, 0, 960, 1600}},
      {"wide: bars left and right", {1000, 800}, {260, 0, 480, 800}},
      {"tall: bars above and below", {480, 1000}, {0, 100, 480, 800}},
      {"landscape full screen", {1920, 1080}, {636, 0, 648, 1080}},
      {"small and wide", {600, 500}, {150, 0, 300, 500}},
      {"empty", {0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitLetterbox(c.drawable), c.expected);
  }
}

// Checks both directions of the mapping with the same table, so each row must hold as a point
// going in and as a point coming back. Points in the bars are mapped too, not clamped: they come
// out below 0 or beyond 480 x 800.
TEST(Letterbox, WindowPointsMapToLogicalPoints) {
  struct Case {
    const char* name;
    glm::ivec2 window;
    glm::ivec2 drawable;
    glm::vec2 point;     // window points, from the top-left
    glm::vec2 expected;  // logical, from the bottom-left
  };
  // Input is in window points, and the drawable only matters for where the bars lie. In the
  // scaled-down row the picture is 300 x 500 at x 150, so x 450 becomes (450 - 150) * 480 / 300 =
  // 480, and y 125 from the top becomes (500 - 125) * 800 / 500 = 600 from the bottom.
  const Case cases[] = {
      {"top-left corner", {480, 800}, {480, 800}, {0, 0}, {0, 800}},
      {"bottom-right corner", {480, 800}, {480, 800}, {480, 800}, {480, 0}},
      {"upper quarter", {480, 800}, {480, 800}, {120, 200}, {120, 600}},
      {"high density: points, not pixels", {480, 800}, {960, 1600}, {120, 200}, {120, 600}},
      {"wide window: left bar edge", {1000, 800}, {1000, 800}, {260, 0}, {0, 800}},
      {"wide window: centre", {1000, 800}, {1000, 800}, {500, 400}, {240, 400}},
      {"wide window: in the left bar", {1000, 800}, {1000, 800}, {100, 400}, {-160, 400}},
      {"scaled down", {600, 500}, {600, 500}, {450, 125}, {480, 600}},
      {"tall window: in the top bar", {480, 1000}, {480, 1000}, {240, 50}, {240, 850}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec2 p = WindowToLogical(c.point, c.window, c.drawable);
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
    // And back: where a scripted click must land on the window.
    const glm::vec2 back = LogicalToWindow(c.expected, c.window, c.drawable);
    EXPECT_NEAR(back.x, c.point.x, 1e-3f);
    EXPECT_NEAR(back.y, c.point.y, 1e-3f);
  }
}

// ---- the start-up's compose table ---------------------------------------------

// While the window opens the compose table comes from an empty file; then
// the variable is as it was, for the programs this one starts.
TEST(EmptyComposeTable, SetsAnEmptyTableAndGivesTheVariableBack) {
  struct Case {
    const char* name;
    const char* before;  // null: not set
    bool restoreByHand;
  };
  const Case cases[] = {
      {"not set before, ended by its end", nullptr, false},
      {"set before, ended by its end", "/home/player/.XCompose", false},
      {"set before, restored by hand (twice)", "/etc/XCompose", true},
  };
  // The value is copied into a string because the pointer from getenv may stop being valid once
  // setenv or unsetenv changes the variable. It is put back at the end so that later tests in this
  // process see the environment they started with.
  std::optional<std::string> outside;
  if (const char* value = std::getenv("XCOMPOSEFILE")) outside = value;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before) {
      setenv("XCOMPOSEFILE", c.before, 1);
    } else {
      unsetenv("XCOMPOSEFILE");
    }
    {
      // The inner block makes the object end before the variable is read again, so the first two
      // cases test what its destructor restores.
      EmptyComposeTable empty;
      ASSERT_NE(std::getenv("XCOMPOSEFILE"), nullptr);
      EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/dev/null");
      if (c.restoreByHand) {
        // The first call puts the old value back and the second must do nothing. The new value set
        // afterwards shows that the destructor does not restore a second time either: it would
        // otherwise turn back into /etc/XCompose.
        empty.Restore();
        empty.Restore();
        setenv("XCOMPOSEFILE", "/changed/after", 1);  // a second Restore, or the end, leaves it alone
      }
    }
    const char* after = std::getenv("XCOMPOSEFILE");
    if (c.restoreByHand) {
      EXPECT_STREQ(after, "/changed/after");
    } else if (c.before) {
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after, c.before);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }
  if (outside) {
    setenv("XCOMPOSEFILE", outside->c_str(), 1);
  } else {
    unsetenv("XCOMPOSEFILE");
  }
}

// ---- the offscreen window -----------------------------------------------------

glm::u8vec4 PixelOf(const platform::Texture& t, int x, int yFromTop) {
  const std::size_t i =
      (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
  return {t.pixels[i], t.pixels[i + 1], t.pixels[i + 2], t.pixels[i + 3]};
}

// The default framebuffer's pixel at (x, y) from the bottom-left.
glm::u8vec4 WindowPixel(int x, int y) {
  std::uint8_t p[4] = {};
  // The renderer may have left another framebuffer bound for reading, so the window's own, number
  // 0, is bound before the read. The GL context must be current, and Present must have run for the
  // picture to be there.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

// Reads in binary mode so that PNG bytes arrive unchanged. A file that cannot be opened gives an
// empty string, which then shows up as a failed decode in the callers.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a fresh engine over the test data with its own temporary save folder. It opens
// no window itself, so a test can choose the window's size or skip when none can be made.
class OffscreenWindowTest : public ::testing::Test {
 protected:
  platform::Engine& Engine() { return *_engine; }

  // Must be declared before the engine: members are initialised in this order and the engine's
  // settings use this path. Destruction runs the other way round, so the folder outlives the
  // engine.
  test::TempDir _saves;
  std::unique_ptr<platform::Engine> _engine =
      std::make_unique<platform::Engine>(platform::EngineSettings{KESTROVA_TEST_DATA, _saves.Path()},
                                         std::make_unique<platform::FixedDeviceInfo>("English"));
};

// Follows one flat colour through two outputs. The screenshot must hold just the 480 x 800 picture
// without bars, while the 600-wide window must show the same picture with bars beside it.
TEST_F(OffscreenWindowTest, ClearsToAColourTheScreenshotReadsBackAndPresentsBetweenBars) {
  WindowOptions options;
  options.offscreen = true;
  options.width = 600;  // wider than the portrait screen: bars left and right
  options.height = 800;
  WindowError error;
  std::unique_ptr<Window> window = Window::Create(options, error);
  if (!window) GTEST_SKIP() << "no offscreen GL window: " << error.message;
  EXPECT_EQ(window->DrawableSize(), glm::ivec2(600, 800));

  // The window is created first because the renderer needs its GL context. Being declared later,
  // the renderer is also destroyed first, while the window still exists.
  FrameRenderer renderer(Engine(), nullptr);
  std::string initError;
  ASSERT_TRUE(renderer.Initialize(initError)) << initError;
  renderer.SetClearColor({0.2f, 0.4f, 0.6f, 1.0f});
  renderer.Draw();

  const std::filesystem::path file = std::filesystem::path(KESTROVA_TEST_OUTPUT) / "window_clear.png";
  ASSERT_EQ(renderer.Screenshot(file), "");
  const std::shared_ptr<platform::Texture> shot = platform::DecodePngTexture(ReadFile(file), "shot", file.string());
  ASSERT_TRUE(shot && shot->IsValid());
  EXPECT_EQ(shot->width, 480);
  EXPECT_EQ(shot->height, 800);
  // Two opposite corners and the middle. The expected bytes are the clear colour times 255: 0.2
  // gives 51, 0.4 gives 102 and 0.6 gives 153, with one step of slack for rounding.
  for (const glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(240, 400), glm::ivec2(479, 799)}) {
    SCOPED_TRACE(testing::Message() << "screenshot pixel " << p.x << ", " << p.y);
    const glm::u8vec4 px = PixelOf(*shot, p.x, p.y);
    EXPECT_NEAR(px.r, 51, 1);
    EXPECT_NEAR(px.g, 102, 1);
    EXPECT_NEAR(px.b, 153, 1);
    EXPECT_EQ(px.a, 255);
  }

  // Scaled into the 600-wide window: 60-pixel bars on both sides.
  renderer.Present(window->DrawableSize());
  struct Probe {
    int x;
    bool picture;
  };
  // The picture is 480 wide and starts at (600 - 480) / 2 = 60, so it covers x 60 to 539. The
  // probes at 58, 61, 538 and 541 sit close to both edges and catch a picture that is shifted or
  // scaled by a few pixels.
  for (const Probe p : {Probe{5, false}, Probe{58, false}, Probe{61, true}, Probe{300, true}, Probe{538, true},
                        Probe{541, false}, Probe{595, false}}) {
    SCOPED_TRACE(testing::Message() << "window x " << p.x);
    const glm::u8vec4 px = WindowPixel(p.x, 400);
    if (p.picture) {
      EXPECT_NEAR(px.b, 153, 1);
    } else {
      EXPECT_EQ(px, glm::u8vec4(0, 0, 0, 255));
    }
  }
}

// The window shows the screen's picture as it is: pixel for pixel when the
// screen is drawn at the letterbox's size, linearly scaled when not, with
// black bars around.
TEST_F(OffscreenWindowTest, PresentCopiesTheScreenIntoTheWindowBetweenBars) {
  WindowOptions options;
  options.offscreen = true;
  options.width = 600;  // the letterbox: 540 x 900 at (30, 0)
  options.height = 900;
  WindowError error;
  std::unique_ptr<Window> window = Window::Create(options, error);
  if (!window) GTEST_SKIP() << "no offscreen GL window: " << error.message;
  const glm::ivec2 drawable = window->DrawableSize();
  // For 600 x 900 the height limits the scale to 900 / 800 = 1.125, which gives a width of 540 and
  // bars of 30. The later pixel checks use this box, so the test stops here if it is not the
  // expected one.
  const PixelRect box = FitLetterbox(drawable);
  ASSERT_EQ(box, (PixelRect{30, 0, 540, 900}));

  // Sharp edges and a picture with a gradient: what a wrong copy would blur or shift.
  platform::GameObject& canvas = Engine().CreateObject("Canvas");
  canvas.AddComponent<platform::Canvas>();
  canvas.AddComponent<platform::RectTransform>();
  // Each image is a child of the canvas with its own position and size. The rectangle is added
  // before the image, and the colour's alpha below 1 on the last one makes it blend with what was
  // drawn under it.
  const auto addImage = [&](const char* name, glm::vec2 at, glm::vec2 size, glm::vec4 color) {
    platform::GameObject& object = canvas.AddChild(name);
    auto& rect = object.AddComponent<platform::RectTransform>();
    rect.SetAnchoredPosition(at);
    rect.SetSizeDelta(size);
    object.AddComponent<platform::Image>().color = color;
  };
  addImage("Red", {-120.0f, 200.0f}, {101.0f, 57.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  addImage("Green", {90.0f, -150.0f}, {33.0f, 211.0f}, {0.0f, 1.0f, 0.0f, 1.0f});
  addImage("Glass", {0.0f, 0.0f}, {300.0f, 301.0f}, {0.2f, 0.3f, 1.0f, 0.5f});

  FrameRenderer renderer(Engine(), nullptr);
  std::string initError;
  ASSERT_TRUE(renderer.Initialize(initError)) << initError;
  renderer.SetClearColor({0.9f, 0.8f, 0.1f, 1.0f});

  struct Case {
    const char* name;
    glm::ivec2 screen;  // the size the screen is drawn at
  };
  // Both cases go through the same renderer, so the second also covers a change of drawing size
  // between frames. The first needs no scaling; the second enlarges 480 x 800 to 540 x 900, a
  // factor of 1.125 on both axes.
  for (const Case c : {Case{"at the letterbox's size", {box.width, box.height}}, Case{"scaled", {480, 800}}}) {
    SCOPED_TRACE(c.name);
    renderer.Draw(c.screen);
    // The renderer's own picture is the reference, so this test judges only the copy into the
    // window and not how the objects were drawn.
    const platform::Texture screen = renderer.ReadPixels();
    ASSERT_EQ(glm::ivec2(screen.width, screen.height), c.screen);
    renderer.Present(drawable);
    // The whole window is read once into memory, since a GL read for each of its 540000 pixels
    // would be far slower. GL returns the rows from the bottom, unlike the rows of the renderer's
    // texture.
    const std::vector<std::uint8_t> shown = [&] {
      std::vector<std::uint8_t> rgba(static_cast<std::size_t>(drawable.x) * static_cast<std::size_t>(drawable.y) * 4);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, drawable.x, drawable.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      return rgba;
    }();
    const auto shownAt = [&](int x, int y) {  // from the bottom-left
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(drawable.x) + static_cast<std::size_t>(x)) * 4;
      return glm::ivec3(shown[i], shown[i + 1], shown[i + 2]);
    };
    int wrong = 0;
    for (int y = 0; y < drawable.y; ++y) {
      for (int x = 0; x < drawable.x; ++x) {
        const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
        // Pixels outside the box keep this value, so the bars are expected to be black.
        glm::ivec3 expected(0);
        if (inside && c.screen == glm::ivec2(box.width, box.height)) {
          // Turns a window row counted from the bottom into a texture row counted from the top.
          // With a height of 900, window row 0 is texture row 899 and window row 899 is texture
          // row 0.
          const glm::u8vec4 p = PixelOf(screen, x - box.x, screen.height - 1 - (y - box.y));
          expected = glm::ivec3(p.r, p.g, p.b);
        } else if (inside) {
          // Linear filtering at the sample point of a scaled copy.
          const float u = (static_cast<float>(x - box.x) + 0.5f) * static_cast<float>(screen.width) / box.width - 0.5f;
          const float v = (static_cast<float>(y - box.y) + 0.5f) * static_cast<float>(screen.height) / box.height - 0.5f;
          const int x0 = std::clamp(static_cast<int>(std::floor(u)), 0, screen.width - 1);
          const int y0 = std::clamp(static_cast<int>(std::floor(v)), 0, screen.height - 1);
          const int x1 = std::min(x0 + 1, screen.width - 1);
          const int y1 = std::min(y0 + 1, screen.height - 1);
          const float fx = std::clamp(u - std::floor(u), 0.0f, 1.0f);
          const float fy = std::clamp(v - std::floor(v), 0.0f, 1.0f);
          // Takes rows counted from the bottom, as the sample position is, and flips them for the
          // texture.
          const auto at = [&](int sx, int sy) {
            const glm::u8vec4 p = PixelOf(screen, sx, screen.height - 1 - sy);
            return glm::vec3(p.r, p.g, p.b);
          };
          // Mixes along x in the two neighbouring rows first and then between the rows along y, as
          // bilinear filtering does, and rounds to whole colour steps afterwards.
          const glm::vec3 mixed = glm::mix(glm::mix(at(x0, y0), at(x1, y0), fx), glm::mix(at(x0, y1), at(x1, y1), fx), fy);
          expected = glm::ivec3(glm::round(mixed));
        }
        const glm::ivec3 got = shownAt(x, y);
        // Pixel for pixel: exactly; scaled: within the rounding of filtering.
        const int tolerance = inside && c.screen != glm::ivec2(box.width, box.height) ? 2 : 0;
        const glm::ivec3 d = glm::abs(got - expected);
        // The order of the conditions matters: the counter rises only for a pixel beyond the
        // tolerance, and only the first five are printed. The total is still complete for the
        // check after the loops, without a message for each of up to 540000 pixels.
        if (std::max({d.x, d.y, d.z}) > tolerance && ++wrong <= 5) {
          ADD_FAILURE() << "window pixel " << x << ", " << y << ": " << got.x << " " << got.y << " " << got.z
                        << ", expected " << expected.x << " " << expected.y << " " << expected.z;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// ---- the desktop front end: input and the frame loop -------------------------

// Counts its clicks.
class ClickCounter : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("ClickCounter")
 public:
  void Start() override {
    GetComponent<platform::Button>()->onClick.AddListener([this] { ++clicks; });
  }
  int clicks = 0;
};

// Writes down each frame's real duration.
class DeltaRecorder : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("DeltaRecorder")
 public:
  void Update() override { deltas.push_back(Time().unscaledDeltaTime); }
  std::vector<float> deltas;
};

// Writes down each frame's real duration and the pointer events it was
// given, but says its Update does not depend on time: a still game.
class StillRecorder : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("StillRecorder")
 public:
  // Both lists grow together, so the same index in each belongs to the same engine step. That lets
  // a test tell in which step a press arrived.
  void Update() override {
    deltas.push_back(Time().unscaledDeltaTime);
    events.push_back(GetEngine().Input().FrameEvents().size());
  }
  // One component that answers true is enough to keep the loop from its long wait, which is what
  // the case of a game that needs time relies on.
  bool NeedsFrameTime() const override { return needsTime; }
  bool needsTime = false;
  std::vector<float> deltas;
  std::vector<std::size_t> events;
};

// Coordinates are window points from the top-left, as SDL reports them. SDL2 keeps which, x and y
// at the same offsets in its button and motion events, so the motion type can go through here too.
// SDL copies the event, so the local one may end with the call.
void PushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// SDL gives finger positions as fractions of the window from its top-left, not in points. In a 480
// x 800 window (0.5, 0.25) is the point (240, 200), which is (240, 600) in logical coordinates.
void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

// Fills in only the scancode, the physical key. The key symbol stays 0, so only a handler that
// looks at the scancode can recognise these presses.
void PushKey(SDL_Scancode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = key;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
}

// Adds a running desktop app with an offscreen window to the engine of the base fixture. The
// callback for going back only counts, and screenshots go into the test's temporary folder.
class DesktopAppTest : public OffscreenWindowTest {
 protected:
  void SetUp() override {
    DesktopOptions options;
    options.window.offscreen = true;
    options.onBack = [this] { ++_backs; };
    options.screenshotFolder = _saves.Path() / "shots";
    WindowError error;
    _app = DesktopApp::Create(Engine(), options, error);
    // Skipping in the set-up also keeps the test's body from running, so the tests can use the app
    // without checking it. The tear-down still runs, where resetting an empty pointer does
    // nothing.
    if (!_app) GTEST_SKIP() << "no offscreen desktop: " << error.message;
    // Opening a window can queue events of its own. They are dropped so that a test sees only what
    // it pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Closes the app before the base fixture's members are destroyed, because it was created over
  // their engine and its callback points into this fixture.
  void TearDown() override { _app.reset(); }

  // The pointer events the engine delivered in its next frame.
  std::vector<platform::PointerEvent> Delivered() {
    // The order is needed: the app first takes the events from SDL's queue and hands them to the
    // engine, and the step then makes them that frame's events. Stepping first would return the
    // events a frame late.
    _app->HandleEvents();
    Engine().Step(1.0f / 60.0f);
    return Engine().Input().FrameEvents();
  }

  std::unique_ptr<DesktopApp> _app;
  int _backs = 0;
};

TEST_F(DesktopAppTest, PressesAndTouchesBecomePointerEventsInLogicalCoordinates) {
  struct Case {
    const char* name;
    std::function<void()> push;
    std::vector<platform::PointerEvent> expected;
  };
  using platform::PointerEventType;
  // The cases share one app, so each finger that goes down must come up again within its case or
  // it would still hold its pointer in the next. The mouse is pointer 0 and the fingers start at
  // 1: 77 gets 1 and 78 gets 2, and once both are up, finger 90 gets 1 again.
  const Case cases[] = {
      {"left press and release, y flipped",
       [] {
         PushMouse(SDL_MOUSEBUTTONDOWN, 120, 200);
         PushMouse(SDL_MOUSEBUTTONUP, 130, 210);
       },
       {{PointerEventType::Down, {120, 600}, 0}, {PointerEventType::Up, {130, 590}, 0}}},
      {"right button ignored", [] { PushMouse(SDL_MOUSEBUTTONDOWN, 120, 200, SDL_BUTTON_RIGHT); }, {}},
      {"the mouse copy of a touch ignored",
       [] { PushMouse(SDL_MOUSEBUTTONDOWN, 120, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID); },
       {}},
      {"two fingers get their own pointers",
       [] {
         PushFinger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
         PushFinger(SDL_FINGERDOWN, 78, 0.25f, 0.75f);
         PushFinger(SDL_FINGERUP, 77, 0.5f, 0.25f);
         PushFinger(SDL_FINGERUP, 78, 0.25f, 0.75f);
       },
       {{PointerEventType::Down, {240, 600}, 1},
        {PointerEventType::Down, {120, 200}, 2},
        {PointerEventType::Up, {240, 600}, 1},
        {PointerEventType::Up, {120, 200}, 2}}},
      {"mouse motion is a move, pressed or not",
       [] {
         SDL_Event e{};
         e.type = SDL_MOUSEMOTION;
         e.motion.x = 200;
         e.motion.y = 300;
         SDL_PushEvent(&e);
       },
       {{PointerEventType::Move, {200, 500}, 0}}},
      {"a freed finger slot is reused",
       [] {
         PushFinger(SDL_FINGERDOWN, 90, 0.0f, 0.0f);
         PushFinger(SDL_FINGERUP, 90, 0.0f, 0.0f);
       },
       {{PointerEventType::Down, {0, 800}, 1}, {PointerEventType::Up, {0, 800}, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.push();
    const std::vector<platform::PointerEvent> got = Delivered();
    // Stops on a different count, since the loop below indexes both lists with the same number.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].type, c.expected[i].type) << i;
      EXPECT_EQ(got[i].pointerId, c.expected[i].pointerId) << i;
      EXPECT_NEAR(got[i].position.x, c.expected[i].position.x, 1e-3f) << i;
      EXPECT_NEAR(got[i].position.y, c.expected[i].position.y, 1e-3f) << i;
    }
  }
}

// A scripted click goes onto SDL's queue as the mouse's would and comes back
// through the window's mapping at the logical point it was aimed at.
TEST_F(DesktopAppTest, PushedMouseEventsComeBackAtTheirLogicalPoints) {
  using Kind = WindowEvent::Kind;
  Window& window = _app->GetWindow();
  ASSERT_TRUE(window.PushMouseEvent(Kind::PointerDown, {120.0f, 600.0f}));
  ASSERT_TRUE(window.PushMouseEvent(Kind::PointerMove, {300.0f, 100.0f}));
  ASSERT_TRUE(window.PushMouseEvent(Kind::PointerUp, {300.0f, 100.0f}));
  // Only pointer kinds can be pushed as mouse events. Another kind is refused and leaves nothing
  // on the queue, as the count of three below confirms.
  EXPECT_FALSE(window.PushMouseEvent(Kind::Quit, {0.0f, 0.0f}));
  const std::vector<platform::PointerEvent> got = Delivered();
  ASSERT_EQ(got.size(), 3u);
  const platform::PointerEventType types[] = {platform::PointerEventType::Down, platform::PointerEventType::Move,
                                              platform::PointerEventType::Up};
  const glm::vec2 points[] = {{120, 600}, {300, 100}, {300, 100}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].type, types[i]) << i;
    // A whole point of slack, because SDL's mouse events carry integer window coordinates and a
    // mapped point may lose its fraction on the way. In the opening case (120, 600) becomes the
    // window point (120, 200) and comes back unchanged.
    EXPECT_NEAR(got[i].position.x, points[i].x, 1.0f) << i;
    EXPECT_NEAR(got[i].position.y, points[i].y, 1.0f) << i;
  }
}

TEST_F(DesktopAppTest, AClickOnAButtonInTheUpperHalfReachesIt) {
  platform::GameObject& canvasObject = Engine().CreateObject("Canvas");
  canvasObject.AddComponent<platform::Canvas>();
  canvasObject.AddComponent<platform::RectTransform>();
  platform::GameObject& buttonObject = canvasObject.AddChild("Button");
  auto& rect = buttonObject.AddComponent<platform::RectTransform>();
  rect.SetAnchors({0.0f, 0.5f}, {1.0f, 1.0f});  // the upper half of the screen
  rect.SetSizeDelta({0.0f, 0.0f});
  buttonObject.AddComponent<platform::Image>();
  buttonObject.AddComponent<platform::Button>();
  auto& counter = buttonObject.AddComponent<ClickCounter>();
  // This step runs the counter's Start, which attaches its listener. Without it the second click
  // would reach the button but might not be counted.
  Engine().Step(1.0f / 60.0f);

  // Window y 700 is logical y 100, below the button's lower edge at 400. If the y axis were not
  // flipped, this click would hit the button and the later one at window y 100 would miss it.
  PushMouse(SDL_MOUSEBUTTONDOWN, 240, 700);  // near the window's bottom: the lower half
  PushMouse(SDL_MOUSEBUTTONUP, 240, 700);
  Delivered();
  EXPECT_EQ(counter.clicks, 0);
  PushMouse(SDL_MOUSEBUTTONDOWN, 240, 100);
  PushMouse(SDL_MOUSEBUTTONUP, 240, 100);
  Delivered();
  EXPECT_EQ(counter.clicks, 1);
}

TEST_F(DesktopAppTest, EscapeCallsBackAndF12WritesAScreenshotAfterTheFrame) {
  // The letter key is pushed as a contrast: the callback must have run once, for Escape alone. The
  // return value stays true because neither key asks the app to quit.
  PushKey(SDL_SCANCODE_ESCAPE);
  PushKey(SDL_SCANCODE_A);
  EXPECT_TRUE(_app->HandleEvents());
  EXPECT_EQ(_backs, 1);

  const std::filesystem::path expected = _saves.Path() / "shots" / "screenshot-0001.png";
  // Asking for the next path does not use up its number. The number moves from 0001 to 0002 only
  // after the file has been written.
  EXPECT_EQ(_app->NextScreenshotPath(), expected);
  PushKey(SDL_SCANCODE_F12);
  // Handling the key only notes the request. The file is written by the next Render, so the
  // screenshot shows a frame drawn after the key and not an old or empty picture.
  _app->HandleEvents();
  EXPECT_FALSE(std::filesystem::exists(expected)) << "written before anything was drawn";
  _app->Render();
  ASSERT_TRUE(std::filesystem::exists(expected));
  const std::shared_ptr<platform::Texture> shot = platform::DecodePngTexture(ReadFile(expected), "shot", "");
  ASSERT_TRUE(shot);
  EXPECT_EQ(glm::ivec2(shot->width, shot->height), glm::ivec2(480, 800));
  EXPECT_EQ(_app->NextScreenshotPath(), _saves.Path() / "shots" / "screenshot-0002.png");
}

// A frame is drawn only when its picture would differ from the last one
// drawn: what is shown changed, or input or the window asked for it. A still
// room draws nothing.
TEST_F(DesktopAppTest, FramesAreDrawnOnlyWhenThePictureChanges) {
  platform::GameObject& canvasObject = Engine().CreateObject("Canvas");
  canvasObject.AddComponent<platform::Canvas>();
  canvasObject.AddComponent<platform::RectTransform>();
  platform::GameObject& panel = canvasObject.AddChild("Panel");
  auto& rect = panel.AddComponent<platform::RectTransform>();
  rect.SetSizeDelta({200.0f, 200.0f});
  auto& image = panel.AddComponent<platform::Image>();
  image.color = {1.0f, 0.0f, 0.0f, 1.0f};
  platform::GameObject& hidden = canvasObject.AddChild("Hidden");
  hidden.AddComponent<platform::RectTransform>().SetAnchoredPosition({0.0f, -300.0f});
  auto& hiddenText = hidden.AddComponent<platform::Text>();
  hidden.SetActive(false);
  auto& label = canvasObject.AddChild("Label").AddComponent<platform::Text>();
  label.GetGameObject().AddComponent<platform::RectTransform>().SetAnchoredPosition({0.0f, 300.0f});

  struct Case {
    const char* name;
    std::function<void()> change;
    bool drawn;
  };
  // The order of the rows matters, as each starts from the state the previous one left. The same
  // colour again is a still frame only because the row for the colour has just set it, and the
  // hidden text is first seen when its object is shown. The last row checks that the mouse's
  // request lasts for one frame.
  const Case cases[] = {
      {"the first frame", [] {}, true},
      {"a still frame", [] {}, false},
      {"another still frame", [] {}, false},
      {"a colour", [&] { image.color = {0.0f, 0.0f, 1.0f, 1.0f}; }, true},
      {"the same colour again", [&] { image.color = {0.0f, 0.0f, 1.0f, 1.0f}; }, false},
      {"a move", [&] { rect.SetAnchoredPosition({10.0f, 0.0f}); }, true},
      {"a text", [&] { label.text = "Hello"; }, true},
      {"a text under a hidden object", [&] { hiddenText.text = "unseen"; }, false},
      {"an object shown", [&] { hidden.SetActive(true); }, true},
      {"a component switched off", [&] { image.SetEnabled(false); }, true},
      {"a component switched on", [&] { image.SetEnabled(true); }, true},
      {"the mouse moving", [] { PushMouse(SDL_MOUSEMOTION, 100, 100); }, true},
      {"still after the mouse", [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter runs on over the whole life of the app, so each case compares the difference
    // across its own frame.
    const int before = _app->Stats().drawnFrames;
    c.change();
    _app->PlayFrame(1.0f / 60.0f);
    EXPECT_EQ(_app->Stats().drawnFrames - before, c.drawn ? 1 : 0);
  }
}

TEST_F(DesktopAppTest, TheFrameLoopStepsTheEngineWithBoundedRealTimeUntilClosed) {
  auto& recorder = Engine().CreateObject("Clock").AddComponent<DeltaRecorder>();
  DesktopOptions options;
  // Closing the old app must come before the call to Create. An assignment alone would destroy it
  // only after the new one had been made, and two windows would be open at once.
  _app.reset();  // one window at a time
  options.window.offscreen = true;
  options.window.vsync = false;
  options.maxFrames = 4;
  options.maxFrameSeconds = 0.05f;
  WindowError error;
  _app = DesktopApp::Create(Engine(), options, error);
  ASSERT_TRUE(_app) << error.message;
  EXPECT_EQ(_app->Run(), 4);
  ASSERT_EQ(recorder.deltas.size(), 4u);
  // The first frame has no earlier one to measure from, so it gets a fixed sixtieth of a second.
  // The later ones get the measured time, capped at 0.05 seconds.
  EXPECT_FLOAT_EQ(recorder.deltas[0], 1.0f / 60.0f);
  for (std::size_t i = 1; i < recorder.deltas.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(recorder.deltas[i], 0.0f);
    EXPECT_LE(recorder.deltas[i], 0.05f);
  }

  // A closed window ends the loop before its next frame.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(_app->Run(), 0);
  EXPECT_TRUE(_app->IsQuitRequested());
  EXPECT_EQ(recorder.deltas.size(), 4u);
}

// After a frame that drew nothing, with nothing in the game that needs
// time, the loop waits for an event longer than a frame; the time it waited
// through is stepped in one step before the events are read, so no game
// time is lost (each ordinary frame stays bounded by maxFrameSeconds), and
// an event ends the wait at once.
TEST_F(DesktopAppTest, AStillGameWaitsForEventsAndStepsTheTimeItWaitedThrough) {
  struct Case {
    const char* name;
    bool needsTime;
    bool press;  // a mouse press pushed from another thread during the wait
    float idleWait;
  };
  // Each wait is picked so that timing tells the outcomes apart. 0.3 seconds is more than the 3 *
  // 0.05 = 0.15 that bounded frames could step, 20 seconds is far more than the press needs, and a
  // game that needs time must finish its three frames before one wait of a second would end.
  const Case cases[] = {
      {"a still game, woken by the wait's end", false, false, 0.3f},
      {"a still game, woken by a press", false, true, 20.0f},
      {"a game that needs time", true, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _app.reset();  // one window at a time
    auto& recorder = Engine().CreateObject(c.name).AddComponent<StillRecorder>();
    recorder.needsTime = c.needsTime;
    DesktopOptions options;
    options.window.offscreen = true;
    options.window.vsync = false;
    options.maxFrameSeconds = 0.05f;
    options.idleWaitSeconds = c.idleWait;
    // The first frame draws, the second draws nothing and may wait, the
    // third takes what woke it.
    options.maxFrames = 3;
    WindowError error;
    _app = DesktopApp::Create(Engine(), options, error);
    ASSERT_TRUE(_app) << error.message;
    // An event left over from opening the window could end the wait early or be counted among the
    // recorded events.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::thread presser;
    if (c.press) {
      presser = std::thread([] {
        // The delay gives the loop time to play its first two frames and begin waiting, so that
        // the press arrives during the wait and not before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        PushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
      });
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(_app->Run(), 3);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Joined before the first check that can leave the test early, because destroying a thread
    // that is still joinable ends the whole program.
    if (presser.joinable()) presser.join();

    const std::vector<float>& d = recorder.deltas;
    // The first step is left out because it is the fixed sixtieth and not measured time. The rest
    // can be compared with the clock's reading around the run.
    const double stepped = std::accumulate(d.begin() + 1, d.end(), 0.0);
    if (c.needsTime) {
      EXPECT_EQ(_app->Stats().catchUpSteps, 0);
      EXPECT_EQ(d.size(), 3u);
      for (float delta : d) EXPECT_LE(delta, 0.05f);
      EXPECT_LT(took, c.idleWait);
      Engine().Find(c.name)->Destroy();
      Engine().FlushDestroyed();
      continue;
    }
    EXPECT_EQ(_app->Stats().catchUpSteps, 1);
    // The step for the wait is not counted as a frame: Run returns 3 while the engine was stepped
    // four times. The indexes below depend on this count.
    ASSERT_EQ(d.size(), 4u);  // three frames and the step of the wait between the second and the third
    EXPECT_FLOAT_EQ(d[0], 1.0f / 60.0f);
    EXPECT_LE(d[1], 0.05f);
    EXPECT_GT(d[2], 0.05f);  // the wait, beyond what one frame may step
    EXPECT_LE(d[3], 0.05f);
    // No time lost: the steps after the first cover the wait, which alone
    // is longer than three bounded frames could step.
    EXPECT_GE(stepped, c.press ? 0.3 : c.idleWait - 0.01);
    EXPECT_LE(stepped, took + 0.01);
    if (c.press) {
      EXPECT_LT(took, 5.0);  // the press ended the wait long before its end
      // The press came in the frame after the wait's step, an ordinary one.
      EXPECT_EQ(recorder.events, (std::vector<std::size_t>{0, 0, 0, 1}));
    }
    // The list above refers into the recorder, so the object goes only after the last check.
    // Destroying is deferred until the flush, and without it the old recorder would still be in
    // the engine during the next case.
    Engine().Find(c.name)->Destroy();
    Engine().FlushDestroyed();
  }
}

// Readying the driver's code while loading leaves nothing behind: the first
// picture drawn after it is the one drawn without it, over every kind of
// draw a frame makes (opaque and see-through meshes, interface images).
TEST_F(OffscreenWindowTest, TheWarmUpLeavesTheFirstPictureAsItWouldBe) {
  Engine().CreateObject("Camera").AddComponent<platform::Camera>();
  const auto addMesh = [&](const char* name, glm::vec3 at, glm::vec4 color, platform::MeshKind kind) {
    platform::GameObject& object = Engine().CreateObject(name);
    object.GetTransform().SetLocalPosition(at);
    auto& mesh = object.AddComponent<platform::MeshRenderer>();
    mesh.mesh = kind;
    mesh.material.color = color;
  };
  // The box is opaque, while the quad and the panel have an alpha of 0.5 and blend with what is
  // behind them. Blending or depth state left changed by the warm-up would therefore show in the
  // pixels.
  addMesh("Box", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, platform::MeshKind::Box);
  addMesh("Glass", {0.5f, 0.0f, 3.0f}, {0.0f, 0.0f, 1.0f, 0.5f}, platform::MeshKind::Quad);
  platform::GameObject& canvas = Engine().CreateObject("Canvas");
  canvas.AddComponent<platform::Canvas>();
  canvas.AddComponent<platform::RectTransform>();
  platform::GameObject& panel = canvas.AddChild("Panel");
  panel.AddComponent<platform::RectTransform>().SetSizeDelta({120.0f, 80.0f});
  panel.AddComponent<platform::Image>().color = {0.0f, 1.0f, 0.0f, 0.5f};

  std::vector<std::uint8_t> pictures[2];
  // The two apps draw the same unchanged engine one after the other. Each is closed at the end of
  // its turn, so the second starts with a new window and no earlier draw.
  for (const bool warmUp : {false, true}) {
    SCOPED_TRACE(warmUp ? "warmed up" : "not warmed up");
    DesktopOptions options;
    options.window.offscreen = true;
    options.warmUp = warmUp;
    WindowError error;
    std::unique_ptr<DesktopApp> app = DesktopApp::Create(Engine(), options, error);
    if (!app) GTEST_SKIP() << "no offscreen desktop: " << error.message;
    app->Render();
    pictures[warmUp ? 1 : 0] = app->Renderer().ReadPixels().pixels;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // Two empty pictures would compare equal and prove nothing, so there must be pixels before the
  // comparison.
  ASSERT_FALSE(pictures[0].empty());
  EXPECT_TRUE(pictures[0] == pictures[1]) << "the warm-up changed the first picture";

  // Each part of the warm-up, in whatever order it comes, leaves the next
  // picture, on the screen and in the window, as it would be.
  WindowOptions windowOptions;
  windowOptions.offscreen = true;
  WindowError error;
  std::unique_ptr<Window> window = Window::Create(windowOptions, error);
  ASSERT_TRUE(window) << error.message;
  FrameRenderer renderer(Engine(), nullptr);
  std::string initError;
  ASSERT_TRUE(renderer.Initialize(initError)) << initError;
  const glm::ivec2 drawable = window->DrawableSize();
  // Draws at the full size of the drawable, presents, and returns the renderer's picture together
  // with the window's. The two are kept apart because a leftover GL state could harm the drawing
  // or only the copy to the window.
  const auto drawAndShow = [&] {
    renderer.Draw({drawable.x, drawable.y});
    renderer.Present(drawable);
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(drawable.x) * static_cast<std::size_t>(drawable.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, drawable.x, drawable.y, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    return std::make_pair(renderer.ReadPixels().pixels, shown);
  };
  const auto plain = drawAndShow();
  // A renderer used on its own must match the app's first picture before it can serve as the
  // reference. The comparison needs equal sizes, which holds here because the default window has
  // the screen's own proportions and no bars.
  ASSERT_TRUE(plain.first == pictures[0]);
  using Part = FrameRenderer::WarmUpPart;
  // The rest runs before and after the part for the first picture, which covers both orders and a
  // repeated part. Each result is compared with the plain picture and not with the one before it,
  // so small changes cannot add up unseen.
  for (const Part part : {Part::Rest, Part::FirstPicture, Part::Rest}) {
    SCOPED_TRACE(part == Part::Rest ? "after the rest" : "after the first picture's part");
    renderer.WarmUp(part);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto next = drawAndShow();
    EXPECT_TRUE(next.first == plain.first) << "the screen's picture changed";
    EXPECT_TRUE(next.second == plain.second) << "the window's picture changed";
  }
}

TEST(WindowFailure, AVisibleWindowWithoutADisplayReportsNoDisplay) {
  // The failure can only be provoked where no display server is announced. A forced SDL driver
  // might open a window without one, so that skips as well, while a variable that is set but empty
  // counts as not forced.
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is present";
  if (const char* forced = std::getenv("SDL_VIDEODRIVER"); forced && *forced) GTEST_SKIP() << "driver forced";
  WindowError error;
  std::unique_ptr<Window> window = Window::Create(WindowOptions{}, error);
  // Failure is reported by a null window together with the filled-in error. Both the kind, which
  // code can act on, and the text, which a player would read, are checked.
  EXPECT_FALSE(window);
  EXPECT_EQ(error.failure, WindowFailure::NoDisplay) << error.message;
  EXPECT_NE(error.message.find("no display"), std::string::npos) << error.message;
}

}  // namespace
}  // namespace kestrova::desktop
