// The kestrova executable: one program with a subcommand per way of running.
#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

#include "demo.h"
#include "platform/log.h"
#include "platform/save_store.h"

int main(int argc, char** argv) {
  CLI::App app{"Kestrova, an escape-room game runtime"};
  app.require_subcommand(1);
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Write debug and trace lines to the log");

  kestrova::app::DemoOptions demo;
  std::string saveFolder;
  auto* demoCommand = app.add_subcommand("demo", "Play the bundled demo scene headless and print its frames");
  demoCommand->add_option("--content", demo.contentFolder, "Content folder")->required()->check(CLI::ExistingDirectory);
  demoCommand->add_option("--save", saveFolder, "Save folder (default: the user's data folder)");
  demoCommand->add_option("--scene", demo.sceneName, "Scene to load")->capture_default_str();
  demoCommand->add_option("--seconds", demo.seconds, "How long to play")->capture_default_str()->check(CLI::Range(0.0f, 3600.0f));
  demoCommand->add_option("--fps", demo.fps, "Frames per second")->capture_default_str()->check(CLI::Range(1, 1000));

  CLI11_PARSE(app, argc, argv);
  if (verbose) kestrova::platform::log::SetLevel(spdlog::level::trace);

  if (demoCommand->parsed()) {
    demo.saveFolder = saveFolder.empty() ? kestrova::platform::DefaultSaveFolder() : std::filesystem::path(saveFolder);
    return kestrova::app::RunDemo(demo, std::cout);
  }
  return EXIT_FAILURE;
}
