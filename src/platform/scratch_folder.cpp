/*
 * Makes a uniquely named temp folder on construction and deletes it on destruction; an empty _path
 * means there is nothing to delete.
 */
#include "platform/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/log.h"

namespace kestrova::platform {

ScratchFolder::ScratchFolder(std::string_view prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) {
    KLOG_ERROR("scratch", "no temp folder: {}", error.message());
    return;
  }
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp rewrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    KLOG_ERROR("scratch", "cannot make a folder like '{}': {}", pattern, std::generic_category().message(errno));
    return;
  }
  _path = name.data();
}

ScratchFolder::~ScratchFolder() {
  if (_path.empty()) return;
  std::error_code error;
  // With `error` passed, a filesystem failure is not thrown out of the destructor.
  std::filesystem::remove_all(_path, error);
}

}  // namespace kestrova::platform
