#include "desktop/desktop_app.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "desktop/frame_renderer.h"
#include "desktop/text_renderer.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/picture_digest.h"
#include "platform/save_store.h"
#include "platform/ui_input.h"

namespace kestrova::desktop {

DesktopApp::DesktopApp(platform::Engine& engine, DesktopOptions options)
    : _engine(engine), _options(std::move(options)) {}

DesktopApp::~DesktopApp() {
  // GL objects go while the window's context still exists.
  _renderer.reset();
  _text.reset();
  _window.reset();
}

std::unique_ptr<DesktopApp> DesktopApp::Create(platform::Engine& engine, DesktopOptions options, WindowError& error) {
  std::unique_ptr<DesktopApp> app(new DesktopApp(engine, std::move(options)));
  // Where the window's start goes, at debug level (--verbose).
  const auto began = std::chrono::steady_clock::now();
  const auto stamp = [began](const char* what) {
    KLOG_DEBUG("desktop", "start-up: {} after {:.1f} ms", what,
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
  };
  app->_window = Window::Create(app->_options.window, error);
  if (!app->_window) return nullptr;
  stamp("window and GL context made");

  app->_text = std::make_unique<TextRenderer>();
  std::string textError;
  if (!app->_text->Initialize(textError)) {
    KLOG_WARN("desktop", "texts are not drawn: {}", textError);
    app->_text.reset();
  }
  stamp("font opened");
  app->_renderer = std::make_unique<FrameRenderer>(engine, app->_text.get());
  std::string drawError;
  if (!app->_renderer->Initialize(drawError)) {
    error.failure = WindowFailure::Other;
    error.message = "cannot start drawing: " + drawError;
    return nullptr;
  }
  stamp("renderers built");
  const PixelRect box = FitLetterbox(app->_window->DrawableSize());
  app->_firstPixelSize = box.width > 0 && box.height > 0 ? glm::ivec2(box.width, box.height)
                                                         : glm::ivec2(kLogicalWidth, kLogicalHeight);
  if (app->_options.warmUp) app->WarmUp();
  if (app->_options.mainCamera) app->_renderer->SetMainCamera(app->_options.mainCamera);
  return app;
}

void DesktopApp::WarmUp() {
  _renderer->WarmUp(FrameRenderer::WarmUpPart::FirstPicture);
  _warmUpRestDue = true;
}

void DesktopApp::PrefetchFirstFrame() { _renderer->Prefetch(_firstPixelSize); }

void DesktopApp::WarmUpRestAfterFirstPicture() {
  if (!_warmUpRestDue || _stats.drawnFrames == 0) return;
  _warmUpRestDue = false;
  const auto began = std::chrono::steady_clock::now();
  _renderer->WarmUp(FrameRenderer::WarmUpPart::Rest);
  KLOG_DEBUG("desktop", "start-up: the rest of the warm-up, after the first picture: {:.1f} ms",
             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
}

bool DesktopApp::HandleEvents() {
  for (const WindowEvent& e : _window->PollEvents()) {
    // Whatever the player does may show (a pressed button); and so does
    // what the window went through.
    _redrawRequested = true;
    switch (e.kind) {
      case WindowEvent::Kind::Quit:
        _quit = true;
        break;
      case WindowEvent::Kind::PointerDown:
      case WindowEvent::Kind::PointerUp:
        _pointer = e.position;
        _engine.Input().Push(platform::PointerEvent{e.kind == WindowEvent::Kind::PointerDown
                                                        ? platform::PointerEventType::Down
                                                        : platform::PointerEventType::Up,
                                                    e.position, e.pointerId});
        break;
      case WindowEvent::Kind::PointerMove:
        _pointer = e.position;
        _engine.Input().Push(platform::PointerEvent{platform::PointerEventType::Move, e.position, e.pointerId});
        break;
      case WindowEvent::Kind::ToggleFullscreen:
        _window->SetFullscreen(!_window->IsFullscreen());
        break;
      case WindowEvent::Kind::Back:
        if (_options.onBack) _options.onBack();
        break;
      case WindowEvent::Kind::Screenshot:
        _screenshotRequested = true;
        break;
      case WindowEvent::Kind::Exposed:
        break;
      case WindowEvent::Kind::FocusGained:
        _engine.PushApplicationFocus(true);
        break;
      case WindowEvent::Kind::FocusLost:
        _engine.PushApplicationFocus(false);
        break;
    }
  }
  return !_quit;
}

void DesktopApp::Render() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  _redrawRequested = false;
  _drawnDigest = _digest.Compute(_engine);
  ++_stats.drawnFrames;
  const glm::ivec2 drawable = _window->DrawableSize();
  const PixelRect box = FitLetterbox(drawable);
  const Clock::time_point digested = Clock::now();
  if (box.width > 0 && box.height > 0) {
    _renderer->Draw({box.width, box.height});
  } else {
    _renderer->Draw();  // a minimised window: keep the logical picture current
  }
  const Clock::time_point drawn = Clock::now();
  _renderer->Present(drawable);
  _window->Swap();
  if (_stats.drawnFrames == 1) {
    // Where the first picture's time goes, at debug level (--verbose).
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    KLOG_DEBUG("desktop", "start-up: first picture: digest {:.1f} ms, drawing {:.1f} ms, copy and swap {:.1f} ms",
               ms(digested - began), ms(drawn - digested), ms(Clock::now() - drawn));
  }
  if (_screenshotRequested) {
    _screenshotRequested = false;
    const std::filesystem::path file = NextScreenshotPath();
    if (const std::string error = Screenshot(file); !error.empty()) {
      KLOG_WARN("desktop", "screenshot {}: {}", file.string(), error);
    }
  }
}

std::filesystem::path DesktopApp::NextScreenshotPath() const {
  const std::filesystem::path folder =
      _options.screenshotFolder.empty() ? _engine.Saves().Folder() : _options.screenshotFolder;
  std::error_code ec;
  for (int n = _screenshotCount + 1;; ++n) {
    std::filesystem::path file = folder / fmt::format("screenshot-{:04}.png", n);
    if (!std::filesystem::exists(file, ec)) return file;
  }
}

std::string DesktopApp::Screenshot(const std::filesystem::path& file) {
  std::string error = _renderer->Screenshot(file);
  if (error.empty()) ++_screenshotCount;
  return error;
}

std::string DesktopApp::RenderAndScreenshot(const std::filesystem::path& file) {
  HandleEvents();  // keeps the window's queue drained in long scripted runs
  Render();
  return Screenshot(file);
}

bool DesktopApp::RenderIfChanged() {
  if (!_redrawRequested && _digest.Compute(_engine) == _drawnDigest) return false;
  Render();
  return true;
}

void DesktopApp::PlayFrame(float seconds) {
  const auto started = std::chrono::steady_clock::now();
  HandleEvents();
  _engine.Step(seconds);
  const auto stepped = std::chrono::steady_clock::now();
  RenderIfChanged();
  WarmUpRestAfterFirstPicture();
  _stats.stepSeconds += std::chrono::duration<double>(stepped - started).count();
  _stats.drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - stepped).count();
  ++_stats.frames;
}

int DesktopApp::Run() {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  Clock::time_point last = Clock::now();
  int frames = 0;
  double framePeriod = 1.0 / 60.0;
  bool waitedIdle = false;
  for (;;) {
    if (waitedIdle) {
      // Nothing needed time while the loop waited, so the frames it left
      // out, stepped in one, leave the game where they would have one by
      // one; stepped before the events are read, they leave the frame that
      // takes the input an ordinary one. The totals of game time are those
      // of a loop that never waited.
      waitedIdle = false;
      const Clock::time_point now = Clock::now();
      const double behind = std::min(seconds(now - last) - framePeriod,
                                     static_cast<double>(_options.idleWaitSeconds + _options.maxFrameSeconds));
      if (behind > 0.0) {
        _engine.Step(static_cast<float>(behind));
        last += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(behind));
        ++_stats.catchUpSteps;
        _stats.stepSeconds += seconds(Clock::now() - now);
      }
    }
    if (!HandleEvents()) break;
    const Clock::time_point now = Clock::now();
    float delta = std::chrono::duration<float>(now - last).count();
    last = now;
    // The first frame has no previous one to measure from.
    if (frames == 0) delta = 1.0f / 60.0f;
    delta = std::clamp(delta, 0.0f, _options.maxFrameSeconds);
    _engine.Step(delta);
    const Clock::time_point stepped = Clock::now();
    const bool drew = RenderIfChanged();
    _stats.stepSeconds += seconds(stepped - now);
    _stats.drawSeconds += seconds(Clock::now() - stepped);
    ++_stats.frames;
    ++frames;
    if (drew && _stats.drawnFrames == 1 && _options.onFirstFrame) _options.onFirstFrame();
    WarmUpRestAfterFirstPicture();
    if (_options.maxFrames > 0 && frames >= _options.maxFrames) break;
    // A swap with vsync waited for the display already; otherwise (nothing
    // drawn, or no vsync) sleep until the next frame is due, waking early
    // for an event so input is answered at once.
    // An engine without a target rate runs unthrottled while it draws.
    const int rate = _engine.Time().targetFrameRate;
    if (drew && (_window->HasVSync() || rate <= 0)) continue;
    const int target = rate > 0 ? rate : 60;
    framePeriod = 1.0 / target;
    // A still picture with nothing that needs time: no frame would change
    // anything until an event comes, so wait for one (a while at most).
    double waitFor = framePeriod;
    if (!drew && !_redrawRequested && _options.idleWaitSeconds > framePeriod) {
      const platform::Engine::FrameTimeNeed need = _engine.NeedsFrameTime();
      if (!need) {
        waitFor = _options.idleWaitSeconds;
        waitedIdle = true;
      }
      // What keeps a still picture stepping, each time it changes.
      if (need.component != _lastNeed.component || need.reason != _lastNeed.reason) {
        _lastNeed = need;
        if (need.component != nullptr) {
          KLOG_DEBUG("desktop", "still picture, frames needed by {} on \"{}\"", need.component->TypeName(),
                     need.component->GetGameObject().Path());
        } else {
          KLOG_DEBUG("desktop", "still picture, frames needed for {}", need.reason ? need.reason : "nothing");
        }
      }
    }
    const Clock::time_point due = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(waitFor));
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    if (wait > 0) _window->WaitForEvent(static_cast<int>(wait));
  }
  return frames;
}

int RunDesktop(platform::Engine& engine, const DesktopOptions& options, std::string& error) {
  WindowError windowError;
  std::unique_ptr<DesktopApp> app = DesktopApp::Create(engine, options, windowError);
  if (!app) {
    error = windowError.message;
    KLOG_ERROR("desktop", "{}", error);
    return windowError.failure == WindowFailure::NoDisplay ? 3 : 1;
  }
  app->Run();
  return 0;
}

}  // namespace kestrova::desktop
