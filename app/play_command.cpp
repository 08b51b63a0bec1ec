#include "play_command.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <vector>

#include "home/game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/scene3d.h"
#include "platform/ui_input.h"
#include "run_command.h"
#include "stage/stage_manager.h"
#include "stage/walkthrough.h"

#if KESTROVA_HAS_DESKTOP
#include "desktop/desktop_app.h"
#include "desktop/desktop_share.h"
#include "desktop/sdl_audio_backend.h"
#endif

namespace kestrova::app {

#if KESTROVA_HAS_DESKTOP
namespace {

// Escape: a press and release on the stage's back button, as a finger would
// give it, while the button is shown.
void PressBackButton(platform::Engine& engine) {
  StageManager* stage = engine.FindObjectOfType<StageManager>();
  if (!stage) return;
  platform::GameObject* button = stage->_moveBackButton.Get();
  if (!button || !button->ActiveInHierarchy()) return;
  std::vector<platform::PointerHandler*> handlers;
  if (platform::GameObject* target = platform::FindPointerHandlerObject(button)) {
    for (const auto& component : target->Components()) {
      if (!component->IsActiveAndEnabled()) continue;
      if (auto* handler = dynamic_cast<platform::PointerHandler*>(component.get())) handlers.push_back(handler);
    }
  }
  if (handlers.empty()) {
    stage->ButtonClickForMoveToBackRoom();
    return;
  }
  platform::PointerEvent event{platform::PointerEventType::Down,
                               engine.Input().TapPointFor(*button).value_or(glm::vec2(0.0f)), 0};
  for (platform::PointerHandler* h : handlers) h->OnPointerDown(event);
  event.type = platform::PointerEventType::Up;
  for (platform::PointerHandler* h : handlers) h->OnPointerUp(event);
  for (platform::PointerHandler* h : handlers) h->OnPointerClick(event);
}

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
  std::unique_ptr<platform::DeviceInfo> device = MakeDevice(options.deviceLanguage);
  platform::Engine engine(
      platform::EngineSettings{options.contentFolder, options.saveFolder, options.packagedDataFolder},
      std::move(device));
  RegisterGameComponents(engine.Registry());

  // The window first: without a display nothing else is worth doing.
  desktop::DesktopOptions desktopOptions;
  desktopOptions.window.title = "Kestrova - " + options.sceneName;
  desktopOptions.window.width = options.width;
  desktopOptions.window.height = options.height;
  desktopOptions.window.fullscreen = options.fullscreen;
  desktopOptions.maxFrames = options.frames;
  desktopOptions.onBack = [&engine] { PressBackButton(engine); };
  desktopOptions.mainCamera = [&engine] { return StageMainCamera(engine); };
  desktop::WindowError windowError;
  std::unique_ptr<desktop::DesktopApp> app = desktop::DesktopApp::Create(engine, desktopOptions, windowError);
  if (!app) {
    err << windowError.message << "\n";
    return windowError.failure == desktop::WindowFailure::NoDisplay ? kNoDisplayExitCode : 1;
  }
  engine.SetShareService(std::make_unique<desktop::DesktopShareService>());
  if (!options.soundsFolder.empty()) {
    engine.SetAudioBackend(std::make_unique<desktop::SdlAudioBackend>(desktop::SdlAudioSettings{options.soundsFolder}));
  }

  CreateFirstStartRecords(engine);
  if (!engine.LoadScene(options.sceneName)) {
    for (const auto& e : engine.LastSceneErrors()) err << e << "\n";
    return 1;
  }
  // The scene starts (Start of every component) on its first frame; a stage
  // then begins a new game the way a script's `new-game` does.
  engine.Step(1.0f / 60.0f);
  if (engine.FindObjectOfType<StageManager>()) {
    std::string error;
    std::optional<Walkthrough> start = Walkthrough::Parse("new-game\n", "play", error);
    if (!start || start->Run(engine, out, err) != 0) {
      err << "could not start a new game on \"" << options.sceneName << "\"" << (error.empty() ? "" : ": ") << error
          << "\n";
      return 1;
    }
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
      << stats.drawSeconds * perFrame << " ms drawing)\n";
  return 0;
#else
  (void)options;
  (void)out;
  err << "this kestrova was built without the desktop back end; no window can be opened\n";
  return kNoDisplayExitCode;
#endif
}

}  // namespace kestrova::app
