// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

namespace kestrova::platform {
struct EngineSettings;
}

namespace kestrova::test {

// A fresh folder under the system temp folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

// Engine settings with the content in dir/content and the saves in
// dir/saves (the packaged data folder left to its default).
platform::EngineSettings EngineSettingsIn(const TempDir& dir);

// Records what the engine log writes while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> Lines() const;
  bool Contains(const std::string& fragment) const;

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

}  // namespace kestrova::test
