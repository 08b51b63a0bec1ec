// A folder of one run's own under the system temp folder, made with mkdtemp
// (a fresh unique name, readable by this user only), so runs side by side
// never share or race on a fixed name. Removed with its contents when the
// object goes.
#pragma once

#include <filesystem>
#include <string_view>

namespace kestrova::platform {

class ScratchFolder {
 public:
  // `prefix` starts the folder's name; an empty path (logged) when the
  // folder cannot be made.
  explicit ScratchFolder(std::string_view prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  bool Ok() const { return !_path.empty(); }

 private:
  std::filesystem::path _path;
};

}  // namespace kestrova::platform
