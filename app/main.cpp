// The kestrova executable: one program with a subcommand per way of running.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "demo.h"
#include "pack_command.h"
#include "play_command.h"
#include "run_command.h"
#include "platform/bounded_json.h"
#include "platform/log.h"
#include "platform/save_store.h"

namespace {

// The commands that draw run in the desktop executable next to this one;
// returns only when it cannot be started.
void HandOverToDesktop([[maybe_unused]] char** argv) {
#ifdef KESTROVA_DESKTOP_EXECUTABLE
  std::error_code ec;
  // The link names the real binary, whatever argv[0] or the working directory says, so the desktop
  // program is looked for in the right folder.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  const std::filesystem::path desktop = self.parent_path() / KESTROVA_DESKTOP_EXECUTABLE;
  // On success execv replaces this process and does not come back, so the message below is reached
  // only on failure. argv goes over unchanged, giving the other program the same command line.
  execv(desktop.c_str(), argv);
  std::cerr << "cannot start " << desktop.string() << "\n";
#endif
}

}  // namespace

// Binds each subcommand's options to local variables, parses once, and then runs the one
// subcommand that was given. CLI11 keeps references to these locals and writes to them during the
// parse, so they have to be declared before it and stay in scope. The result of the chosen command
// becomes the exit code.
int main(int argc, char** argv) {
  CLI::App app{"Kestrova, an escape-room game runtime"};
  app.require_subcommand(1);
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Write debug and trace lines to the log");

  // A duration in seconds: a finite number from 0 to an hour. CLI::Range
  // alone lets NaN through, which compares false with both bounds.
  const CLI::Validator seconds(
      [](std::string& text) -> std::string {
        double value = 0.0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // Each test stops something else: ec catches empty text and 1e400, ptr catches a tail as
        // in "3s", and isfinite catches "nan" and "inf", which from_chars reads without an error.
        if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0.0 || value > 3600.0) {
          return "a number of seconds from 0 to 3600 is needed, not \"" + kestrova::platform::Excerpt(text) + "\"";
        }
        // CLI11 takes an empty string as valid and other text as the error to show.
        return {};
      },
      "SECONDS in [0 - 3600]");

  kestrova::app::DemoOptions demo;
  // Kept apart from demo.saveFolder so that an empty string can mean the default, which is looked
  // up only when this subcommand runs.
  std::string saveFolder;
  auto* demoCommand = app.add_subcommand("demo", "Play the bundled demo scene headless and print its frames");
  demoCommand->add_option("--content", demo.contentFolder, "Content folder")->required()->check(CLI::ExistingDirectory);
  demoCommand->add_option("--save", saveFolder, "Save folder (default: the user's data folder)");
  // capture_default_str copies the current value into the help text, so the defaults of
  // DemoOptions must be in place before this call.
  demoCommand->add_option("--scene", demo.sceneName, "Scene to load")->capture_default_str();
  demoCommand->add_option("--seconds", demo.seconds, "How long to play")->capture_default_str()->check(seconds);
  demoCommand->add_option("--fps", demo.fps, "Frames per second")->capture_default_str()->check(CLI::Range(1, 1000));

  kestrova::app::RunOptions run;
  std::string runSave;
  auto* runCommand = app.add_subcommand("run", "Load a scene headless and play a walkthrough script on it");
  runCommand->add_option("--content", run.contentFolder, "Content folder")->required()->check(CLI::ExistingDirectory);
  runCommand->add_option("--save", runSave, "Save folder (default: the user's data folder)");
  runCommand->add_option("--scene", run.sceneName, "Scene to load")->required();
  // Takes one value per --script and gathers repeats in the order given: --script a --script b
  // plays a, then b. Without expected(1), an option bound to a vector would also swallow the plain
  // arguments that follow it.
  runCommand->add_option("--script", run.scriptFiles, "Walkthrough script (given again: played after the one before, in the same game)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check(CLI::ExistingFile);
  runCommand->add_option("--fps", run.fps, "Frames per second")->capture_default_str()->check(CLI::Range(1, 1000));
  runCommand->add_option("--seconds", run.seconds, "Without a script: how long to play")->capture_default_str()->check(seconds);
  runCommand->add_option("--device-language", run.deviceLanguage, "Device language (default: from the locale)");
  runCommand->add_option("--packages", run.packagedDataFolder, "Packaged data folder (default: CONTENT/packages)");
  runCommand->add_flag("--render", run.render, "Draw offscreen, so the script's `screenshot FILE` works");
  runCommand->add_option("--screenshot", run.screenshotFile,
                         "Write a picture of the last frame (PNG) when the run ends");
  runCommand->add_flag("--consent", run.consentForm, "Ask for the ads consent on the splash (its form)");
  runCommand->add_option("--settings", run.settingsFile,
                         "Deployment settings (JSON; default: $XDG_CONFIG_HOME/kestrova/settings.json)");
  runCommand->add_option("--network", run.network, "Whether the network is reachable (default: the device says)")
      ->check(CLI::IsMember({"on", "off"}));

  // Only the text is stored here; RunScene parses it and returns 2 when it is no date and time.
  runCommand->add_option("--wall-clock", run.wallClock,
                         "Start the wall clock at this local time, YYYY-MM-DD HH:MM:SS (default: now)");
  // Test aids of the resume checks, left out of the help (docs/stage-format.md).
  runCommand->add_option("--kill-after-commit", run.killAfterCommit, "Kill the process right after the K-th save commit")
      ->check(CLI::PositiveNumber)
      ->group("");
  // RunScene takes this or --resume-from, not both, and needs exactly one --script with either;
  // otherwise it returns 2.
  runCommand->add_option("--record-resume", run.recordResume, "Record the run for resumes into this folder")->group("");
  runCommand->add_option("--resume-from", run.resumeFrom, "Resume the script on the save folder from this record")
      ->check(CLI::ExistingDirectory)
      ->group("");

  kestrova::app::PlayOptions play;
  std::string playSave;
  auto* playCommand = app.add_subcommand("play", "Open the game window at the splash, or on a stage scene as the player left it (or play a walkthrough in it)");
  playCommand->add_option("--content", play.contentFolder, "Content folder")
      ->required()
      ->check(CLI::ExistingDirectory);
  playCommand->add_option("--save", playSave, "Save folder (default: the user's data folder)");
  playCommand->add_option("--scene", play.sceneName, "Scene to play: a stage opens on its title (default: the splash, then the home screen)")
      ->capture_default_str();
  playCommand->add_flag("--consent", play.consentForm, "Ask for the ads consent on the splash (its form)");
  playCommand->add_option("--settings", play.settingsFile,
                          "Deployment settings (JSON; default: $XDG_CONFIG_HOME/kestrova/settings.json)");
  playCommand->add_option("--network", play.network, "Whether the network is reachable (default: the device says)")
      ->check(CLI::IsMember({"on", "off"}));
  playCommand->add_option("--width", play.width, "Window width in screen points")
      ->capture_default_str()
      ->check(CLI::Range(120, 8192));
  playCommand->add_option("--height", play.height, "Window height in screen points")
      ->capture_default_str()
      ->check(CLI::Range(200, 8192));
  playCommand->add_flag("--fullscreen", play.fullscreen, "Start in full screen (F11 switches)");
  playCommand->add_option("--packages", play.packagedDataFolder, "Packaged data folder (default: CONTENT/packages)");
  playCommand->add_option("--sounds", play.soundsFolder, "Folder of sound clips (default: silent)")
      ->check(CLI::ExistingDirectory);
  // Setting this also changes the network's default: MakeDevice then builds a fixed device, which
  // gets the network as off unless --network says on.
  playCommand->add_option("--device-language", play.deviceLanguage, "Device language (default: from the locale)");
  // 0 is let through because it stands for no limit, the same as leaving the option out.
  playCommand->add_option("--frames", play.frames, "Close after this many frames (default: when the window closes)")
      ->check(CLI::NonNegativeNumber);
  playCommand->add_option("--script", play.scriptFiles,
                          "Play a walkthrough in the window, its taps as mouse events (offscreen without a display; given again: played after the one before)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check(CLI::ExistingFile);
  playCommand->add_option("--fps", play.fps, "Frames per second of the script")->capture_default_str()->check(CLI::Range(1, 1000));

  std::filesystem::path checkContent;
  std::vector<std::string> checkScenes;
  auto* checkCommand = app.add_subcommand("check", "Check scene files: every error with its file and JSON path");
  checkCommand->add_option("--content", checkContent, "Content folder")->required()->check(CLI::ExistingDirectory);
  // When this stays empty, CheckScenes collects the names itself from the .scene.json files in the
  // content folder's scenes folder.
  checkCommand->add_option("--scene", checkScenes, "Scenes to check (default: every scene of the folder)");
  std::filesystem::path checkPackages;
  checkCommand->add_option("--packages", checkPackages, "Packaged data folder of the stage packages (default: content/packages)");

  std::filesystem::path packFrom, packOut;
  std::string packStage;
  auto* packCommand = app.add_subcommand("pack", "Build a stage content package from a folder");
  packCommand->add_option("--from", packFrom, "Folder of pictures (.png) and texts (.txt, .tsv, .json)")
      ->required()
      ->check(CLI::ExistingDirectory);
  // Not checked here: PackStage tests the id before it touches a file and returns 2 for a bad one.
  packCommand->add_option("--stage", packStage, "Stage id")->required();
  // Need not exist yet, unlike --from, because PackStage creates it.
  packCommand->add_option("--out", packOut, "Output folder (the packaged data folder's Android/)")->required();

  // On --help or a bad argument the macro prints and returns from main, so the code below sees
  // only a command line that passed its checks.
  CLI11_PARSE(app, argc, argv);
  // Play, and a run that takes pictures, move to the desktop program: run --screenshot a.png does,
  // a plain run does not. This comes before a save folder is opened, as nothing this process holds
  // in memory survives the switch. If the call returns, the command goes on here, and PlayScene or
  // RunScene reports a build without the desktop back end.
  if (playCommand->parsed() || (runCommand->parsed() && (run.render || !run.screenshotFile.empty()))) {
    HandOverToDesktop(argv);
  }
  if (verbose) kestrova::platform::log::SetLevel(spdlog::level::trace);

  if (demoCommand->parsed()) {
    // An empty path means the default folder, so --save "" acts like no --save.
    demo.saveFolder = saveFolder.empty() ? kestrova::platform::DefaultSaveFolder() : std::filesystem::path(saveFolder);
    return kestrova::app::RunDemo(demo, std::cout);
  }
  if (packCommand->parsed()) return kestrova::app::PackStage(packFrom, packStage, packOut, std::cout, std::cerr);
  if (checkCommand->parsed()) return kestrova::app::CheckScenes(checkContent, checkScenes, std::cout, std::cerr, checkPackages);
  if (playCommand->parsed()) {
    play.saveFolder = playSave.empty() ? kestrova::platform::DefaultSaveFolder() : std::filesystem::path(playSave);
    return kestrova::app::PlayScene(play, std::cout, std::cerr);
  }
  if (runCommand->parsed()) {
    run.saveFolder = runSave.empty() ? kestrova::platform::DefaultSaveFolder() : std::filesystem::path(runSave);
    return kestrova::app::RunScene(run, std::cout, std::cerr);
  }
  // With one subcommand required, a branch above has returned by now; a subcommand added without a
  // branch would end here as a failure.
  return EXIT_FAILURE;
}
