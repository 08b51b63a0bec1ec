#include "platform/save_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "platform/bounded_json.h"
#include "platform/log.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFormatName = "kestrova-save";
// Written next to the target and renamed over it; a crash may leave one
// behind, which loads never look at and the next save of that name overwrites.
// Names with this ending are refused, so a temporary never hits a real file.
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kDamagedSuffix = ".damaged";

// Describes the last failed POSIX call; call it before anything else touches errno.
SaveFileIo::Status Failure(std::string_view what, const fs::path& path) {
  return {std::string(what) + " '" + path.string() + "': " + std::generic_category().message(errno)};
}

SaveFileIo::Status FailAndClose(int fd, std::string_view what, const fs::path& path) {
  SaveFileIo::Status status = Failure(what, path);
  ::close(fd);
  return status;
}

// A save file as found on disk.
struct Document {
  enum class State { Missing, Valid, Damaged, Newer, Unreadable };
  State state = State::Missing;
  Json json;            // Valid: the whole document
  std::string problem;  // Damaged, Newer, Unreadable: what is wrong, for the log
};

// Brings a document of an older format version up to the current one. This
// is the one place migrations belong; version 1 is the first, so there are
// none yet and any lower version is not one of ours.
bool MigrateToCurrentVersion(Json& /*document*/, std::int64_t fromVersion, std::string& problem) {
  problem = "unknown format version " + std::to_string(fromVersion);
  return false;
}

// Empty when `entries` has the expected shape, else what is wrong with it.
std::string EntriesProblem(const Json& entries) {
  if (!entries.is_object()) return "\"entries\" is not an object";
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    const Json& entry = it.value();
    if (!entry.is_object() || !entry.contains("value") || !entry.contains("type") || !entry["type"].is_string()) {
      return "entry \"" + it.key() + "\" is not {\"type\": <string>, \"value\": <json>}";
    }
  }
  return {};
}

Document ReadDocument(SaveFileIo& io, const fs::path& path) {
  using State = Document::State;
  SaveFileIo::ReadResult read = io.Read(path);
  if (!read.error.empty()) return {State::Unreadable, {}, read.error};
  if (!read.found) return {};

  Json json;
  if (JsonParseError error; !ParseBoundedJson(read.content, SaveStore::kLimits, json, error)) {
    return {State::Damaged, {}, "not valid JSON: " + error.Text()};
  }
  if (!json.is_object()) return {State::Damaged, {}, "the top level is not an object"};
  auto format = json.find("format");
  if (format == json.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormatName) {
    return {State::Damaged, {}, "\"format\" is not \"" + std::string(kFormatName) + "\""};
  }
  auto version = json.find("version");
  if (version == json.end() || !version->is_number_integer()) {
    return {State::Damaged, {}, "\"version\" is not an integer"};
  }
  if (version->is_number_unsigned() ? version->get<std::uint64_t>() > SaveStore::kFormatVersion
                                    : version->get<std::int64_t>() > SaveStore::kFormatVersion) {
    return {State::Newer, {}, "format version " + version->dump()};
  }
  if (std::int64_t v = version->get<std::int64_t>(); v < SaveStore::kFormatVersion) {
    std::string problem;
    if (!MigrateToCurrentVersion(json, v, problem)) return {State::Damaged, {}, problem};
  }
  auto entries = json.find("entries");
  if (entries == json.end()) return {State::Damaged, {}, "\"entries\" is missing"};
  if (std::string problem = EntriesProblem(*entries); !problem.empty()) return {State::Damaged, {}, problem};
  return {State::Valid, std::move(json), {}};
}

// Logs why a file that is there cannot be read from; true when it can.
bool Readable(const Document& document, const fs::path& path) {
  switch (document.state) {
    case Document::State::Missing:
      return false;
    case Document::State::Valid:
      return true;
    case Document::State::Damaged:
      KLOG_WARN("save", "save file '{}' is damaged ({}); it reads as empty", path.string(), document.problem);
      return false;
    case Document::State::Newer:
      KLOG_WARN("save", "save file '{}' was written by a newer version ({}); it reads as empty", path.string(),
                document.problem);
      return false;
    case Document::State::Unreadable:
      KLOG_ERROR("save", "cannot read save file '{}': {}", path.string(), document.problem);
      return false;
  }
  return false;
}

Json NewDocument() {
  Json document = Json::object();
  document["format"] = kFormatName;
  document["version"] = SaveStore::kFormatVersion;
  document["entries"] = Json::object();
  return document;
}

}  // namespace

// ---- PosixSaveFileIo --------------------------------------------------------

SaveFileIo::Status PosixSaveFileIo::WriteAndSync(const fs::path& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Failure("cannot create", path);
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return FailAndClose(fd, "cannot write", path);
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0) return FailAndClose(fd, "cannot flush", path);
  if (::close(fd) != 0) return Failure("cannot close", path);
  return {};
}

