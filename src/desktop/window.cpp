/*
 * Opens an SDL window with an OpenGL 3.3 core context, on a display or offscreen, and turns SDL's
 * events into WindowEvents whose pointer positions are in logical-screen units. FitLetterbox says
 * where the logical screen lies in the window, and the two point conversions both rest on it, so
 * each undoes the other. Pushed mouse and key events enter SDL's own queue and come back through
 * PollEvents and Translate like real input. Beside the window stand two start-up helpers: one
 * loads the GL driver on a thread, the other swaps an environment variable until told to restore
 * it.
 */
#include "desktop/window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <thread>

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include "platform/log.h"

namespace kestrova::desktop {

// Takes the smaller of the two scales so that the whole logical screen fits, and centres it. A
// 1000 x 800 drawable with a 480 x 800 screen has scales 2.08 and 1, so the box is 480 x 800 at
// (260, 0). A size of zero or less gives the default rectangle, which the callers test for.
PixelRect FitLetterbox(glm::ivec2 drawable, glm::ivec2 logical) {
  if (drawable.x <= 0 || drawable.y <= 0 || logical.x <= 0 || logical.y <= 0) return {};
  const double scale =
      std::min(static_cast<double>(drawable.x) / logical.x, static_cast<double>(drawable.y) / logical.y);
  // Rounding must not push the box past the drawable, and a very thin window still gets one pixel,
  // so the conversions do not divide by zero.
  const int width = std::clamp(static_cast<int>(std::lround(logical.x * scale)), 1, drawable.x);
  const int height = std::clamp(static_cast<int>(std::lround(logical.y * scale)), 1, drawable.y);
  return PixelRect{(drawable.x - width) / 2, (drawable.y - height) / 2, width, height};
}

// Window 500 x 400, drawable 1000 x 800, screen 480 x 800: the point (250, 200) is pixel (500,
// 400), which is 240 into the box at 260, so the result is (240, 400), the centre. Points on the
// bars are not clamped: x = 100 gives -60. With no usable size the point comes back unchanged.
glm::vec2 WindowToLogical(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize, glm::ivec2 logical) {
  if (windowSize.x <= 0 || windowSize.y <= 0) return windowPoint;
  const PixelRect box = FitLetterbox(drawableSize, logical);
  if (box.width <= 0 || box.height <= 0) return windowPoint;
  // Points to pixels, then y flipped: window rows run down, the logical
  // screen's y runs up.
  const float pixelX = windowPoint.x * static_cast<float>(drawableSize.x) / static_cast<float>(windowSize.x);
  const float pixelY = windowPoint.y * static_cast<float>(drawableSize.y) / static_cast<float>(windowSize.y);
  const float upY = static_cast<float>(drawableSize.y) - pixelY;
  return {(pixelX - static_cast<float>(box.x)) * static_cast<float>(logical.x) / static_cast<float>(box.width),
          (upY - static_cast<float>(box.y)) * static_cast<float>(logical.y) / static_cast<float>(box.height)};
}

// The steps of WindowToLogical backwards: box to pixels, y flipped, pixels to window points. A
// zero drawable size gives an empty box and returns before the divisions at the end.
glm::vec2 LogicalToWindow(glm::vec2 logicalPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize, glm::ivec2 logical) {
  if (windowSize.x <= 0 || windowSize.y <= 0) return logicalPoint;
  const PixelRect box = FitLetterbox(drawableSize, logical);
  if (box.width <= 0 || box.height <= 0) return logicalPoint;
  const float pixelX = static_cast<float>(box.x) + logicalPoint.x * static_cast<float>(box.width) / static_cast<float>(logical.x);
  const float upY = static_cast<float>(box.y) + logicalPoint.y * static_cast<float>(box.height) / static_cast<float>(logical.y);
  const float pixelY = static_cast<float>(drawableSize.y) - upY;
  return {pixelX * static_cast<float>(windowSize.x) / static_cast<float>(drawableSize.x),
          pixelY * static_cast<float>(windowSize.y) / static_cast<float>(drawableSize.y)};
}

namespace {

// The directory of Mesa's drivers: LIBGL_DRIVERS_PATH's first entry, else
// "dri" beside Mesa's GLX library (where distributions put them).
std::string MesaDriverFolder() {
  // A variable that is set but empty counts as not set.
  if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths != nullptr && *paths != '\0') {
    const std::string_view list = paths;
    // Without a colon `find` gives npos, and substr then takes the whole string.
    return std::string(list.substr(0, list.find(':')));
  }
  // RTLD_NOLOAD gives a handle if the library is already in the process; the second call loads it
  // when it is not.
  void* glx = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (glx == nullptr) glx = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
  if (glx == nullptr) return {};
  link_map* map = nullptr;
  std::string folder;
  // The link map holds the path the loader found for the bare name: "/usr/lib/libGLX_mesa.so.0"
  // gives "/usr/lib/dri". If that fails, the folder stays empty and the preload is skipped.
  if (dlinfo(glx, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) {
    const std::string_view path = map->l_name;
    if (const std::size_t slash = path.rfind('/'); slash != std::string_view::npos) {
      folder = std::string(path.substr(0, slash)) + "/dri";
    }
  }
  return folder;  // the GLX library stays loaded: SDL's GL loads it anyway
}

// SDL video drivers that start without a display and show nothing on one.
bool IsHeadlessDriver(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

// glGetString gives null when it fails, for instance without a current context, and a std::string
// must not be built from null.
std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

}  // namespace

// Mesa unloads its driver module when the last GL display closes; what the
// driver keeps for the whole process then looks leaked (from an unknown
// module) to LeakSanitizer in the sanitizer builds. Keeping the loaded
// driver modules resident for the life of the process keeps it reachable.
void KeepGlDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (path.find("_dri.so") != std::string_view::npos || path.find("libgallium") != std::string_view::npos) {
          // RTLD_NOLOAD loads nothing new; together with RTLD_NODELETE it marks the resident
          // module as not to be unloaded. The mark outlasts the handle, so the result is not kept.
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        // Zero goes on to the next module; any other value would end the walk.
        return 0;
      },
      nullptr);
}

