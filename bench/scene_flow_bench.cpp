// Cold start and scene change of the game window, as a player meets them.
//
// cold:   from the moment the process is started to the first frame of the
//         home screen that takes a tap (the splash, the loading scene and
//         the home screen's opening in between, every frame drawn), and to
//         the home screen standing still (its reveal done).
// change: a stage open in play, the menu's Home button tapped (pointer
//         events into the engine's queue); from the tap to the first home
//         frame that takes a tap.
//
// Each run is a new process of this program (`--once MODE`) on a new save
// folder, so the cold start pays for loading the executable and its
// libraries, making the window, compiling the shaders and reading the
// scenes. The frames are played in real time, offscreen (Mesa's software
// OpenGL on a machine without a GPU). The table gives the median and the
// spread of the runs, and the median less the waits the screens prescribe
// (the loading scene holds its full bar 1.5 s; the home screen takes taps
// 0.5 s after it opens; a stage covers the screen for 0.5 s before it
// leaves), which is the time the game itself costs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "desktop/desktop_app.h"
#include "game_components.h"
#include "home/home_scene_manager.h"
#include "platform/consent.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui_input.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"
#include "stage/walkthrough.h"

extern char** environ;

namespace kestrova {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLoadingHoldSeconds = 1.5;
constexpr double kHomeOpeningSeconds = 0.5;
constexpr double kStageCoverSeconds = 0.5;

struct Options {
  std::filesystem::path contentFolder = KESTROVA_BENCH_CONTENT;
  std::filesystem::path packagedDataFolder = KESTROVA_BENCH_PACKAGES;
  int runs = 7;
  std::string once;  // a single measurement in this process: "cold" or "change"
};

std::int64_t Nanoseconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// A save folder of this run's own.
std::filesystem::path NewSaveFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-flow-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The engine and window of one run, set up as `kestrova play` sets them up.
struct Game {
  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<desktop::DesktopApp> app;
};

std::optional<Game> OpenGame(const Options& options, const std::filesystem::path& saves) {
  Game game;
  game.engine = std::make_unique<platform::Engine>(
      platform::EngineSettings{options.contentFolder, saves, options.packagedDataFolder},
      std::make_unique<platform::FixedDeviceInfo>("English"));
  platform::Engine& engine = *game.engine;
  RegisterGameComponents(engine.Registry());
  engine.SetConsentService(std::make_unique<platform::DesktopConsentService>(engine.Saves(), engine.Device(), false));
  desktop::DesktopOptions desktopOptions;
  desktopOptions.window.offscreen = true;
  desktopOptions.window.vsync = false;
  desktopOptions.mainCamera = [&engine]() -> const platform::Camera* {
    StageManager* stage = engine.FindObjectOfType<StageManager>();
    const platform::Camera* camera = stage ? stage->MainCamera.Get() : nullptr;
    return camera && camera->IsActiveAndEnabled() ? camera : nullptr;
  };
  desktop::WindowError error;
  game.app = desktop::DesktopApp::Create(engine, desktopOptions, error);
  if (!game.app) {
    std::cerr << "no window: " << error.message << "\n";
    return std::nullopt;
  }
  EnsureSystemRecord(engine.Saves());
  EnsureConfigRecord(engine.Saves(), engine.Device());
  return game;
}

// Plays real-time frames until `reached` holds after a frame; the moment
// of that frame, or nullopt after `limit` seconds.
template <class Condition>
std::optional<Clock::time_point> PlayUntil(Game& game, double limit, Condition reached) {
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  while (std::chrono::duration<double>(Clock::now() - start).count() < limit) {
    const Clock::time_point now = Clock::now();
    game.app->PlayFrame(std::min(0.1f, std::chrono::duration<float>(now - last).count()));
    last = now;
    if (reached()) return Clock::now();
  }
  return std::nullopt;
}

std::optional<Clock::time_point> PlayUntilHomeTakesTaps(Game& game, double limit) {
  return PlayUntil(game, limit, [&game] {
    const HomeSceneManager* home = game.engine->FindObjectOfType<HomeSceneManager>();
    return home && home->IsAvailableTouch();
  });
}

std::optional<Clock::time_point> PlayUntilHomeSettled(Game& game, double limit) {
  return PlayUntil(game, limit, [&game] { return IsHomeSettled(*game.engine); });
}

// `cold`: prints the moments (steady clock, ns) the home took taps and stood still.
int MeasureColdStart(const Options& options, const std::filesystem::path& saves) {
  std::optional<Game> game = OpenGame(options, saves);
  if (!game) return 2;
  if (!game->engine->LoadScene("SplashScene")) {
    for (const auto& e : game->engine->LastSceneErrors()) std::cerr << e << "\n";
    return 1;
  }
  const std::optional<Clock::time_point> taps = PlayUntilHomeTakesTaps(*game, 30.0);
  if (!taps) {
    std::cerr << "the home screen did not take taps within 30 s\n";
    return 1;
  }
  const std::optional<Clock::time_point> still = PlayUntilHomeSettled(*game, 30.0);
  if (!still) {
    std::cerr << "the home screen did not settle within 30 s\n";
    return 1;
  }
  std::cout << "cold " << Nanoseconds(*taps) << " " << Nanoseconds(*still) << "\n";
  return 0;
}

// `change`: a stage brought into play by its walkthrough verbs, then the
// menu's Home tapped; prints the milliseconds until home takes taps.
int MeasureSceneChange(const Options& options, const std::filesystem::path& saves) {
  std::optional<Game> game = OpenGame(options, saves);
  if (!game) return 2;
  platform::Engine& engine = *game->engine;
  if (!engine.LoadScene("K01_Atelier")) {
    for (const auto& e : engine.LastSceneErrors()) std::cerr << e << "\n";
    return 1;
  }
  std::string error;
  const std::optional<Walkthrough> setup = Walkthrough::Parse(
      "new-game\nsettle\nread-story\nsettle\ntap StaticCanvas/MenuButton\nsettle\nexpect menu open\n", "setup",
      error);
  if (!setup) {
    std::cerr << error << "\n";
    return 1;
  }
  engine.Step(setup->frameDelta);
  std::ostringstream quiet;
  if (setup->Run(engine, quiet, std::cerr) != 0) return 1;
  platform::GameObject* home = engine.Find("MenuCanvas/Panel/Body/Scroller/HomeButton");
  if (!home) {
    std::cerr << "the menu has no Home button\n";
    return 1;
  }
  game->app->PlayFrame(1.0f / 60.0f);  // the open menu drawn once, as the player sees it
  const Clock::time_point tapped = Clock::now();
  if (!engine.Input().TapObject(*home)) {
    std::cerr << "the menu's Home button cannot be tapped\n";
    return 1;
  }
  const std::optional<Clock::time_point> taps = PlayUntilHomeTakesTaps(*game, 30.0);
  if (!taps) {
    std::cerr << "the home screen did not take taps within 30 s of the tap\n";
    return 1;
  }
  std::cout << "change " << std::chrono::duration<double, std::milli>(*taps - tapped).count() << "\n";
  return 0;
}

int RunOnce(const Options& options) {
  const std::filesystem::path saves = NewSaveFolder();
  if (saves.empty()) {
    std::cerr << "no save folder could be made\n";
    return 2;
  }
  const int result = options.once == "cold" ? MeasureColdStart(options, saves) : MeasureSceneChange(options, saves);
  std::error_code ec;
  std::filesystem::remove_all(saves, ec);
  return result;
}

// Starts this program with `--once MODE`; its output line, and the moment
// just before it was started.
std::optional<std::string> RunChild(const Options& options, const std::string& mode, Clock::time_point& started) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string content = options.contentFolder.string();
  const std::string packages = options.packagedDataFolder.string();
  std::vector<const char*> args{self.c_str(), "--once", mode.c_str(), "--content", content.c_str(),
                                "--packages", packages.c_str(), nullptr};
  pid_t pid = 0;
  started = Clock::now();
  const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, const_cast<char* const*>(args.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return std::nullopt;
  }
  std::string output;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

struct Spread {
  double median = 0.0;
  double low = 0.0;
  double high = 0.0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
  return {median, values.front(), values.back()};
}

int RunAll(const Options& options) {
  std::vector<double> coldTaps, coldStill, change;
  for (int i = 0; i < options.runs; ++i) {
    // Interleaved, so a slow moment of the machine falls on both.
    Clock::time_point started;
    const std::optional<std::string> cold = RunChild(options, "cold", started);
    if (!cold) {
      std::cerr << "a cold start run failed\n";
      return 1;
    }
    std::istringstream coldLine(*cold);
    std::string word;
    std::int64_t taps = 0, still = 0;
    coldLine >> word >> taps >> still;
    coldTaps.push_back(static_cast<double>(taps - Nanoseconds(started)) / 1e6);
    coldStill.push_back(static_cast<double>(still - Nanoseconds(started)) / 1e6);

    const std::optional<std::string> changed = RunChild(options, "change", started);
    if (!changed) {
      std::cerr << "a scene change run failed\n";
      return 1;
    }
    std::istringstream changeLine(*changed);
    double ms = 0.0;
    changeLine >> word >> ms;
    change.push_back(ms);
  }
  const double coldWaits = (kLoadingHoldSeconds + kHomeOpeningSeconds) * 1000.0;
  const double changeWaits = (kStageCoverSeconds + kLoadingHoldSeconds + kHomeOpeningSeconds) * 1000.0;
  std::cout << fmt::format("{} runs of each, interleaved, offscreen at 480x800 (real time, every frame drawn)\n",
                           options.runs);
  std::cout << fmt::format("{:<48}{:>8}{:>8}{:>8}{:>8}{:>14}\n", "ms", "median", "min", "max", "waits",
                           "median-waits");
  const auto row = [](const std::string& name, const Spread& s, double waits) {
    std::cout << fmt::format("{:<48}{:>8.0f}{:>8.0f}{:>8.0f}{:>8.0f}{:>14.0f}\n", name, s.median, s.low, s.high,
                             waits, s.median - waits);
  };
  row("cold start: process start to home taking taps", SpreadOf(coldTaps), coldWaits);
  row("cold start: process start to home still", SpreadOf(coldStill), coldWaits + 500.0);
  row("scene change: stage menu Home to home taps", SpreadOf(change), changeWaits);
  return 0;
}

}  // namespace
}  // namespace kestrova

int main(int argc, char** argv) {
  CLI::App cli{"Cold start and scene change of the game window, offscreen"};
  kestrova::Options options;
  cli.add_option("--content", options.contentFolder, "Content folder")->capture_default_str();
  cli.add_option("--packages", options.packagedDataFolder, "Packaged data folder")->capture_default_str();
  cli.add_option("--runs", options.runs, "Runs of each measurement")->capture_default_str()->check(CLI::Range(1, 1000));
  cli.add_option("--once", options.once, "One measurement in this process (used by the bench itself)")
      ->check(CLI::IsMember({"cold", "change"}));
  CLI11_PARSE(cli, argc, argv);
  kestrova::platform::log::SetLevel(spdlog::level::err);
  if (!options.once.empty()) return kestrova::RunOnce(options);
  return kestrova::RunAll(options);
}
