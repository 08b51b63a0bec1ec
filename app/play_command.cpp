#include "play_command.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "platform/scene3d.h"
#include "platform/ui_input.h"
#include "run_command.h"
#include "stage/stage_manager.h"
#include "stage/stage_start.h"
#include "stage/walkthrough.h"

#if KESTROVA_HAS_DESKTOP
#include "desktop/desktop_app.h"
#include "desktop/desktop_share.h"
#include "desktop/sdl_audio_backend.h"
#endif

namespace kestrova::app {

#if KESTROVA_HAS_DESKTOP
namespace {

// A walkthrough played in the window: taps and keys go onto SDL's event
// queue as the mouse and keyboard put them, and each frame reads them back
// through the window's event loop before the game steps and draws.
class WindowDriver : public WalkthroughDriver {
 public:
  explicit WindowDriver(desktop::DesktopApp& app) : _app(app) {}
  void Pointer(const platform::PointerEvent& event) override {
    using Kind = desktop::WindowEvent::Kind;
    const Kind kind = event.type == platform::PointerEventType::Down ? Kind::PointerDown
                      : event.type == platform::PointerEventType::Up ? Kind::PointerUp
                                                                     : Kind::PointerMove;
    if (!_app.GetWindow().PushMouseEvent(kind, event.position)) KLOG_WARN("play", "SDL refused a mouse event");
  }
  void BackKey() override {
    if (!_app.GetWindow().PushKeyEvent(desktop::WindowEvent::Kind::Back)) KLOG_WARN("play", "SDL refused a key");
  }
  void Frame(float seconds) override { _app.PlayFrame(seconds); }
  std::string Screenshot(const std::string& file) override { return _app.RenderAndScreenshot(file); }