// Each resource is stored in `window` as soon as it exists, so every early return lets the
// destructor release just what was made. Keep that when adding steps. `error.failure` tells a
// missing display from a context that cannot be had.
std::unique_ptr<Window> Window::Create(const WindowOptions& options, WindowError& error) {
  error = {};
  std::unique_ptr<Window> window(new Window());
  window->_offscreen = options.offscreen;

  // SDL reads the driver hint when video starts. If video is already running, its driver stays
  // whatever the options say.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    // An SDL_VIDEODRIVER set in the environment still wins over this hint,
    // so a run under a virtual X server can ask for "x11".
    if (options.offscreen) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error.failure = options.offscreen ? WindowFailure::Other : WindowFailure::NoDisplay;
    error.message = std::string(options.offscreen ? "" : "no display: ") + "cannot start SDL video: " + SDL_GetError();
    return nullptr;
  }
  // SDL counts subsystem starts, so this one start is owed one quit, which the destructor makes.
  window->_videoStarted = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  window->_videoDriver = driver ? driver : "";
  // A window was asked for, but a headless driver would open one that nobody can see, so this
  // counts as having no display.
  if (!options.offscreen && IsHeadlessDriver(window->_videoDriver)) {
    error.failure = WindowFailure::NoDisplay;
    error.message = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are " +
                    std::string(std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ? "set" : "not set") +
                    "; SDL found only its \"" + window->_videoDriver + "\" driver)";
    return nullptr;
  }

  // The attributes are global to SDL and are read when the window and context are made. They are
  // reset first so that an earlier window's settings do not carry over.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  // With ALLOW_HIGHDPI the drawable can have more pixels than the window has points, so the
  // conversions take both sizes.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, options.width), std::max(1, options.height), flags);
  if (!window->_window) {
    error.failure = WindowFailure::Other;
    error.message = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  window->_context = SDL_GL_CreateContext(window->_window);
  if (!window->_context) {
    error.failure = WindowFailure::NoContext;
    error.message = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->_window, window->_context);
  // epoxy gives ten times the major version plus the minor, 33 for 3.3, and asks the current
  // context, so MakeCurrent has to come first.
  if (epoxy_gl_version() < 33) {
    error.failure = WindowFailure::NoContext;
    error.message = "the OpenGL context is version " + std::to_string(epoxy_gl_version() / 10) + "." +
                    std::to_string(epoxy_gl_version() % 10) + ", 3.3 is needed";
    return nullptr;
  }
  // The swap interval applies to the current context. `_vsync` records what the driver accepted,
  // not what was asked for, and stays false if both intervals are refused.
  if (options.vsync) {
    // Adaptive first (late frames tear instead of halving the rate).
    window->_vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  // Comes after the context is made, since that is when the driver modules are sure to be in the
  // process to be found.
  KeepGlDriversLoaded();
  window->_glDescription = GlString(GL_VERSION) + " (" + GlString(GL_RENDERER) + ")";
  KLOG_INFO("desktop", "window {}x{} on the \"{}\" video driver, OpenGL {}, vsync {}", options.width, options.height,
            window->_videoDriver, window->_glDescription, window->_vsync ? "on" : "off");
  return window;
}

// XCOMPOSEFILE names the file X11's compose table is read from; /dev/null makes that table empty,
// with nothing to parse. `_previous` stays unset when the variable was not there, which is
// different from an empty value.
EmptyComposeTable::EmptyComposeTable() {
  if (const char* previous = std::getenv("XCOMPOSEFILE")) _previous = previous;
  _set = setenv("XCOMPOSEFILE", "/dev/null", 1) == 0;
}

// Acts once, and only if the constructor's change took effect. A second call returns early, so it
// cannot overwrite a value set in between.
void EmptyComposeTable::Restore() {
  if (!_set) return;
  _set = false;
  if (_previous) {
    setenv("XCOMPOSEFILE", _previous->c_str(), 1);
  } else {
    unsetenv("XCOMPOSEFILE");
  }
}

// The handles are dropped and not closed, so the libraries stay loaded for the GL start that
// follows. The thread keeps `this`, so the object has to stay where it is until the join in the
// destructor.
GlDriverPreload::GlDriverPreload() {
  _thread = std::thread([this] {
    const auto began = std::chrono::steady_clock::now();
    // What SDL's GL loads first, then Mesa's driver (one file for every
    // device in current Mesa, software rendering included), which brings
    // LLVM: the largest part of opening a GL context.
    dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    const std::string folder = MesaDriverFolder();
    // A failure here is only logged: Wait still returns, and opening the context then does the
    // loading itself.
    const bool loaded = !folder.empty() && dlopen((folder + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL) != nullptr;
    KLOG_DEBUG("desktop", "start-up: the GL driver {} after {:.1f} ms", loaded ? "preloaded" : "not found to preload",
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    {
      // Set under the lock so that a waiter cannot test `_done`, find it false and miss the
      // notification before it sleeps.
      std::lock_guard lock(_mutex);
      _done = true;
    }
    _doneChanged.notify_all();
  });
}

// The thread uses the mutex and the flag, so they must outlive it; destroying a std::thread that
// is still joinable would also end the program.
GlDriverPreload::~GlDriverPreload() {
  if (_thread.joinable()) _thread.join();
}

// Returns when the attempt is over, whether or not a driver was loaded, and at once if that was
// earlier. The predicate also covers spurious wake-ups.
void GlDriverPreload::Wait() {
  std::unique_lock lock(_mutex);
  _doneChanged.wait(lock, [this] { return _done; });
}

// Takes things down in the reverse order of Create. The checks matter because Create also destroys
// half-made windows.
Window::~Window() {
  if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window) SDL_DestroyWindow(_window);
  if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// In window points, the unit of SDL's mouse positions. DrawableSize is in pixels, the unit of the
// GL viewport.
glm::ivec2 Window::Size() const {
  int width = 0, height = 0;
  SDL_GetWindowSize(_window, &width, &height);
  return {width, height};
}

glm::ivec2 Window::DrawableSize() const {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(_window, &width, &height);
  return {width, height};
}

// SDL's desktop full-screen flag contains this bit, so both kinds of full screen count.
bool Window::IsFullscreen() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0; }

// A refusal is logged and not returned; IsFullscreen tells which state the window is in.
void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    KLOG_WARN("desktop", "cannot switch full screen {}: {}", on ? "on" : "off", SDL_GetError());
  }
}

