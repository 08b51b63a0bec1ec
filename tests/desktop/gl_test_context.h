// An offscreen OpenGL 3.3 core context for the desktop tests, plus helpers to
// read back what was drawn and save it as a PNG for people to look at.
//
// The context comes from SDL's "offscreen" video driver (EGL on Mesa's
// surfaceless platform, software llvmpipe), so no display is needed; when that
// driver cannot give a context, the default driver is tried (an X server such
// as xvfb-run provides). A tiny hidden window backs the context; tests draw
// into their own framebuffers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace kestrova::desktop::test {

class GlTestContext {
 public:
  // A current GL 3.3 core context, or null with `error` saying why.
  static std::unique_ptr<GlTestContext> Create(std::string& error);
  ~GlTestContext();
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  // The SDL video driver that gave the context ("offscreen", "x11", ...).
  const std::string& Driver() const { return _driver; }
  // GL_VERSION and GL_RENDERER, for messages.
  std::string Description() const;

 private:
  GlTestContext() = default;

  SDL_Window* _window = nullptr;
  void* _context = nullptr;  // SDL_GLContext
  std::string _driver;
};

// Mesa unloads its GL driver when the last display closes, after which a few
// bytes it keeps for the process show up under LeakSanitizer as leaks from an
// unknown module. This pins the loaded drivers so they stay reachable; call it
// after making a context yourself (Create does it).
void PinGlDrivers();

// Pixels of the bound read framebuffer's rectangle (0, 0, width, height) as
// RGBA, rows from top to bottom (the order of platform::Texture and PNGs).
std::vector<std::uint8_t> ReadPixels(int width, int height);

// The pixel at (x, y) counted from the top-left corner of a ReadPixels result.
glm::u8vec4 PixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y);

// Writes RGBA rows (top to bottom) as `name`.png into the test output folder
// (KESTROVA_TEST_OUTPUT) and returns the path; empty when it could not.
std::filesystem::path SaveTestPng(const std::string& name, int width, int height,
                                  const std::vector<std::uint8_t>& rgba);

// A fixture whose tests run with a current context; they are skipped, with
// the reason, when none can be made.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<GlTestContext> _gl;
};

}  // namespace kestrova::desktop::test
