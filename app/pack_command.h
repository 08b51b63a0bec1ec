// `kestrova pack`: builds a stage content package from a folder of pictures
// and texts.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace kestrova::app {

// Packs every file under `sourceFolder` into `outputFolder`/"ab_" + the
// lower-case stage id. Returns the exit code.
int PackStage(const std::filesystem::path& sourceFolder, const std::string& stageId,
              const std::filesystem::path& outputFolder, std::ostream& out, std::ostream& err);

}  // namespace kestrova::app