void Window::Swap() { SDL_GL_SwapWindow(_window); }

// Empties SDL's queue. An event with no meaning here adds nothing, so the list can be empty even
// when events came.
std::vector<WindowEvent> Window::PollEvents() {
  std::vector<WindowEvent> out;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Translate(&event, out);
  return out;
}

// With a null event SDL leaves what arrived in the queue for PollEvents to fetch. A negative
// timeout becomes 0, because SDL takes -1 as waiting without end.
bool Window::WaitForEvent(int timeoutMs) { return SDL_WaitEventTimeout(nullptr, std::max(0, timeoutMs)) == 1; }

// Converts to window points and rounds to whole ones, as SDL's mouse events hold integers, so the
// position Translate reports can differ by a fraction of a point.
bool Window::PushMouseEvent(WindowEvent::Kind kind, glm::vec2 logicalPoint) {
  const glm::vec2 at = LogicalToWindow(logicalPoint, Size(), DrawableSize());
  const glm::ivec2 point{static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))};
  SDL_Event event{};
  if (kind == WindowEvent::Kind::PointerMove) {
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(_window);
    // Any id but SDL_TOUCH_MOUSEID would do; with that one Translate would drop the event as the
    // copy of a touch.
    event.motion.which = 0;
    event.motion.x = point.x;
    event.motion.y = point.y;
    event.motion.xrel = point.x - _lastMouse.x;
    event.motion.yrel = point.y - _lastMouse.y;
  } else if (kind == WindowEvent::Kind::PointerDown || kind == WindowEvent::Kind::PointerUp) {
    const bool down = kind == WindowEvent::Kind::PointerDown;
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(_window);
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = point.x;
    event.button.y = point.y;
  } else {
    // Other kinds are refused before `_lastMouse` changes, so the next relative motion stays
    // right.
    return false;
  }
  event.common.timestamp = SDL_GetTicks();
  _lastMouse = point;
  // SDL gives 1 when the event was queued, 0 when a filter dropped it and a negative number on
  // failure.
  return SDL_PushEvent(&event) == 1;
}

