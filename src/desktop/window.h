// The desktop window: an SDL2 window with an OpenGL 3.3 core context, its
// events turned into what the frame loop needs (pointer presses in the
// game's logical coordinates, full screen, back, screenshot, quit), and the
// letterbox that fits the portrait logical screen into any window size.
//
// Offscreen mode uses SDL's "offscreen" video driver (EGL without a display,
// Mesa's surfaceless platform): the same GL context, nothing shown. Tests and
// scripted `--render` runs use it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace kestrova::desktop {

// The game's logical screen in pixels (portrait).
inline constexpr int kLogicalWidth = 480;
inline constexpr int kLogicalHeight = 800;

// A rectangle of pixels, lower-left corner first (GL's convention: y up).
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Where a logical picture of `logical` size lands in a drawable of `drawable`
// pixels: the largest rectangle of the same aspect that fits, centred, the
// rest being bars. Empty for an empty drawable.
// Keeps the loaded Mesa driver modules resident for the life of the process,
// so what they keep for the whole run stays reachable for leak checkers
// after the last GL display closes.
void KeepGlDriversLoaded();

PixelRect FitLetterbox(glm::ivec2 drawable, glm::ivec2 logical = {kLogicalWidth, kLogicalHeight});

// A point in window coordinates (SDL's: screen points from the top-left) as
// a point on the logical screen (origin bottom-left, y up). `windowSize` is in
// points, `drawableSize` in pixels (larger on high-density screens). Points
// on the bars map outside 0..480 x 0..800 and so hit nothing.
glm::vec2 WindowToLogical(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                          glm::ivec2 logical = {kLogicalWidth, kLogicalHeight});

// The inverse of WindowToLogical: where on the window (in screen points from
// the top-left) a logical point is shown.
glm::vec2 LogicalToWindow(glm::vec2 logicalPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                          glm::ivec2 logical = {kLogicalWidth, kLogicalHeight});

struct WindowOptions {
  std::string title = "Kestrova";
  int width = kLogicalWidth;  // initial size in screen points
  int height = kLogicalHeight;
  bool offscreen = false;  // no display needed; nothing is shown
  bool fullscreen = false;
  bool vsync = true;  // when the driver offers it
};

// Why a window could not be made.
enum class WindowFailure {
  None,
  NoDisplay,  // no video device to show a window on (headless machine)
  NoContext,  // a window, but no OpenGL 3.3 core context
  Other,
};

struct WindowError {
  WindowFailure failure = WindowFailure::None;
  std::string message;
};

// One thing that happened to the window, for the frame loop.
struct WindowEvent {
  enum class Kind {
    Quit,              // the window was closed
    PointerDown,       // a left press or a finger touching
    PointerUp,         // its release
    PointerMove,       // the pointer moved (pressed or not)
    ToggleFullscreen,  // F11
    Back,              // Escape or the system back key
    Screenshot,        // F12
    Exposed,           // shown, uncovered, resized: the picture must be drawn again
    FocusGained,       // the window got the keyboard focus back: the app is in the foreground
    FocusLost,         // the window lost it: the app is in the background
  };
  Kind kind = Kind::Quit;
  glm::vec2 position{0.0f};  // logical coordinates, for pointer events
  int pointerId = 0;         // 0 for the mouse, 1 and up for fingers
};

// Loads the system's OpenGL driver on a thread of its own, from its
// making until Wait or its end, so that a window made meanwhile finds it
// loaded. On a machine whose driver is not Mesa's this loads nothing (or
// a library left unused). The loaded libraries stay for the process.
class GlDriverPreload {
 public:
  GlDriverPreload();
  ~GlDriverPreload();
  GlDriverPreload(const GlDriverPreload&) = delete;
  GlDriverPreload& operator=(const GlDriverPreload&) = delete;
  // Returns once the loading is over.
  void Wait();

 private:
  std::mutex _mutex;
  std::condition_variable _doneChanged;
  bool _done = false;
  std::thread _thread;
};

// While it lives, the X input method's compose table (the dead keys and
// compose sequences of typed text) is read from an empty file: opening the
// window reads the table (the locale's, some 30 ms) though the window takes
// no typed text, only keys. XCOMPOSEFILE is set for the process: make it
// before any other thread starts, and let it end (or call Restore) when no
// other thread may read the environment and before any program is started
// from this one, which then gets the variable as it was.
class EmptyComposeTable {
 public:
  EmptyComposeTable();
  ~EmptyComposeTable() { Restore(); }
  EmptyComposeTable(const EmptyComposeTable&) = delete;
  EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;
  void Restore();

 private:
  std::optional<std::string> _previous;
  bool _set = false;
};

class Window {
 public:
  // Starts SDL's video, opens the window and makes its GL context current.
  // Null, with `error` set, on failure. A visible window on a machine
  // without a display fails with NoDisplay.
  static std::unique_ptr<Window> Create(const WindowOptions& options, WindowError& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The window in screen points and its drawable in pixels.
  glm::ivec2 Size() const;
  glm::ivec2 DrawableSize() const;
  bool IsOffscreen() const { return _offscreen; }
  bool IsFullscreen() const;
  void SetFullscreen(bool on);
  // Whether buffer swaps wait for the display's refresh.
  bool HasVSync() const { return _vsync; }
  // The video driver and the GL implementation, for logs and reports.
  const std::string& VideoDriver() const { return _videoDriver; }
  const std::string& GlDescription() const { return _glDescription; }

  // Takes every pending event off SDL's queue and returns the ones the frame
  // loop cares about, pointer positions already in logical coordinates.
  std::vector<WindowEvent> PollEvents();
  // Sleeps until an event arrives or `timeoutMs` passed (the event stays
  // queued for PollEvents). True when an event is waiting.
  bool WaitForEvent(int timeoutMs);
  // Shows what was drawn to the default framebuffer.
  void Swap();

  // Puts on SDL's event queue what the mouse would: a left-button press or
  // release, or a motion, at a logical point. PollEvents reads it back like
  // any other (so scripted runs go through the mapping and the letterbox).
  // False when SDL refused the event.
  bool PushMouseEvent(WindowEvent::Kind kind, glm::vec2 logicalPoint);
  // Puts a press of a key on SDL's queue: Back (Escape), ToggleFullscreen
  // (F11) or Screenshot (F12).
  bool PushKeyEvent(WindowEvent::Kind kind);

  SDL_Window* Native() const { return _window; }

 private:
  Window() = default;
  void Translate(const void* sdlEvent, std::vector<WindowEvent>& out);
  // The pointer id of a finger: a free one is taken on touch-down and given
  // back on release.
  int FingerPointer(std::int64_t fingerId, bool down, bool up);

  SDL_Window* _window = nullptr;
  void* _context = nullptr;  // SDL_GLContext
  bool _videoStarted = false;
  bool _offscreen = false;
  bool _vsync = false;
  std::string _videoDriver;
  std::string _glDescription;
  std::vector<std::optional<std::int64_t>> _fingers;  // [pointer id - 1] -> SDL finger id
  glm::ivec2 _lastMouse{0};                           // the last pushed mouse position, for motion deltas
};

}  // namespace kestrova::desktop