SaveFileIo::Status PosixSaveFileIo::Rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Failure("cannot rename to '" + to.string() + "'", from);
  return {};
}

SaveFileIo::Status PosixSaveFileIo::SyncDirectory(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure("cannot open folder", folder);
  if (::fsync(fd) != 0) return FailAndClose(fd, "cannot flush folder", folder);
  ::close(fd);
  return {};
}

SaveFileIo::Status PosixSaveFileIo::Remove(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return Failure("cannot remove", path);
  return {};
}

SaveFileIo::ReadResult PosixSaveFileIo::Read(const fs::path& path) {
  ReadResult result;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) result.error = Failure("cannot open", path).error;
    return result;
  }
  result.found = true;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = FailAndClose(fd, "cannot read", path).error;
      return result;
    }
    if (n == 0) break;
    result.content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
}

// ---- SaveStore --------------------------------------------------------------

SaveStore::SaveStore(fs::path folder, std::unique_ptr<SaveFileIo> io)
    : _folder(std::move(folder)), _io(io ? std::move(io) : std::make_unique<PosixSaveFileIo>()) {}

std::optional<fs::path> SaveStore::PathOf(std::string_view file) const {
  constexpr std::string_view kForbidden("/\\\0", 3);
  if (file.empty() || file == "." || file == ".." || file.find_first_of(kForbidden) != std::string_view::npos ||
      file.ends_with(kTempSuffix)) {
    KLOG_ERROR("save", "refused save file name \"{}\": it must be a plain file name not ending in \"{}\"", file,
               kTempSuffix);
    return std::nullopt;
  }
  return _folder / fs::path(std::string(file));
}

bool SaveStore::SaveJson(std::string_view key, std::string_view typeTag, const Json& value, std::string_view file) {
  std::optional<fs::path> path = PathOf(file);
  if (!path) return false;
  Document document = ReadDocument(*_io, *path);
  switch (document.state) {
    case Document::State::Newer:
      KLOG_ERROR("save", "not saving \"{}\": '{}' was written by a newer version ({}) and is left untouched", key,
                 path->string(), document.problem);
      return false;
    case Document::State::Unreadable:
      KLOG_ERROR("save", "not saving \"{}\": cannot read the existing '{}': {}", key, path->string(),
                 document.problem);
      return false;
    case Document::State::Damaged:
      if (!MoveAside(*path, document.problem)) return false;
      document.json = NewDocument();
      break;
    case Document::State::Missing:
      document.json = NewDocument();
      break;
    case Document::State::Valid:
      document.json["version"] = kFormatVersion;
      break;
  }
  Json entry = Json::object();
  entry["type"] = std::string(typeTag);
  entry["value"] = value;
  document.json["entries"][std::string(key)] = std::move(entry);
  return WriteAtomically(*path, document.json.dump(1, ' ', false, Json::error_handler_t::replace) + "\n");
}

bool SaveStore::WriteAtomically(const fs::path& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(_folder, error);
  if (error) {
    KLOG_ERROR("save", "cannot save '{}': cannot create the folder: {}", path.string(), error.message());
    return false;
  }
  const fs::path temp = path.string() + std::string(kTempSuffix);
  SaveFileIo::Status status = _io->WriteAndSync(temp, text);
  if (status.Ok()) status = _io->Rename(temp, path);
  if (!status.Ok()) {
    _io->Remove(temp);
    KLOG_ERROR("save", "cannot save '{}': {}; the file on disk is unchanged", path.string(), status.error);
    return false;
  }
  if (status = _io->SyncDirectory(_folder); !status.Ok()) {
    KLOG_ERROR("save", "saved '{}' but {}; the change may not survive a power loss", path.string(), status.error);
    return false;
  }
  return true;
}

bool SaveStore::MoveAside(const fs::path& path, const std::string& problem) {
  const std::string base = path.string() + std::string(kDamagedSuffix);
  fs::path aside = base;
  std::error_code error;
  for (int n = 1; fs::exists(aside, error); ++n) aside = base + "." + std::to_string(n);
  SaveFileIo::Status status = error ? SaveFileIo::Status{error.message()} : _io->Rename(path, aside);
  if (!status.Ok()) {
    KLOG_ERROR("save", "save file '{}' is damaged ({}) and cannot be moved aside: {}; it is left untouched",
               path.string(), problem, status.error);
    return false;
  }
  KLOG_WARN("save", "save file '{}' is damaged ({}); moved it aside to '{}'", path.string(), problem, aside.string());
  return true;
}

std::optional<Json> SaveStore::LoadJson(std::string_view key, std::string_view typeTag,
                                        std::string_view file) const {
  std::optional<fs::path> path = PathOf(file);
  if (!path) return std::nullopt;
  Document document = ReadDocument(*_io, *path);
  if (!Readable(document, *path)) return std::nullopt;
  Json& entries = document.json["entries"];
  auto it = entries.find(std::string(key));
  if (it == entries.end()) return std::nullopt;
  const std::string& stored = (*it)["type"].get_ref<const std::string&>();
  if (stored != typeTag) {
    KLOG_WARN("save", "\"{}\" in '{}' is stored as {}, not {}; it reads as missing", key, path->string(), stored,
              typeTag);
    return std::nullopt;
  }
  return std::move((*it)["value"]);
}

