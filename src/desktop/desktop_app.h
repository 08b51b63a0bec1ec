// The desktop front end of an engine: a window, the drawing of each frame,
// pointer input, keys (F11 full screen, Escape back, F12 screenshot) and the
// frame loop that feeds the real clock into Engine::Step.
//
// Nothing here knows the game: what Escape does and which camera draws the
// screen are callbacks the app passes in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "desktop/window.h"
#include "platform/engine.h"
#include "platform/picture_digest.h"

namespace kestrova::platform {
class Camera;
class Engine;
}  // namespace kestrova::platform

namespace kestrova::desktop {

class FrameRenderer;
class TextRenderer;

struct DesktopOptions {
  WindowOptions window;
  // Escape and the system back key; unset: they do nothing. The game's
  // answer presses, through the engine's input queue, what the key stands for.
  std::function<void()> onBack;
  // The camera that draws the screen; unset or null: the first enabled
  // camera without a target texture.
  std::function<const platform::Camera*()> mainCamera;
  // Where F12 writes its pictures; empty: the engine's save folder.
  std::filesystem::path screenshotFolder;
  // Called once the frame loop has shown its first picture (start-up timing).
  std::function<void()> onFirstFrame;
  // The frame loop stops after this many frames (0: when the window closes).
  int maxFrames = 0;
  // The longest step one frame may push, in seconds, so a stall (a dragged
  // window, a debugger) does not leap the game forward.
  float maxFrameSeconds = 0.1f;
  // How long the frame loop may wait for an event after a frame that drew
  // nothing while nothing in the game needs time (Engine::NeedsFrameTime):
  // the frames it leaves out are stepped in one step when it wakes, before
  // the events are read. At most one frame's time: it never waits longer.
  float idleWaitSeconds = 0.5f;
  // Create readies the driver's code for every draw (FrameRenderer::WarmUp);
  // off: the caller calls WarmUp itself (while it loads the scene, say).
  bool warmUp = true;
};

// Where the frame loop's time went.
struct FrameStats {
  int frames = 0;
  int drawnFrames = 0;  // frames whose picture changed (the others are not drawn)
  // Steps of the time a still game waited through, each after a wait longer
  // than a frame (not counted in `frames`).
  int catchUpSteps = 0;
  double stepSeconds = 0.0;  // inside Engine::Step
  double drawSeconds = 0.0;  // drawing, presenting and swapping
};

class DesktopApp {
 public:
  // Opens the window and builds the renderers. Null, with `error` set, when
  // there is no window (error.failure says whether for want of a display)
  // or drawing cannot start. Texts are drawn when a font is found; without
  // one they are left out (logged).
  static std::unique_ptr<DesktopApp> Create(platform::Engine& engine, DesktopOptions options, WindowError& error);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Has the driver build the code of every program and state a frame draws
  // with, and waits until it did (FrameRenderer::WarmUp): the first frame
  // then costs what any other does. Touches no engine state. What a first
  // picture seldom needs is readied right after it is shown.
  void WarmUp();
  // Decodes the pictures and lays out the texts of the first frame (the
  // engine's current state, at the window's size) without touching GL
  // (FrameRenderer::Prefetch). May run on another thread than the window's
  // while nothing else uses the engine or this app (WarmUp may).
  void PrefetchFirstFrame();

  // Handles the window's pending events: pointer presses, moves and
  // releases are queued on the engine's input, keys acted on. False once
  // the window is closed.
  bool HandleEvents();
  // Draws the engine's current state into the logical framebuffer, shows it
  // in the window and swaps.
  void Render();
  // Writes the last drawn picture as a PNG; an error text, empty on success.
  std::string Screenshot(const std::filesystem::path& file);
  // Draws the current state and writes it (for scripted runs, which step
  // the engine themselves).
  std::string RenderAndScreenshot(const std::filesystem::path& file);

  // One frame of a scripted run: the window's events, a step of `seconds`
  // of game time, and a picture when it changed.
  void PlayFrame(float seconds);

  // The frame loop: events, a step of real time, a picture when something
  // visible changed, until the window closes (or maxFrames). Between frames
  // it sleeps until the next one is due or an event comes; after a still
  // frame with nothing that needs time, up to idleWaitSeconds, and then
  // steps the time it waited through before it reads the events. Returns
  // the number of frames played (catch-up steps apart).
  int Run();

  // Draws when the picture would differ from the last one drawn: the
  // engine's picture digest moved, or input, a key or the window asked for
  // it. True when it drew.
  bool RenderIfChanged();

  // Where the pointer is, in logical coordinates.
  glm::vec2 PointerPosition() const { return _pointer; }
  bool IsQuitRequested() const { return _quit; }
  // Totals over every Run so far.
  const FrameStats& Stats() const { return _stats; }
  Window& GetWindow() { return *_window; }
  FrameRenderer& Renderer() { return *_renderer; }
  // The file the next F12 writes.
  std::filesystem::path NextScreenshotPath() const;

 private:
  DesktopApp(platform::Engine& engine, DesktopOptions options);
  // Once a picture is shown, the draws the warm-up left for after it.
  void WarmUpRestAfterFirstPicture();

  platform::Engine& _engine;
  DesktopOptions _options;
  std::unique_ptr<Window> _window;
  std::unique_ptr<TextRenderer> _text;
  std::unique_ptr<FrameRenderer> _renderer;
  glm::vec2 _pointer{-1.0f};
  bool _quit = false;
  bool _screenshotRequested = false;
  bool _redrawRequested = true;  // nothing drawn yet
  bool _warmUpRestDue = false;  // the rarer draws, after the first picture
  glm::ivec2 _firstPixelSize{0};  // the logical framebuffer's size when the window opened
  platform::PictureDigest _digest;
  platform::Engine::FrameTimeNeed _lastNeed;  // what the last still frame waited on (logged when it changes)
  std::uint64_t _drawnDigest = 0;
  int _screenshotCount = 0;
  FrameStats _stats;
};

// Opens the desktop and runs the frame loop on `engine` until the window
// closes. Returns 0 after a normal close, 3 when there is no display, 1
// when the window or the drawing could not start (the reason is logged and
// written to `error`).
int RunDesktop(platform::Engine& engine, const DesktopOptions& options, std::string& error);

}  // namespace kestrova::desktop