 private:
  desktop::DesktopApp& _app;
};

}  // namespace
#endif

const platform::Camera* StageMainCamera(platform::Engine& engine) {
  if (StageManager* stage = engine.FindObjectOfType<StageManager>()) {
    if (platform::Camera* camera = stage->MainCamera.Get(); camera && camera->IsActiveAndEnabled()) return camera;
  }
  return nullptr;
}

int PlayScene(const PlayOptions& options, std::ostream& out, std::ostream& err) {
#if KESTROVA_HAS_DESKTOP
  // Where the start-up's time goes, at debug level (--verbose).
  const auto began = std::chrono::steady_clock::now();
  const auto stamp = [began](const char* what) {
    KLOG_DEBUG("play", "start-up: {} at {:.1f} ms", what,
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
  };
  // Before any other thread starts (it sets a variable of the environment,
  // restored once the helper thread below is done).
  desktop::EmptyComposeTable noComposeTable;
  // The GL driver loads on a thread of its own from the start (it is most
  // of opening the window).
  desktop::GlDriverPreload glDriver;
  std::unique_ptr<platform::DeviceInfo> device =
      MakeDevice(options.deviceLanguage, ParseNetworkOption(options.network));
  platform::Engine engine(
      platform::EngineSettings{options.contentFolder, options.saveFolder, options.packagedDataFolder},
      std::move(device));
  engine.SetWallClock(std::time(nullptr));  // the calendar day of the daily rewards
  RegisterGameComponents(engine.Registry());
  InstallDeploymentSettings(engine, options.settingsFile, err);
  // One game per save folder: a second one would overwrite the first one's progress.
  if (!engine.Saves().Open()) {
    err << "kestrova: " << engine.Saves().LockProblem() << "\n";
    return 3;
  }

  std::optional<std::vector<Walkthrough>> scripts;
  if (!options.scriptFiles.empty()) {
    scripts = ReadScripts(options.scriptFiles, options.fps, err);
    if (!scripts) return 2;
  }

  // Without a display a script still plays in an offscreen window.
  desktop::DesktopOptions desktopOptions;
  desktopOptions.window.title = "Kestrova - " + options.sceneName;
  desktopOptions.window.width = options.width;
  desktopOptions.window.height = options.height;
  desktopOptions.window.fullscreen = options.fullscreen;
  desktopOptions.maxFrames = options.frames;
  // The back key presses what it stands for, through the same queue as the mouse.
  desktopOptions.onBack = [&engine] {
    if (const std::optional<glm::vec2> point = BackKeyPoint(engine)) engine.Input().Tap(*point);
  };
  desktopOptions.mainCamera = [&engine] { return StageMainCamera(engine); };
  desktopOptions.warmUp = false;  // below, while the helper thread works
  // The sound device opens once the first picture is shown, so its opening
  // takes nothing from the start-up (the sounds started before keep their
  // clocks), and the HTTP library loads beside the game.
  desktop::SdlAudioBackend* audioBackend = nullptr;
  desktopOptions.onFirstFrame = [&out, &audioBackend, &engine, &stamp] {
    out << "first frame drawn" << std::endl;
    stamp("first frame drawn");
    if (audioBackend != nullptr) audioBackend->StartOpening();
    engine.Http().Preload();
  };
  auto share = std::make_unique<desktop::DesktopShareService>(engine.PackagedDataFolder());
  share->AllowPictureFolder(engine.TemporaryCacheFolder());
  engine.SetShareService(std::move(share));
  InstallConsentService(engine, options.consentForm);
  stamp("records opened");

  // The scene loads on a helper thread while this one opens the window;
  // once it is open, the helper (without scripts) has the scene take its
  // first step and decodes the first frame's pictures and lays out its
  // texts while this thread has the driver build the code of the shaders
  // and states a frame draws with. The engine is touched only by the
  // helper until it is done; the window, the driver and the renderers' GL
  // side only by this thread.
  std::mutex mutex;
  std::condition_variable changed;
  enum class WindowState { Opening, Open, Failed };
  WindowState window = WindowState::Opening;
  std::unique_ptr<desktop::DesktopApp> app;
  bool loaded = false;
  std::thread loader([&] {
    // Not while the driver's libraries load: the two together slow the
    // window more than the scene's start gains.
    glDriver.Wait();
    if (!options.soundsFolder.empty()) {
      desktop::SdlAudioSettings audio{options.soundsFolder};
      audio.openInBackground = true;  // a missing or slow device never holds up the window
      audio.deferOpen = true;
      auto backend = std::make_unique<desktop::SdlAudioBackend>(audio);
      audioBackend = backend.get();
      engine.SetAudioBackend(std::move(backend));
    }
    CreateFirstStartRecords(engine);
    StartAdsWithoutSplash(engine, options.sceneName);
    loaded = engine.LoadScene(options.sceneName);
    stamp("scene loaded (helper thread)");
    if (!loaded || scripts) return;
    // The game plays only in a window that opened.
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return window != WindowState::Opening; });
      if (window != WindowState::Open) return;
    }
    // The scene starts (Start of every component) on its first frame. A
    // stage with a title opens on it and the player chooses; one without
    // opens as the player left it.
    engine.Step(1.0f / 60.0f);
    if (StageManager* stage = StageManager::Instance(engine); stage && !stage->IsStageTitleActive()) {
      StartOrContinue(*stage);
    }
    stamp("scene started (helper thread)");
    app->PrefetchFirstFrame();
    stamp("first frame's pictures and texts ready (helper thread)");
  });
  const auto windowIs = [&](WindowState state) {
    {
      std::lock_guard lock(mutex);
      window = state;
    }
    changed.notify_all();
  };
  desktop::WindowError windowError;
  app = desktop::DesktopApp::Create(engine, desktopOptions, windowError);
  stamp("window and renderers made");
  if (!app && scripts && windowError.failure == desktop::WindowFailure::NoDisplay) {
    desktopOptions.window.offscreen = true;
    desktopOptions.window.vsync = false;
    app = desktop::DesktopApp::Create(engine, desktopOptions, windowError);
  }
  if (!app) {
    windowIs(WindowState::Failed);
    loader.join();
    noComposeTable.Restore();
    err << windowError.message << "\n";
    return windowError.failure == desktop::WindowFailure::NoDisplay ? kNoDisplayExitCode : 1;
  }
  windowIs(WindowState::Open);
  // While the helper works.
  app->WarmUp();
  stamp("warm-up done");
  loader.join();
  noComposeTable.Restore();
  stamp("scene started");
  if (!loaded) {
    for (const auto& e : engine.LastSceneErrors()) err << e << "\n";
    return 1;
  }
  if (scripts) {
    // The scripts decide how the stage starts (new-game or continue, the
    // title's buttons).
    if (audioBackend != nullptr) audioBackend->StartOpening();
    WindowDriver driver(*app);
    app->PlayFrame(scripts->front().frameDelta);  // the scene's first frame starts it
    for (const Walkthrough& script : *scripts) {
      const int result = script.Run(engine, driver, out, err);
      out << "played " << script.FileName() << " in the window on " << app->GetWindow().VideoDriver() << " ("
          << app->Stats().frames << " frames)\n";
      if (result != 0) return result;
    }
    return 0;
  }
  out << "playing " << options.sceneName << " on " << app->GetWindow().VideoDriver() << ", OpenGL "
      << app->GetWindow().GlDescription() << " (F11 full screen, Escape back, F12 screenshot into "
      << app->NextScreenshotPath().parent_path().string() << ")\n";
  const auto started = std::chrono::steady_clock::now();
  const int frames = app->Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const desktop::FrameStats& stats = app->Stats();
  const double perFrame = frames > 0 ? 1000.0 / frames : 0.0;
  out << frames << " frames in " << seconds << " s (" << (seconds > 0.0 ? frames / seconds : 0.0)
      << " per second; per frame " << stats.stepSeconds * perFrame << " ms in the game, "
      << stats.drawSeconds * perFrame << " ms drawing; " << stats.drawnFrames << " frames drawn; "
      << stats.catchUpSteps << " still waits stepped after)\n";
  return 0;
#else
  (void)options;
  (void)out;
  err << "this kestrova was built without the desktop back end; no window can be opened\n";
  return kNoDisplayExitCode;
#endif
}

}  // namespace kestrova::app
