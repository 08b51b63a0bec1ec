// `kestrova pack`: builds a stage content package from a folder of pictures
// and texts.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova::app {

constexpr std::size_t kMaxStageIdLength = 64;

// Whether `stageId` is a plain stage id (letters, digits, '_', '-'), so the
// package's file name stays inside the output folder.
bool IsPlainStageId(std::string_view stageId);

// Packs every file under `sourceFolder` into `outputFolder`/"ab_" + the
// lower-case stage id. Returns the exit code.
int PackStage(const std::filesystem::path& sourceFolder, const std::string& stageId,
              const std::filesystem::path& outputFolder, std::ostream& out, std::ostream& err);

}  // namespace kestrova::app