void SaveStore::ReportUnreadableValue(std::string_view key, std::string_view typeTag, std::string_view file,
                                      const std::vector<FieldError>& errors) const {
  std::string details;
  for (const FieldError& e : errors) details += (details.empty() ? "" : "; ") + e.path + ": " + e.message;
  const fs::path path = _folder / fs::path(std::string(file));
  KLOG_WARN("save", "\"{}\" in '{}' does not read as {} ({}); it reads as missing", key, path.string(), typeTag,
            details);
  // The caller will probably save a fresh value over it; keep a copy of the
  // file as it is now, so the player's data is never silently lost.
  KeepCopy(file);
}

void SaveStore::ReportDroppedElement(std::string_view key, std::string_view file, std::size_t index,
                                     const std::vector<FieldError>& errors) const {
  std::string details;
  for (const FieldError& e : errors) details += (details.empty() ? "" : "; ") + e.path + ": " + e.message;
  const fs::path path = _folder / fs::path(std::string(file));
  KLOG_WARN("save", "element {} of \"{}\" in '{}' does not read ({}); it is left out, the others are kept", index,
            key, path.string(), details);
}

void SaveStore::KeepCopy(std::string_view file) const {
  const fs::path path = _folder / fs::path(std::string(file));
  SaveFileIo::ReadResult current = _io->Read(path);
  if (!current.found || !current.error.empty()) return;
  const std::string base = path.string() + std::string(kDamagedSuffix);
  fs::path aside = base;
  for (int n = 1;; ++n) {
    SaveFileIo::ReadResult existing = _io->Read(aside);
    if (!existing.found) break;
    if (existing.content == current.content) return;  // already kept
    aside = base + "." + std::to_string(n);
  }
  SaveFileIo::Status status = _io->WriteAndSync(aside, current.content);
  if (status.Ok()) {
    KLOG_WARN("save", "kept a copy of '{}' as '{}'", path.string(), aside.string());
  } else {
    KLOG_ERROR("save", "could not keep a copy of '{}': {}", path.string(), status.error);
  }
}

bool SaveStore::KeyExists(std::string_view key, std::string_view file) const {
  std::optional<fs::path> path = PathOf(file);
  if (!path) return false;
  Document document = ReadDocument(*_io, *path);
  return Readable(document, *path) && document.json["entries"].contains(std::string(key));
}

std::vector<std::string> SaveStore::FileNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(_folder, ec)) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError) && entry.path().extension() == ".es3") {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<Json> SaveStore::Entries(std::string_view file) const {
  std::optional<fs::path> path = PathOf(file);
  if (!path) return std::nullopt;
  Document document = ReadDocument(*_io, *path);
  if (document.state != Document::State::Valid) return std::nullopt;
  Json entries = Json::object();
  for (auto& [key, entry] : document.json["entries"].items()) entries[key] = std::move(entry["value"]);
  return entries;
}

bool SaveStore::FileExists(std::string_view file) const {
  std::optional<fs::path> path = PathOf(file);
  std::error_code error;
  return path && fs::is_regular_file(*path, error);
}

bool SaveStore::DeleteFile(std::string_view file) {
  std::optional<fs::path> path = PathOf(file);
  if (!path) return false;
  Document document = ReadDocument(*_io, *path);
  switch (document.state) {
    case Document::State::Missing:
      return true;
    case Document::State::Newer:
      KLOG_ERROR("save", "not deleting '{}': it was written by a newer version ({}) and is left untouched",
                 path->string(), document.problem);
      return false;
    case Document::State::Unreadable:
      KLOG_ERROR("save", "not deleting '{}': cannot read it: {}", path->string(), document.problem);
      return false;
    case Document::State::Damaged:
      if (!MoveAside(*path, document.problem)) return false;
      break;
    case Document::State::Valid:
      if (SaveFileIo::Status status = _io->Remove(*path); !status.Ok()) {
        KLOG_ERROR("save", "cannot delete '{}': {}", path->string(), status.error);
        return false;
      }
      break;
  }
  if (SaveFileIo::Status status = _io->SyncDirectory(_folder); !status.Ok()) {
    KLOG_ERROR("save", "deleted '{}' but {}; it may come back after a power loss", path->string(), status.error);
    return false;
  }
  return true;
}

fs::path DefaultSaveFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    return fs::path(data) / "kestrova";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return fs::path(home) / ".local" / "share" / "kestrova";
  }
  KLOG_WARN("save", "neither XDG_DATA_HOME nor HOME is set; saving under the current folder");
  return fs::path("kestrova");
}

}  // namespace kestrova::platform
