/*
 * Turns a folder tree into one package file for a stage. PackStage checks the id with
 * IsPlainStageId, reads the files into memory, sorts them and writes them in one call, so the
 * output is touched only after the source has been read. A bad id gives 2, a failed folder walk or
 * write gives 1.
 */
#include "pack_command.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "home/asset_bundle_manager.h"
#include "platform/asset_package.h"
#include "platform/bounded_json.h"

namespace kestrova::app {

bool IsPlainStageId(std::string_view stageId) {
  // The empty test is needed because all_of is true for no characters.
  if (stageId.empty() || stageId.size() > kMaxStageIdLength) return false;
  return std::all_of(stageId.begin(), stageId.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

int PackStage(const std::filesystem::path& sourceFolder, const std::string& stageId,
              const std::filesystem::path& outputFolder, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  // The id becomes a file name in the output folder: nothing that could name
  // another folder or file gets that far.
  if (!IsPlainStageId(stageId)) {
    err << "--stage: a stage id is 1 to " << kMaxStageIdLength
        << " letters, digits, '_' or '-', not \"" << platform::Excerpt(stageId) << "\"\n";
    return 2;
  }
  std::vector<platform::PackageFileEntry> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(sourceFolder, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file()) continue;
    // Names are relative with forward slashes: texts/a.txt under the source folder is stored as
    // texts/a.txt.
    const std::string name = fs::relative(it->path(), sourceFolder).generic_string();
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    entries.push_back({name, bytes.str()});
  }
  // Also covers a source folder that cannot be opened: the iterator then starts at its end and the
  // loop body does not run.
  if (ec) {
    err << sourceFolder.string() << ": " << ec.message() << "\n";
    return 1;
  }
  // Directory order is unspecified; sorting gives the same set of files the same entry order.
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
