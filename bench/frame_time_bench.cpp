// Frame times of the game window: a stage drawn at 480 x 800 in the offscreen
// window (no display needed; on a machine without a GPU this is Mesa's
// software OpenGL), played for a fixed number of frames of simulated time.
// A walkthrough is played first, each of its frames drawn; after it the
// player keeps moving between rooms with the move buttons until the frames
// are all played. Each frame's wall time (step, draw, present and glFinish)
// is measured; the table gives the mean, median, 99th percentile and worst.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "desktop/desktop_app.h"
#include "game_components.h"
#include "home/asset_bundle_manager.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scratch_folder.h"
#include "platform/tween.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"
#include "stage/stage_start.h"
#include "stage/walkthrough.h"
#include "toolkit/mot_fader.h"

namespace kestrova {
namespace {

using Clock = std::chrono::steady_clock;

struct BenchOptions {
  std::filesystem::path contentFolder = KESTROVA_BENCH_CONTENT;
  std::filesystem::path packagedDataFolder = KESTROVA_BENCH_PACKAGES;
  std::string sceneName = "S02_Puzzles";
  std::filesystem::path scriptFile =
      std::filesystem::path(KESTROVA_BENCH_CONTENT) / "walkthroughs" / "S02_Puzzles.resume1.walk";
  std::string deviceLanguage = "Japanese";
  int frames = 3600;
  int fps = 60;
  int worst = 0;  // list this many of the slowest frames
};

// Times of one frame, in milliseconds.
struct FrameTime {
  double step = 0.0;
  double draw = 0.0;   // drawing, presenting, swapping and waiting for the GL to finish
  std::string action;  // what the frame played, when more than a step
  double Total() const { return step + draw; }
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Plays a stage through the walkthrough runner, every frame it asks for
// drawn and timed; taps are pointer events on the engine's queue, as the
// window's own are.
class FrameBench : public WalkthroughDriver {
 public:
  FrameBench(platform::Engine& engine, desktop::DesktopApp& app, const BenchOptions& options)
      : _engine(engine), _app(app), _options(options), _delta(1.0f / static_cast<float>(options.fps)) {
    _times.reserve(static_cast<std::size_t>(options.frames));
  }

  bool Full() const { return static_cast<int>(_times.size()) >= _options.frames; }
  const std::vector<FrameTime>& Times() const { return _times; }
  int FailedActions() const { return _failedActions; }
  int Moves() const { return _moves; }
  const std::set<std::string>& RoomsVisited() const { return _rooms; }

  // ---- the driver ----
  void Pointer(const platform::PointerEvent& event) override {
    _engine.Input().Push(event);
    _nextAction = fmt::format("pointer {} at ({:.0f}, {:.0f})",
                              event.type == platform::PointerEventType::Down ? "down"
                              : event.type == platform::PointerEventType::Up ? "up"
                                                                             : "move",
                              event.position.x, event.position.y);
  }
  void BackKey() override {
    const std::optional<glm::vec2> point = BackKeyPoint(_engine);
    if (!point) return;
    Pointer({platform::PointerEventType::Down, *point, 0});
    Pointer({platform::PointerEventType::Up, *point, 0});
  }
  // One drawn frame, timed; nothing once the frames are all played.
  void Frame(float seconds) override {
    if (Full()) return;
    const Clock::time_point start = Clock::now();
    _engine.Step(seconds);
    const Clock::time_point stepped = Clock::now();
    _app.HandleEvents();
    _app.Render();
    glFinish();
    _times.push_back({Milliseconds(stepped - start), Milliseconds(Clock::now() - stepped), std::exchange(_nextAction, {})});
  }
  std::string Screenshot(const std::string&) override { return {}; }  // nothing to measure

  // Plays the script, each drawn frame timed. False, with the problem on
  // `err`, when an action fails before the frames are all played.
  bool PlayScript(const std::string& text, const std::string& fileName, std::ostream& err) {
    std::string error;
    std::optional<Walkthrough> script = Walkthrough::Parse(text, fileName, error);
    if (!script) {
      err << error << "\n";
      return false;
    }
    script->frameDelta = _delta;
    std::ostringstream out;
    std::ostringstream problems;
    if (script->Run(_engine, *this, out, problems) == 0 || Full()) return true;
    err << problems.str();
    return false;
  }

