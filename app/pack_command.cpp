#include "pack_command.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "home/asset_bundle_manager.h"
#include "platform/asset_package.h"

namespace kestrova::app {

int PackStage(const std::filesystem::path& sourceFolder, const std::string& stageId,
              const std::filesystem::path& outputFolder, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  std::vector<platform::PackageFileEntry> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(sourceFolder, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file()) continue;
    const std::string name = fs::relative(it->path(), sourceFolder).generic_string();
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    entries.push_back({name, bytes.str()});
  }
  if (ec) {
    err << sourceFolder.string() << ": " << ec.message() << "\n";
    return 1;
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  fs::create_directories(outputFolder, ec);
  const fs::path file = outputFolder / StagePackageName("ab_", stageId);
  if (!platform::WriteAssetPackage(file, entries)) {
    err << file.string() << ": could not write the package\n";
    return 1;
  }
  out << file.string() << ": " << entries.size() << " files\n";
  return 0;
}

}  // namespace kestrova::app
