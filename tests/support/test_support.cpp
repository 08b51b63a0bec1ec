/*
 * Gives each test its own scratch folder and engine settings that point into it, and keeps engine
 * log lines in memory through a sink attached to the log for as long as the capture lives.
 */
#include "support/test_support.h"

#include <unistd.h>

#include <atomic>
#include <random>

#include "platform/engine.h"
#include "platform/log.h"

namespace kestrova::test {

platform::EngineSettings EngineSettingsIn(const TempDir& dir) {
  platform::EngineSettings settings;
  settings.contentFolder = dir.Path() / "content";
  settings.saveFolder = dir.Path() / "saves";
  return settings;
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  _path = std::filesystem::temp_directory_path() /
          ("kestrova-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(_path);
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

// The ring holds the latest 1024 lines; older ones are overwritten, so Contains can no longer find
// them.
LogCapture::LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1024)) {
  _sink->set_pattern("[%l] [%n] %v");
  platform::log::AddSink(_sink);
}

LogCapture::~LogCapture() { platform::log::RemoveSink(_sink); }

std::vector<std::string> LogCapture::Lines() const { return _sink->last_formatted(); }

bool LogCapture::Contains(const std::string& fragment) const {
  for (const auto& line : Lines()) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kestrova::test