  // Moves between rooms until the frames are all played: each time the next
  // shown move button (in turn, so the moves vary), then frames until the
  // move is over and a short look round the room.
  void Wander(const std::string& moveButtonsPath) {
    std::size_t turn = 0;
    while (!Full()) {
      std::vector<std::string> shown;
      if (const platform::GameObject* buttons = _engine.Find(moveButtonsPath)) {
        for (const auto& child : buttons->Children()) {
          if (child->ActiveInHierarchy()) shown.push_back(child->Path());
        }
      }
      if (!shown.empty()) {
        std::ostringstream ignored;
        if (PlayScript("tap " + shown[turn++ % shown.size()] + "\n", "(wander)", ignored)) {
          ++_moves;
        } else {
          ++_failedActions;
        }
        PlayScript("settle 5\n", "(wander)", ignored);
        const StageManager* stage = StageManager::Instance(_engine);
        if (const std::optional<std::string> room = stage ? stage->GetCurrentRoomId() : std::nullopt)
          _rooms.insert(*room);
      }
      for (int i = 0; i < std::max(1, _options.fps / 2); ++i) Frame(_delta);
    }
  }

 private:
  platform::Engine& _engine;
  desktop::DesktopApp& _app;
  const BenchOptions& _options;
  float _delta;
  std::vector<FrameTime> _times;
  std::string _nextAction;  // what the next frame plays, when more than a step
  int _failedActions = 0;
  int _moves = 0;
  std::set<std::string> _rooms;  // by the moves
};

struct Summary {
  double mean = 0.0;
  double median = 0.0;
  double p99 = 0.0;
  double max = 0.0;
};

Summary Summarise(std::vector<double> values) {
  Summary s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) {
    const std::size_t rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
  };
  double sum = 0.0;
  for (double v : values) sum += v;
  s.mean = sum / static_cast<double>(values.size());
  s.median = at(0.5);
  s.p99 = at(0.99);
  s.max = values.back();
  return s;
}

int Run(const BenchOptions& options, const std::string& script, const std::filesystem::path& saveFolder) {
  platform::Engine engine(platform::EngineSettings{options.contentFolder, saveFolder, options.packagedDataFolder},
                          std::make_unique<platform::FixedDeviceInfo>(options.deviceLanguage));
  RegisterGameComponents(engine.Registry());
  // What the splash and home scenes do before a stage opens: a first start's
  // system and settings records, and the package registry item icons are
  // looked up in.
  EnsureSystemRecord(engine.Saves());
  EnsureConfigRecord(engine.Saves(), engine.Device());
  InitializeAssetBundleManager(engine);
  if (!engine.LoadScene(options.sceneName)) {
    for (const auto& e : engine.LastSceneErrors()) std::cerr << e << "\n";
    return 1;
  }

  desktop::DesktopOptions desktopOptions;
  desktopOptions.window.offscreen = true;
  desktopOptions.window.vsync = false;
  desktopOptions.mainCamera = [&engine]() -> const platform::Camera* {
    StageManager* stage = StageManager::Instance(engine);
    const platform::Camera* camera = stage ? stage->MainCamera.Get() : nullptr;
    return camera && camera->IsActiveAndEnabled() ? camera : nullptr;
  };
  desktop::WindowError windowError;
  std::unique_ptr<desktop::DesktopApp> app = desktop::DesktopApp::Create(engine, desktopOptions, windowError);
  if (!app) {
    std::cerr << "no window: " << windowError.message << "\n";
    return 2;
  }

  FrameBench bench(engine, *app, options);
  bench.Frame(1.0f / static_cast<float>(options.fps));  // the scene's first frame starts it
  if (!bench.PlayScript(script, options.scriptFile.string(), std::cerr)) return 1;
  const std::size_t scriptFrames = bench.Times().size();
  bench.Wander("StaticCanvas/MoveButtons");

  std::vector<double> step, draw, total;
  for (const FrameTime& t : bench.Times()) {
    step.push_back(t.step);
    draw.push_back(t.draw);
    total.push_back(t.Total());
  }
  if (engine.Time().frameCount != static_cast<std::int64_t>(total.size())) {
    std::cerr << "the engine played " << engine.Time().frameCount << " frames, " << total.size() << " were timed\n";
    return 1;
  }
  const desktop::Window& window = app->GetWindow();
  std::cout << fmt::format("{} at {}x{}, {} frames at {} fps ({} s of play): {} from {}, then moving between rooms\n",
                           options.sceneName, desktop::kLogicalWidth, desktop::kLogicalHeight, total.size(),
                           options.fps, static_cast<double>(total.size()) / options.fps, scriptFrames,
                           options.scriptFile.filename().string());
  std::cout << fmt::format("{} video driver, {}\n", window.VideoDriver(), window.GlDescription());
  std::cout << fmt::format("{} moves between rooms ({})", bench.Moves(), fmt::join(bench.RoomsVisited(), " "));
  if (bench.FailedActions() > 0) std::cout << ", " << bench.FailedActions() << " could not be made";
  std::cout << "\n";
  std::cout << fmt::format("{:<8}{:>10}{:>10}{:>10}{:>10}\n", "ms", "mean", "median", "p99", "max");
  const auto row = [](const char* name, const Summary& s) {
    std::cout << fmt::format("{:<8}{:>10.2f}{:>10.2f}{:>10.2f}{:>10.2f}\n", name, s.mean, s.median, s.p99, s.max);
  };
  row("step", Summarise(step));
  row("draw", Summarise(draw));
  row("frame", Summarise(total));
  if (options.worst > 0) {
    std::vector<std::size_t> order(total.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::size_t shown = std::min(order.size(), static_cast<std::size_t>(options.worst));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                      [&](std::size_t a, std::size_t b) { return total[a] > total[b]; });
    std::cout << "slowest frames (number, step ms, draw ms, action):\n";
    for (std::size_t i = 0; i < shown; ++i) {
      const FrameTime& t = bench.Times()[order[i]];
      std::cout << fmt::format("{:>6}{:>10.2f}{:>10.2f}  {}\n", order[i] + 1, t.step, t.draw,
                               t.action.empty() ? "step" : t.action);
    }
  }
  const Summary frame = Summarise(total);
  std::cout << (frame.p99 < 1000.0 / options.fps ? "p99 within" : "p99 over")
            << fmt::format(" {:.1f} ms\n", 1000.0 / options.fps);
  return 0;
}

int RunScriptFile(const BenchOptions& options) {
  std::ifstream in(options.scriptFile);
  if (!in) {
    std::cerr << options.scriptFile.string() << ": cannot read the script\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();

  // A new game every run, in a save folder of its own.
  const platform::ScratchFolder scratch("kestrova-frame-bench");
  if (!scratch.Ok()) return 2;
  return Run(options, text.str(), scratch.Path() / "saves");
}

}  // namespace
}  // namespace kestrova

int main(int argc, char** argv) {
  CLI::App cli{"Frame times of the game window at 480x800, offscreen"};
  kestrova::BenchOptions options;
  cli.add_option("--content", options.contentFolder, "Content folder")
      ->capture_default_str()
      ->check(CLI::ExistingDirectory);
  cli.add_option("--packages", options.packagedDataFolder, "Packaged data folder")->capture_default_str();
  cli.add_option("--scene", options.sceneName, "Stage scene")->capture_default_str();
  cli.add_option("--script", options.scriptFile, "Walkthrough played first")
      ->capture_default_str()
      ->check(CLI::ExistingFile);
  cli.add_option("--device-language", options.deviceLanguage, "Device language of the new save")->capture_default_str();
  cli.add_option("--frames", options.frames, "Frames to play")->capture_default_str()->check(CLI::Range(1, 1000000));
  cli.add_option("--fps", options.fps, "Frames per second of simulated time")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000));
  cli.add_option("--worst", options.worst, "List this many of the slowest frames")->check(CLI::NonNegativeNumber);
  bool verbose = false;
  cli.add_flag("-v,--verbose", verbose, "Keep the engine's log (default: warnings and errors only)");
  CLI11_PARSE(cli, argc, argv);
  kestrova::platform::log::SetLevel(verbose ? spdlog::level::info : spdlog::level::warn);
  return kestrova::RunScriptFile(options);
}
