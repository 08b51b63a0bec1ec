/*
 * Makes a hidden window with a current GL context for tests and reads pixels back. Create goes
 * through TryDriver, where an attempt either hands over a window and a context or undoes itself;
 * the resulting object owns both, and its destructor releases them together with the SDL video
 * start. GlTest keeps that object alive around a test, as the GL calls need it. ReadPixels turns
 * the rows top first, so PixelAt and SaveTestPng share one row order.
 */
#include "desktop/gl_test_context.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "desktop/window.h"
#include "platform/asset_package.h"

// Under a display (xvfb-run), SDL's video start talks to the session bus and
// libdbus keeps a buffer for the process that LeakSanitizer reports.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace kestrova::desktop::test {

namespace {

// Starts SDL video on one driver (null = SDL's own choice, or the one forced
// through SDL_VIDEODRIVER) and makes a hidden window with a GL 3.3 core
// context. Fills `window` and `context` on success; appends the failure to
// `error` and leaves SDL video as it was otherwise.
bool TryDriver(const char* driver, SDL_Window*& window, SDL_GLContext& context, std::string& error) {
  if (driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  const std::string label = driver != nullptr ? driver : "default";
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // The hint comes off again whether or not the start worked, so a second try with null is not
  // tied to this driver.
  if (driver != nullptr) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!started) {
    error += "[" + label + "] video init: " + SDL_GetError() + "; ";
    return false;
  }
  // These settings are global to SDL and are read when the window and the context are made, so
  // they come before both; the reset drops values set earlier in the process.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window = SDL_CreateWindow("kestrova-test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window != nullptr) context = SDL_GL_CreateContext(window);
  // epoxy_gl_version gives major times ten plus minor, so 33 is 3.3. It needs a current context,
  // which the checks before it ensure.
  if (window != nullptr && context != nullptr && epoxy_gl_version() >= 33) return true;
  // The message is built before the cleanup, while the current driver and SDL's last error still
  // belong to this failure.
  error += "[" + std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : label.c_str()) + "] " +
           (window == nullptr    ? "window: "
            : context == nullptr ? "GL 3.3 core context: "
                                 : "GL below 3.3: ") +
           SDL_GetError() + "; ";
  if (context != nullptr) SDL_GL_DeleteContext(context);
  if (window != nullptr) SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
  // SDL counts subsystem starts, so this takes back the one above and leaves video that was
  // already running.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

}  // namespace

void PinGlDrivers() { KeepGlDriversLoaded(); }

// Callers must go by the pointer, not by the error: when offscreen fails and the default driver
// works, the text of the first failure stays in it.
std::unique_ptr<GlTestContext> GlTestContext::Create(std::string& error) {
  error.clear();
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // A driver forced through SDL_VIDEODRIVER, or video already running in
  // this process, is used as it is; otherwise offscreen first, then whatever
  // display is there.
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  const bool useCurrent = (forced != nullptr && forced[0] != '\0') || SDL_WasInit(SDL_INIT_VIDEO) != 0;
  const bool made = useCurrent
                        ? TryDriver(nullptr, window, context, error)
                        : TryDriver("offscreen", window, context, error) || TryDriver(nullptr, window, context, error);
  if (!made) return nullptr;
  PinGlDrivers();
  std::unique_ptr<GlTestContext> result(new GlTestContext());
  result->_window = window;
  result->_context = context;
  result->_driver = SDL_GetCurrentVideoDriver();
  return result;
}

GlTestContext::~GlTestContext() {
  if (_context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window != nullptr) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string GlTestContext::Description() const {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return _driver + ": " + (version ? version : "?") + " / " + (renderer ? renderer : "?");
}

std::vector<std::uint8_t> ReadPixels(int width, int height) {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
  // Rows are taken without padding, as the buffer size assumes. With an alignment of 8, a row 3
  // pixels wide would take 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<std::uint8_t> topDown(bottomUp.size());
  for (int y = 0; y < height; ++y) {
    // GL hands over the bottom row first: at height 4, row 0 of the result comes from row 3 of the
    // read.
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)), row,
                topDown.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
  }
  return topDown;
}

glm::u8vec4 PixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  // Past the end of the buffer the answer is transparent black. At width 8, (7, 3) gives (3 * 8 +
  // 7) * 4 = 124, the last pixel of an 8x4 picture.
  if (i + 3 >= rgba.size()) return glm::u8vec4(0);
  return glm::u8vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

std::filesystem::path SaveTestPng(const std::string& name, int width, int height,
                                  const std::vector<std::uint8_t>& rgba) {
  platform::Texture texture;
  texture.name = name;
  texture.width = width;
  texture.height = height;
  texture.pixels = rgba;
  const std::string png = platform::EncodePng(texture);
  if (png.empty()) return {};
  const std::filesystem::path folder = KESTROVA_TEST_OUTPUT;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / (name + ".png");
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return {};
  const bool ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  // Closing writes out what is still buffered, so a full disk may show only now.
  const bool closed = std::fclose(out) == 0;
  return ok && closed ? file : std::filesystem::path{};
}

void GlTest::SetUp() {
  std::string error;
  _gl = GlTestContext::Create(error);
  // The skip leaves just this function: a derived SetUp goes on and has to ask IsSkipped itself.
  // TearDown still runs, with _gl null.
  if (!_gl) GTEST_SKIP() << "no OpenGL 3.3 core context: " << error;
}

void GlTest::TearDown() { _gl.reset(); }

}  // namespace kestrova::desktop::test