// The reverse of Translate's key cases, so a change to a key there needs one here. `repeat` stays
// 0 from the zeroed event; otherwise Translate would ignore the press.
bool Window::PushKeyEvent(WindowEvent::Kind kind) {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  if (kind == WindowEvent::Kind::Back) scancode = SDL_SCANCODE_ESCAPE;
  if (kind == WindowEvent::Kind::ToggleFullscreen) scancode = SDL_SCANCODE_F11;
  if (kind == WindowEvent::Kind::Screenshot) scancode = SDL_SCANCODE_F12;
  if (scancode == SDL_SCANCODE_UNKNOWN) return false;
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = SDL_GetWindowID(_window);
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.common.timestamp = SDL_GetTicks();
  return SDL_PushEvent(&event) == 1;
}

// Maps SDL's finger ids to small pointer numbers, slot index plus one, so 0 is free to mean "not
// tracked". Fingers A and B get 1 and 2; when A lifts, slot 1 is free, and a new finger C becomes
// 1 while B stays 2.
int Window::FingerPointer(std::int64_t fingerId, bool down, bool up) {
  for (std::size_t i = 0; i < _fingers.size(); ++i) {
    if (_fingers[i] == fingerId) {
      // The slot is freed, but its number is still returned so that the up event carries the same
      // pointer as the down.
      if (up) _fingers[i].reset();
      return static_cast<int>(i) + 1;
    }
  }
  if (!down) return 0;  // a finger that went down before we looked: not tracked
  for (std::size_t i = 0; i < _fingers.size(); ++i) {
    if (!_fingers[i]) {
      _fingers[i] = fingerId;
      return static_cast<int>(i) + 1;
    }
  }
  // Reached when every slot is taken, so the list grows to the largest number of fingers held at
  // once and does not shrink.
  _fingers.emplace_back(fingerId);
  return static_cast<int>(_fingers.size());
}

void Window::Translate(const void* sdlEvent, std::vector<WindowEvent>& out) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  const auto logical = [&](float x, float y) { return WindowToLogical({x, y}, Size(), DrawableSize()); };
  switch (e.type) {
    case SDL_QUIT:
      out.push_back({WindowEvent::Kind::Quit});
      break;
    case SDL_WINDOWEVENT:
      // SDL has one queue for all its windows; events of another window are not ours to report.
      if (e.window.windowID != SDL_GetWindowID(_window)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out.push_back({WindowEvent::Kind::Quit});
          break;
        // All of these can leave the window's contents out of date, so they become one kind of
        // event.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          out.push_back({WindowEvent::Kind::Exposed});
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.push_back({WindowEvent::Kind::FocusGained});
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.push_back({WindowEvent::Kind::FocusLost});
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      // A held key repeats, and F11 would switch full screen back and forth.
      if (e.key.repeat != 0) break;
      if (e.key.keysym.scancode == SDL_SCANCODE_F11) out.push_back({WindowEvent::Kind::ToggleFullscreen});
      if (e.key.keysym.scancode == SDL_SCANCODE_F12) out.push_back({WindowEvent::Kind::Screenshot});
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        out.push_back({WindowEvent::Kind::Back});
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches come as finger events too; SDL's mouse copies of them are skipped.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      // The mouse is pointer 0; fingers start at 1, so the two cannot be confused.
      out.push_back({e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp,
                     logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), 0});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      out.push_back(
          {WindowEvent::Kind::PointerMove, logical(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), 0});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const bool down = e.type == SDL_FINGERDOWN;
      const bool up = e.type == SDL_FINGERUP;
      const int pointer = FingerPointer(e.tfinger.fingerId, down, up);
      if (pointer == 0) break;
      // Finger positions are fractions of the window.
      const glm::ivec2 size = Size();
      // Scaled to window points first, which is what the conversion expects: 0.5 across a
      // 500-point window is 250.
      const glm::vec2 at = logical(e.tfinger.x * static_cast<float>(size.x), e.tfinger.y * static_cast<float>(size.y));
      const WindowEvent::Kind kind =
          down ? WindowEvent::Kind::PointerDown : (up ? WindowEvent::Kind::PointerUp : WindowEvent::Kind::PointerMove);
      out.push_back({kind, at, pointer});
      break;
    }
    default:
      break;
  }
}

}  // namespace kestrova::desktop
