/*
 * Keeps save documents in memory as JSON and writes changed ones to disk on a background thread. A
 * save or delete edits the cached document and marks it dirty; a commit gathers dirty and owed
 * files into a numbered batch; the writer creates the new versions under temporary names, flushes
 * them and renames them into place. _mutex guards what both threads use, such as the queue, the
 * finished number and the retries. The cached documents belong to the calling side, which takes
 * failed batches back through _retry. Opening the folder locks it and finishes an interrupted
 * commit before a document is read.
 */
#include "platform/save_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/bounded_json.h"
#include "platform/log.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFormatName = "kestrova-save";
// New versions are written under unique names with this ending next to the
// target and renamed over it; a crash may leave one behind, which loads never
// look at and the next opening of the folder removes. Names with this ending
// are refused, so a temporary never hits a real file.
constexpr std::string_view kTempSuffix = ".tmp";
// Recover drops a journal that starts with anything else, so a change to the layout of its lines
// needs a new number here.
constexpr std::string_view kJournalHeader = "kestrova-journal 1";
// Does not end in kTempSuffix, so the clean-up in Recover leaves these copies in the folder.
constexpr std::string_view kDamagedSuffix = ".damaged";

// Describes the last failed POSIX call; call it before anything else touches errno.
SaveFileIo::Status Failure(std::string_view what, const fs::path& path) {
  return {std::string(what) + " '" + path.string() + "': " + std::generic_category().message(errno)};
}

SaveFileIo::Status FailAndClose(int fd, std::string_view what, const fs::path& path) {
  // The message is built before the close, since close may overwrite errno.
  SaveFileIo::Status status = Failure(what, path);
  ::close(fd);
  return status;
}

// A save file as found on disk.
struct Document {
  // Newer and Damaged are kept apart because saving treats them differently: a damaged file is
  // replaced after a copy is set aside, while a file from a newer version is refused any change.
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
    // LoadJson and Entries read "type" and "value" without looking for them again, so the shape is
    // settled here once for the whole document.
    if (!entry.is_object() || !entry.contains("value") || !entry.contains("type") || !entry["type"].is_string()) {
      return "entry \"" + it.key() + "\" is not {\"type\": <string>, \"value\": <json>}";
    }
  }
  return {};
}

// What a file's bytes hold (the file was found and read).
Document ParseDocument(const std::string& content) {
  using State = Document::State;
  Json json;
  if (JsonParseError error; !ParseBoundedJson(content, SaveStore::kLimits, json, error)) {
    return {State::Damaged, {}, "not valid JSON: " + error.Text()};
  }
  if (!json.is_object()) return {State::Damaged, {}, "the top level is not an object"};
  // The format name is tested before the version, so that some other JSON file with a high version
  // counts as damaged rather than newer.
  auto format = json.find("format");
  if (format == json.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormatName) {
    return {State::Damaged, {}, "\"format\" is not \"" + std::string(kFormatName) + "\""};
  }
  auto version = json.find("version");
  if (version == json.end() || !version->is_number_integer()) {
    return {State::Damaged, {}, "\"version\" is not an integer"};
  }
  // Large values are compared as unsigned: 9223372036854775808 read as a signed number would turn
  // negative and pass for an old version instead of a newer one.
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

Json NewDocument() {
  Json document = Json::object();
  document["format"] = kFormatName;
  document["version"] = SaveStore::kFormatVersion;
  document["entries"] = Json::object();
  return document;
}

// Identifies a file's content without reading it. A file renamed over the old one normally shows
// by its inode, and an edit in place by its size or times; the change time moves even when a
// program sets the modification time back. Seconds and nanoseconds are joined into one number, so
// 2 s and 5 ns become 2000000005.
SaveFileStamp StampOf(const struct stat& st) {
  SaveFileStamp stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  stamp.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return stamp;
}

// The stamp of whatever is at `path` now, without following a link. An
// error other than "no such file" gives a stamp that matches nothing read.
SaveFileStamp CurrentStamp(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // ENOTDIR means a part of the path is not a folder, so no save can be there either. The
    // default stamp equals that of a file cached as missing, which is then returned without
    // another read.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    SaveFileStamp none;
    none.exists = true;
    none.size = -1;
    return none;
  }
  return StampOf(st);
}

bool Exists(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A name the store may write into the folder for a player's file.
bool PlainName(std::string_view name) {
  // The explicit length keeps the NUL in the set; without it the view would end before that
  // character.
  constexpr std::string_view kForbidden("/\\\0", 3);
  return !name.empty() && name != "." && name != ".." && name.find_first_of(kForbidden) == std::string_view::npos;
}

}  // namespace


// ---- PosixSaveFileIo --------------------------------------------------------

SaveFileIo::Status PosixSaveFileIo::WriteAndSync(const fs::path& path, std::string_view data) {
  // O_EXCL makes the call fail when the name is taken, even by a link, so an existing file is
  // never overwritten here. WriteUnique relies on alreadyExists to move on to another name.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    Status status = Failure("cannot create", path);
    status.alreadyExists = errno == EEXIST;
    return status;
  }
  // write may take only part of the data: of 100 bytes it may accept 60, and the next pass offers
  // the remaining 40.
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A result of 0 sets no errno, so one is supplied for the message.
      if (written == 0) errno = EIO;
      return FailAndClose(fd, "cannot write", path);
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  // The data must reach the disk before the caller renames the file; otherwise a power loss could
  // leave the new name on an empty or partial file.
  if (::fsync(fd) != 0) return FailAndClose(fd, "cannot flush", path);
  // close can report a late write error. It is not called a second time, as the number may by then
  // belong to a file opened by another thread.
  if (::close(fd) != 0) return Failure("cannot close", path);
  return {};
}

SaveFileIo::Status PosixSaveFileIo::Rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Failure("cannot rename to '" + to.string() + "'", from);
  return {};
}

// A file's name is stored in its folder, so a rename or removal survives a power loss only once
// the folder itself has been flushed.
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

// Has three outcomes: found false when there is no file, found with an error when something is
// there but cannot be read, and found with content and a stamp. Callers must test the error before
// using the content, which may be partial after a failed read.
SaveFileIo::ReadResult PosixSaveFileIo::Read(const fs::path& path) {
  ReadResult result;
  // O_NONBLOCK: a FIFO in place of a save must not hang the game.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // No folder (or a file in its place) means no save file either.
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.found = true;
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link.
    if (errno == ELOOP) {
      result.notAFile = true;
      result.error = "'" + path.string() + "' is a symbolic link; save files are never read through links";
    } else {
      result.error = Failure("cannot open", path).error;
    }
    return result;
  }
  result.found = true;
  struct stat st {};
  // The open descriptor is inspected rather than the path, so the checks and the stamp describe
  // the same file that is read below.
  if (::fstat(fd, &st) != 0) {
    result.error = FailAndClose(fd, "cannot inspect", path).error;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    result.notAFile = true;
    result.error = "'" + path.string() + "' is not a regular file";
    return result;
  }
  if (st.st_size > kMaxFileBytes) {
    ::close(fd);
    result.error = "'" + path.string() + "' is " + std::to_string(st.st_size) + " bytes, more than a save may be (" +
                   std::to_string(kMaxFileBytes) + ")";
    return result;
  }
  // The stamp is taken before the content: if the file changes during the read, its later stamp
  // differs and Entry reads it again.
  result.stamp = StampOf(st);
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
    // The file may grow after fstat, so the limit is tested again on what has arrived, which also
    // bounds the memory used.
    if (static_cast<std::int64_t>(result.content.size()) > kMaxFileBytes) {
      ::close(fd);
      result.content.clear();
      result.error = "'" + path.string() + "' grew past the size a save may be";
      return result;
    }
  }
  ::close(fd);
  return result;
}

// ---- SaveStore: opening the folder ------------------------------------------

SaveStore::SaveStore(fs::path folder, std::unique_ptr<SaveFileIo> io)
    : _folder(std::move(folder)), _io(io ? std::move(io) : std::make_unique<PosixSaveFileIo>()) {
  // Started in the body, when all members have been initialised, because the loop uses the mutex
  // and the queue at once.
  _writer = std::thread([this] { WriterLoop(); });
}

// Hands over what is pending, lets the writer empty the queue and joins it. The folder's lock is
// given up last, so another process cannot take the folder while the writer is still working in
// it.
SaveStore::~SaveStore() {
  _actionDepth = 0;
  Commit();
  {
    std::lock_guard lock(_mutex);
    // Set under the mutex, so the writer cannot miss it between testing its condition and going to
    // sleep.
    _stopping = true;
  }
  _wake.notify_all();
  _writer.join();
  if (_lockFd >= 0) ::close(_lockFd);
}

bool SaveStore::Open() {
  OpenFolder(true);
  return _lockProblem.empty();
}

// Locks and recovers the folder once. True means it was opened, not that it may be written: a
// refused lock is left in _lockProblem, which Writable and CommitPending look at. Without `create`
// an absent folder stays absent, so loading alone makes nothing.
bool SaveStore::OpenFolder(bool create) {
  if (_opened) return true;
  std::error_code error;
  if (!fs::is_directory(_folder, error)) {
    if (!create) return false;
    fs::create_directories(_folder, error);
    if (error) {
      KLOG_ERROR("save", "cannot create the save folder '{}': {}", _folder.string(), error.message());
      return false;
    }
  }
  // Set before locking, so a refused lock is not tried again during the life of this store.
  _opened = true;
  const fs::path lockPath = _folder / std::string(kLockFileName);
  _lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (_lockFd < 0) {
    // A read-only folder: nobody can write here, so there is nothing to guard.
    const std::string why = Failure("cannot open", lockPath).error;
    KLOG_WARN("save", "cannot lock the save folder: {}", why);
    return true;
  }
  // LOCK_NB refuses at once instead of waiting for the other holder. The lock goes with the
  // descriptor, so a crashed process leaves none behind.
  if (::flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
    _lockProblem = errno == EWOULDBLOCK
                       ? "the save folder '" + _folder.string() + "' is in use by another Kestrova process"
                       : Failure("cannot lock", lockPath).error;
    KLOG_ERROR("save", "{}; nothing will be saved", _lockProblem);
    ::close(_lockFd);
    _lockFd = -1;
    return true;
  }
  // Done only while holding the lock: otherwise the temporaries found could belong to a process
  // that is still writing them.
  Recover();
  return true;
}

// Finishes a commit its journal names, then removes what crashes left behind.
void SaveStore::Recover() {
  const fs::path journal = _folder / std::string(kJournalFileName);
  bool changed = false;
  if (SaveFileIo::ReadResult read = Exists(journal) ? _io->Read(journal) : SaveFileIo::ReadResult{}; read.found) {
    if (!read.error.empty() && !read.notAFile) {
      // Maybe only for now: keep the journal for the next start, and write
      // nothing meanwhile (its commit would land over newer files).
      _lockProblem = "cannot read the commit journal: " + read.error;
      KLOG_ERROR("save", "{}; it is kept for the next start and nothing will be saved", _lockProblem);
      return;
    }
    std::vector<std::pair<std::string, std::string>> steps;  // temp (or "-" to remove), target
    bool valid = read.error.empty() && read.content.starts_with(std::string(kJournalHeader) + "\n");
    std::string_view rest(read.content);
    if (valid) rest.remove_prefix(kJournalHeader.size() + 1);
    // All lines are read before a step is carried out, so one bad line drops the whole commit
    // rather than leaving it half done. Each line is split at its first tab.
    while (valid && !rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      const std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) {
        valid = false;
        break;
      }
      std::string temp(line.substr(0, tab));
      std::string target(line.substr(tab + 1));
      // Both names must be plain, which keeps the steps inside the save folder, and the source
      // must be a temporary, so a journal cannot rename one save over another.
      if (!PlainName(target) || (temp != "-" && (!PlainName(temp) || !temp.ends_with(kTempSuffix)))) {
        valid = false;
        break;
      }
      steps.emplace_back(std::move(temp), std::move(target));
    }
    if (!valid) {
      KLOG_ERROR("save", "the commit journal '{}' does not read ({}); its commit is dropped", journal.string(),
                 read.error.empty() ? "not a journal" : read.error);
    } else {
      // The crash may have come after some of the steps. A temporary that is gone was already
      // renamed, and a target that is gone was already removed, so both are passed over and the
      // list can be replayed from its start.
      for (const auto& [temp, target] : steps) {
        const fs::path to = _folder / target;
        if (temp == "-") {
          if (Exists(to)) _io->Remove(to);
        } else if (const fs::path from = _folder / temp; Exists(from)) {
          if (SaveFileIo::Status status = _io->Rename(from, to); !status.Ok()) {
            KLOG_ERROR("save", "cannot finish the interrupted commit of '{}': {}", to.string(), status.error);
          }
        }
      }
      KLOG_WARN("save", "finished an interrupted commit of {} file(s) in '{}'", steps.size(), _folder.string());
    }
    // The folder is flushed before the journal goes: in the other order a power loss could undo
    // the renames and leave no list to repeat them from.
    _io->SyncDirectory(_folder);
    _io->Remove(journal);
    changed = true;
  }
  std::error_code error;
  // Comes after the replay, because the temporaries a valid journal names have the same ending and
  // would be deleted before their rename.
  for (const auto& entry : fs::directory_iterator(_folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(kTempSuffix)) {
      _io->Remove(entry.path());
      changed = true;
    }
  }
  if (changed) _io->SyncDirectory(_folder);
}

std::optional<fs::path> SaveStore::PathOf(std::string_view file) const {
  // The store's own names are refused because a save under one of them would replace the lock file
  // or be taken for a journal at the next start.
  if (!PlainName(file) || file.ends_with(kTempSuffix) || file == kLockFileName || file == kJournalFileName) {
    KLOG_ERROR("save",
               "refused save file name \"{}\": it must be a plain file name not ending in \"{}\" and not one of the "
               "store's own files",
               file, kTempSuffix);
    return std::nullopt;
  }
  return _folder / fs::path(std::string(file));
}

// ---- SaveStore: the documents in memory -------------------------------------

void SaveStore::MergeRetriesLocked() const {
  // Runs on the calling side with _mutex held: _retry is shared with the writer, while _files is
  // not. A damaged copy handed back is taken only when the entry has none waiting, and the file
  // becomes owed either way.
  for (auto& [file, copy] : _retry) {
    Cached& entry = _files[file];
    entry.owed = true;
    if (copy && !entry.copyDamaged) {
      entry.copyDamaged = true;
      entry.damagedBytes = std::move(*copy);
    }
  }
  _retry.clear();
}

// Finds the cached document or reads the file. Memory wins while it holds changes that are dirty,
// owed after a failure or still with the writer, so the file on disk is not looked at then.
// Otherwise its present stamp decides: an equal one returns the cache, and a different one means a
// change from outside, so the file is read again.
SaveStore::Cached& SaveStore::Entry(const std::string& file, const fs::path& path) const {
  std::uint64_t done = 0;
  {
    // The number is copied under the same lock as the merge, so a failed batch shows up as owed
    // and not as finished with nothing to retry.
    std::lock_guard lock(_mutex);
    MergeRetriesLocked();
    done = _doneSeq;
  }
  auto it = _files.find(file);
  if (it != _files.end()) {
    Cached& entry = it->second;
    // Changes not yet on disk are the truth; so is the file as last written.
    if (entry.dirty || entry.owed || entry.handedSeq > done) return entry;
    // The first use after a batch has landed takes over the stamp the writer recorded, so the
    // store's own write is not mistaken for a change from outside. Without a recorded stamp, size
    // -1 matches no real file and forces a read.
    if (!entry.stampAdopted) {
      std::lock_guard lock(_mutex);
      auto stamp = _writtenStamps.find(file);
      entry.stamp = stamp == _writtenStamps.end() ? SaveFileStamp{true, 0, 0, -1, 0, 0} : stamp->second;
      entry.stampAdopted = true;
    }
    // An unreadable file is tried again on each use, as its trouble may pass; other states stay
    // cached until the stamp changes.
    if (entry.state != State::Unreadable && CurrentStamp(path) == entry.stamp) return entry;
  }
  // First use, or changed behind the store: read it.
  const_cast<SaveStore*>(this)->OpenFolder(false);
  ++_diskReads;
  SaveFileIo::ReadResult read = _io->Read(path);
  Cached fresh;
  if (!read.found) {
    fresh.state = State::Missing;
  } else if (!read.error.empty()) {
    fresh.state = read.notAFile ? State::NotAFile : State::Unreadable;
    fresh.problem = read.error;
    fresh.stamp = CurrentStamp(path);
  } else {
    Document document = ParseDocument(read.content);
    fresh.stamp = read.stamp;
    fresh.problem = document.problem;
    switch (document.state) {
      case Document::State::Valid:
        fresh.state = State::Valid;
        fresh.json = std::make_shared<Json>(std::move(document.json));
        break;
      case Document::State::Newer:
        fresh.state = State::Newer;
        break;
      default:
        fresh.state = State::Damaged;
        // The exact bytes are kept, so the copy set aside later is what was found here even if the
        // file changes meanwhile.
        fresh.damagedBytes = std::move(read.content);
        break;
    }
  }
  Cached& entry = _files[file];
  entry = std::move(fresh);
  return entry;
}

namespace {

// Logs why a file that is there cannot be read from; true when it can.
template <class State>
bool Readable(State state, const std::string& problem, const fs::path& path) {
  switch (state) {
    case State::Missing:
      return false;
    case State::Valid:
      return true;
    case State::Damaged:
      KLOG_WARN("save", "save file '{}' is damaged ({}); it reads as empty", path.string(), problem);
      return false;
    case State::Newer:
      KLOG_WARN("save", "save file '{}' was written by a newer version ({}); it reads as empty", path.string(),
                problem);
      return false;
    case State::Unreadable:
    case State::NotAFile:
      KLOG_ERROR("save", "cannot read save file '{}': {}", path.string(), problem);
      return false;
  }
  return false;
}

}  // namespace

// Copies the document before an edit when the writer may still be reading it, since a batch shares
// the pointer and not the content. With handedSeq 5 and _doneSeq 4, batch 5 may be in the middle
// of dump, so the entry moves to a fresh copy and the batch keeps the old one. Once _doneSeq is 5,
// the edit is made in place.
Json& SaveStore::MutableDocument(Cached& entry) {
  bool writerMayRead = false;
  {
    std::lock_guard lock(_mutex);
    writerMayRead = entry.handedSeq > _doneSeq;
  }
  if (writerMayRead) entry.json = std::make_shared<Json>(*entry.json);
  return *entry.json;
}

bool SaveStore::Writable(std::string_view what, const fs::path& path) {
  OpenFolder(true);
  if (_lockProblem.empty()) return true;
  KLOG_ERROR("save", "not saving \"{}\" in '{}': {}", what, path.string(), _lockProblem);
  return false;
}

// Sets one entry. Inside an action the result is true as soon as the change is in memory, because
// the write waits for the action's end; outside one, Settle waits for the writer and gives its
// outcome.
bool SaveStore::SaveJson(std::string_view key, std::string_view typeTag, Json&& value, std::string_view file) {
  std::optional<fs::path> path = PathOf(file);
  if (!path || !Writable(key, *path)) return false;
  Cached& document = Entry(std::string(file), *path);
  switch (document.state) {
    case State::Newer:
      KLOG_ERROR("save", "not saving \"{}\": '{}' was written by a newer version ({}) and is left untouched", key,
                 path->string(), document.problem);
      return false;
    case State::Unreadable:
      KLOG_ERROR("save", "not saving \"{}\": cannot read the existing '{}': {}", key, path->string(),
                 document.problem);
      return false;
    case State::NotAFile:
      KLOG_ERROR("save", "not saving \"{}\": {}; it is left untouched", key, document.problem);
      return false;
    case State::Damaged:
      // The damaged bytes go with the next batch, which must write them aside before the fresh
      // document may replace the file.
      document.copyDamaged = true;
      document.json = std::make_shared<Json>(NewDocument());
      break;
    case State::Missing:
      document.json = std::make_shared<Json>(NewDocument());
      break;
    case State::Valid:
      break;
  }
  document.state = State::Valid;
  Json entry = Json::object();
  entry["type"] = std::string(typeTag);
  entry["value"] = std::move(value);
  Json& changed = MutableDocument(document);
  changed["version"] = kFormatVersion;
  changed["entries"][std::string(key)] = std::move(entry);
  document.dirty = true;
  return InAction() || Settle();
}

bool SaveStore::DeleteFile(std::string_view file) {
  std::optional<fs::path> path = PathOf(file);
  if (!path || !Writable("(the whole file)", *path)) return false;
  Cached& document = Entry(std::string(file), *path);
  switch (document.state) {
    case State::Missing:
      return true;
    case State::Newer:
      KLOG_ERROR("save", "not deleting '{}': it was written by a newer version ({}) and is left untouched",
                 path->string(), document.problem);
      return false;
    case State::Unreadable:
    case State::NotAFile:
      KLOG_ERROR("save", "not deleting '{}': cannot read it: {}", path->string(), document.problem);
      return false;
    case State::Damaged:
      document.copyDamaged = true;
      break;
    case State::Valid:
      break;
  }
  // Missing together with dirty is how a deletion waits for its commit: CommitPending leaves such
  // a change without a document, and WriteBatch takes that as a removal.
  document.state = State::Missing;
  document.json = std::make_shared<Json>();
  document.dirty = true;
  return InAction() || Settle();
}

std::optional<Json> SaveStore::LoadJson(std::string_view key, std::string_view typeTag,
                                        std::string_view file) const {
  std::optional<fs::path> path = PathOf(file);
  if (!path) return std::nullopt;
  const Cached& document = Entry(std::string(file), *path);
  if (!Readable(document.state, document.problem, *path)) return std::nullopt;
  // Const access matters: on a non-const Json, operator[] would insert a null for an absent key
  // and alter the cached document. The names read here exist because ParseDocument checked them or
  // SaveJson built them.
  const Json& entries = std::as_const(*document.json)["entries"];
  auto it = entries.find(std::string(key));
  if (it == entries.end()) return std::nullopt;
  const std::string& stored = (*it)["type"].get_ref<const std::string&>();
  if (stored != typeTag) {
    KLOG_WARN("save", "\"{}\" in '{}' is stored as {}, not {}; it reads as missing", key, path->string(), stored,
              typeTag);
    return std::nullopt;
  }
  return (*it)["value"];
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

// Copies the bytes on disk, not the cached document, to the first free name: slot.es3.damaged,
// then slot.es3.damaged.1 and so on. An equal copy ends the search, so repeated failures on an
// unchanged file do not fill the folder.
void SaveStore::KeepCopy(std::string_view file) const {
  const fs::path path = _folder / fs::path(std::string(file));
  SaveFileIo::ReadResult current = _io->Read(path);
  if (!current.found || !current.error.empty()) return;
  const std::string base = path.string() + std::string(kDamagedSuffix);
  for (int n = 0; n < 1000; ++n) {
    const fs::path aside = n == 0 ? fs::path(base) : fs::path(base + "." + std::to_string(n));
    SaveFileIo::ReadResult existing = _io->Read(aside);
    if (existing.found && existing.error.empty() && existing.content == current.content) return;  // already kept
    if (existing.found) continue;
    SaveFileIo::Status status = _io->WriteAndSync(aside, current.content);
    // The name was taken between the read and the write, so the next number is tried.
    if (status.alreadyExists) continue;
    if (status.Ok()) {
      KLOG_WARN("save", "kept a copy of '{}' as '{}'", path.string(), aside.string());
    } else {
      _io->Remove(aside);
      KLOG_ERROR("save", "could not keep a copy of '{}': {}", path.string(), status.error);
    }
    return;
  }
}

bool SaveStore::KeyExists(std::string_view key, std::string_view file) const {
  std::optional<fs::path> path = PathOf(file);
  if (!path) return false;
  const Cached& document = Entry(std::string(file), *path);
  return Readable(document.state, document.problem, *path) && std::as_const(*document.json)["entries"].contains(std::string(key));
}

// Damaged, newer and unreadable files count as existing although nothing can be loaded from them;
// a link or a folder in the file's place does not.
bool SaveStore::FileExists(std::string_view file) const {
  std::optional<fs::path> path = PathOf(file);
  if (!path) return false;
  const State state = Entry(std::string(file), *path).state;
  return state != State::Missing && state != State::NotAFile;
}

bool SaveStore::FileDamaged(std::string_view file) const {
  std::optional<fs::path> path = PathOf(file);
  return path && Entry(std::string(file), *path).state == State::Damaged;
}

std::vector<std::string> SaveStore::FileNames() const {
  // The set gives sorted names and absorbs a file that is both on disk and waiting to be written
  // again.
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(_folder, ec)) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError) && entry.path().extension() == ".es3") {
      names.insert(entry.path().filename().string());
    }
  }
  std::uint64_t done = 0;
  {
    std::lock_guard lock(_mutex);
    MergeRetriesLocked();
    done = _doneSeq;
  }
  // Changes not on disk yet count as made.
  for (const auto& [name, entry] : _files) {
    if (!(entry.dirty || entry.owed || entry.handedSeq > done) || !name.ends_with(".es3")) continue;
    if (entry.state == State::Missing) {
      names.erase(name);
    } else {
      names.insert(name);
    }
  }
  return {names.begin(), names.end()};
}

// Gives the values by key without their stored types. A missing, damaged or newer file gives
// nullopt, with no warning logged for its state.
std::optional<Json> SaveStore::Entries(std::string_view file) const {
  std::optional<fs::path> path = PathOf(file);
  if (!path) return std::nullopt;
  const Cached& document = Entry(std::string(file), *path);
  if (document.state != State::Valid) return std::nullopt;
  Json entries = Json::object();
  for (const auto& [key, entry] : std::as_const(*document.json)["entries"].items()) entries[key] = entry["value"];
  return entries;
}

// ---- SaveStore: commits -----------------------------------------------------

void SaveStore::EndAction() {
  // Only the outermost end commits: from depth 2 the first call goes to 1 and the second to 0,
  // which queues the batch without waiting for it. A call at depth 0 does nothing.
  if (_actionDepth > 0 && --_actionDepth == 0) CommitPending(false);
}

// Also sends files that are merely owed after a failure. True means handed over or nothing to do,
// not that the files are on disk; WaitForWriter tells that.
bool SaveStore::Commit() { return CommitPending(true); }

// Moves pending changes into one batch. Owed files alone do not start one unless asked for, so a
// full disk is not tried again at each action's end, but once a file is dirty the owed ones go
// along.
bool SaveStore::CommitPending(bool evenIfOnlyOwed) {
  Batch batch;
  {
    std::lock_guard lock(_mutex);
    MergeRetriesLocked();
    // Read under the same lock as the merge, so a batch of this epoch already holds the files of
    // the failures counted in it. If batch 4 fails after batch 5 was built, the epoch rises and
    // batch 5 is skipped; batch 6, built after the merge, carries the files of both.
    batch.epoch = _failEpoch;
  }
  bool changed = false;
  for (const auto& [file, entry] : _files) changed = changed || entry.dirty || (evenIfOnlyOwed && entry.owed);
  if (!changed) return true;
  // Returns before the flags are cleared, so the changes stay in memory as dirty and still read
  // back.
  if (!_lockProblem.empty()) return false;
  for (auto& [file, entry] : _files) {
    if (!entry.dirty && !entry.owed) continue;
    Change change{file, nullptr, std::nullopt};
    if (entry.state == State::Valid) change.document = entry.json;
    if (entry.copyDamaged) change.damagedCopy = entry.damagedBytes;
    entry.copyDamaged = false;
    entry.dirty = false;
    entry.owed = false;
    entry.stampAdopted = false;
    batch.changes.push_back(std::move(change));
  }
  batch.seq = _nextSeq++;
  // Until _doneSeq reaches this number, Entry answers from memory and MutableDocument copies
  // before an edit.
  for (const Change& change : batch.changes) _files[change.file].handedSeq = batch.seq;
  {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(batch));
  }
  _wake.notify_one();
  return true;
}

// The single writer takes batches in order, so reaching the last number means the earlier ones are
// finished too. Finished includes failed: the merge marks those files owed, and an owed file makes
// the result false.
bool SaveStore::WaitForWriter() {
  const std::uint64_t last = _nextSeq - 1;
  std::unique_lock lock(_mutex);
  _done.wait(lock, [&] { return _doneSeq >= last; });
  MergeRetriesLocked();
  for (const auto& [file, entry] : _files) {
    if (entry.owed) return false;
  }
  return true;
}

bool SaveStore::Settle() {
  const std::uint64_t before = _nextSeq;
  if (!CommitPending(false)) return false;
  if (_nextSeq == before) return true;  // nothing was pending
  const std::uint64_t seq = _nextSeq - 1;
  std::unique_lock lock(_mutex);
  _done.wait(lock, [&] { return _doneSeq >= seq; });
  // Compares with this batch's own number: if batch 7 failed and batch 8 was written, 7 < 8 gives
  // true; if batch 8 failed or was skipped, the result is false.
  return _lastFailedSeq < seq;
}

void SaveStore::FinishWrites() {
  std::unique_lock lock(_mutex);
  // _busy covers the batch already taken off the queue. Failures are not reported here.
  _done.wait(lock, [&] { return _queue.empty() && !_busy; });
}

void SaveStore::SetCommittedHook(std::function<void(std::uint64_t)> hook) {
  std::lock_guard lock(_mutex);
  _committedHook = std::move(hook);
}

std::string SaveStore::TakeWriteProblem() {
  std::lock_guard lock(_mutex);
  return std::exchange(_unreportedProblem, {});
}

// An unreported problem keeps this false, so a failed write does not pass for a finished one
// before TakeWriteProblem has handed it over.
bool SaveStore::IsSettled() const {
  std::lock_guard lock(_mutex);
  return _queue.empty() && !_busy && _unreportedProblem.empty();
}

// ---- SaveStore: the writer thread -------------------------------------------

void SaveStore::WriterLoop() {
  // The mutex is held while a batch is taken and while its result is published, but not during the
  // disk work, so callers can go on queueing meanwhile.
  for (;;) {
    Batch batch;
    bool skip = false;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
      // Stopping drops no work: the loop leaves only when the queue is empty, so the destructor's
      // join waits for the last batch.
      if (_queue.empty()) return;
      batch = std::move(_queue.front());
      _queue.pop_front();
      // Set under the lock that removes the batch, so FinishWrites cannot see an empty queue while
      // a batch is still unwritten.
      _busy = true;
      // Built before a failure was known: the retry will carry newer values.
      skip = batch.epoch < _failEpoch;
    }
    std::map<std::string, SaveFileStamp> stamps;
    const std::string error = skip ? std::string() : WriteBatch(batch, stamps);
    if (!skip && error.empty()) {
      // The hook is copied and then called without the lock. It runs on this thread before the
      // batch counts as done, so a waiter that returns finds it already run, and a hook that
      // waited for its own batch would never return.
      std::function<void(std::uint64_t)> hook;
      {
        std::lock_guard lock(_mutex);
        hook = _committedHook;
      }
      ++_committed;
      if (hook) hook(_committed);
    }
    {
      std::lock_guard lock(_mutex);
      if (skip || !error.empty()) {
        for (Change& change : batch.changes) {
          // The file is listed even without a damaged copy, since being in _retry is what makes it
          // owed.
          std::optional<std::string>& owed = _retry[change.file];
          if (!owed && change.damagedCopy) owed = std::move(change.damagedCopy);
        }
        // A skipped batch does not raise the epoch: that would also skip a batch built after the
        // merge, with no new failure behind it.
        if (!skip) {
          ++_failEpoch;
          // Only the first failure of a run is kept for reporting; the run ends when a batch
          // succeeds and nothing is left to retry.
          if (!_problemOpen) _unreportedProblem = error;
          _problemOpen = true;
        }
        _lastFailedSeq = batch.seq;
      } else {
        for (auto& [file, stamp] : stamps) _writtenStamps[file] = stamp;
        if (_retry.empty()) _problemOpen = false;
      }
      // Raised for failed and skipped batches too, otherwise Settle and WaitForWriter would never
      // wake.
      _doneSeq = batch.seq;
      _busy = false;
    }
    _done.notify_all();
  }
}

SaveFileIo::Status SaveStore::WriteUnique(const std::string& base, std::string_view data, fs::path& written) {
  SaveFileIo::Status status;
  for (int n = 0; n < 1000; ++n) {
    written = n == 0 ? fs::path(base) : fs::path(base + "." + std::to_string(n));
    status = _io->WriteAndSync(written, data);
    if (!status.alreadyExists) break;
  }
  // When every name was taken, the last one tried is an existing file that this call did not make,
  // so it is left alone.
  if (!status.Ok() && !status.alreadyExists) _io->Remove(written);  // a part written before the failure
  return status;
}

// Copies damaged files aside, writes and flushes the new versions, puts down a journal when there
// are several changes, and only then replaces or removes real files. A failure before that last
// phase leaves the saves as they were. The result is the first error, or empty when all went well.
std::string SaveStore::WriteBatch(Batch& batch, std::map<std::string, SaveFileStamp>& stamps) {
  std::error_code folderError;
  // The folder may have been deleted since it was opened. An error here is not examined, as the
  // steps below then fail and report it.
  if (!fs::is_directory(_folder, folderError)) fs::create_directories(_folder, folderError);
  std::vector<fs::path> temps(batch.changes.size());
  auto removeTemps = [&] {
    for (const fs::path& temp : temps) {
      if (!temp.empty()) _io->Remove(temp);
    }
  };
  const std::string pid = std::to_string(::getpid());
  auto tempBase = [&](const fs::path& target) {
    // For slot.es3, process 4321 and counter 7 this gives slot.es3.4321-7, to which the callers
    // add the temporary ending.
    return target.string() + "." + pid + "-" + std::to_string(++_tempCounter);
  };

  // Every damaged file is kept aside before anything can replace it.
  for (Change& change : batch.changes) {
    if (!change.damagedCopy) continue;
    const fs::path path = _folder / change.file;
    fs::path aside;
    SaveFileIo::Status status = WriteUnique(path.string() + std::string(kDamagedSuffix), *change.damagedCopy, aside);
    if (!status.Ok()) {
      KLOG_ERROR("save", "save file '{}' is damaged and cannot be moved aside: {}; it is left untouched",
                 path.string(), status.error);
      return "cannot keep a copy of '" + path.string() + "': " + status.error;
    }
    KLOG_WARN("save", "save file '{}' is damaged; moved it aside to '{}' before replacing it", path.string(),
              aside.string());
    // Reset once the copy is on disk, so a retry after a later failure does not make another.
    change.damagedCopy.reset();
  }

  // Every new version, complete and flushed, under a name of its own.
  for (std::size_t i = 0; i < batch.changes.size(); ++i) {
    const Change& change = batch.changes[i];
    // A deletion has no new version, and its empty name in temps is what removeTemps passes over.
    if (!change.document) continue;
    const fs::path path = _folder / change.file;
    // With `replace`, text that is not valid UTF-8 gets substitute characters instead of making
    // dump throw, which on this thread would end the program.
    const std::string text = change.document->dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
    SaveFileIo::Status status = WriteUnique(tempBase(path) + std::string(kTempSuffix), text, temps[i]);
    if (!status.Ok()) {
      temps[i].clear();  // WriteUnique removed what it wrote
      removeTemps();
      KLOG_ERROR("save", "cannot save '{}': {}; the file on disk is unchanged", path.string(), status.error);
      return "cannot save '" + path.string() + "': " + status.error;
    }
  }

  // Several files: the journal is the commit point.
  const fs::path journal = _folder / std::string(kJournalFileName);
  // A single rename is atomic by itself. With several, a crash between two of them would mix old
  // and new files, so the steps are stored first for Recover to finish. Saving a.es3 and deleting
  // b.es3 gives one line with the temporary's name, a tab and a.es3, and one with "-", a tab and
  // b.es3.
  const bool journaled = batch.changes.size() > 1;
  if (journaled) {
    std::string text = std::string(kJournalHeader) + "\n";
    for (std::size_t i = 0; i < batch.changes.size(); ++i) {
      text += batch.changes[i].document ? temps[i].filename().string() : std::string("-");
      text += "\t" + batch.changes[i].file + "\n";
    }
    fs::path journalTemp;
    SaveFileIo::Status status = WriteUnique(tempBase(journal) + std::string(kTempSuffix), text, journalTemp);
    if (status.Ok()) {
      status = _io->Rename(journalTemp, journal);
      if (!status.Ok()) _io->Remove(journalTemp);
    }
    // Must come before the first rename below: the journal has to survive a power loss that
    // strikes halfway through them.
    if (status.Ok()) status = _io->SyncDirectory(_folder);
    if (!status.Ok()) {
      // The journal may already be in place when the flush fails. Left there, it would make the
      // next start act on a commit that was reported as failed.
      if (Exists(journal)) _io->Remove(journal);
      removeTemps();
      KLOG_ERROR("save", "cannot commit {} save files in '{}': {}; the files on disk are unchanged",
                 batch.changes.size(), _folder.string(), status.error);
      return "cannot commit the saves in '" + _folder.string() + "': " + status.error;
    }
  }

  std::string error;
  // A failure does not stop the loop, so the other files still get their new versions; the writer
  // offers the whole batch for retry anyway.
  for (std::size_t i = 0; i < batch.changes.size(); ++i) {
    const Change& change = batch.changes[i];
    const fs::path path = _folder / change.file;
    SaveFileIo::Status status;
    if (change.document) {
      status = _io->Rename(temps[i], path);
      if (status.Ok()) temps[i].clear();
    } else if (Exists(path)) {
      status = _io->Remove(path);
    }
    if (!status.Ok()) {
      if (change.document) {
        KLOG_ERROR("save", "cannot save '{}': {}; the file on disk is unchanged", path.string(), status.error);
      } else {
        KLOG_ERROR("save", "cannot delete '{}': {}", path.string(), status.error);
      }
      if (error.empty()) error = "cannot save '" + path.string() + "': " + status.error;
    }
  }
  removeTemps();
  // The renames and removals are durable only after this flush. Its failure counts as a failed
  // batch and leads to a retry, although the new files are already visible.
  if (SaveFileIo::Status status = _io->SyncDirectory(_folder); !status.Ok()) {
    for (const Change& change : batch.changes) {
      KLOG_ERROR("save", "saved '{}' but {}; the change may not survive a power loss",
                 (_folder / change.file).string(), status.error);
    }
    if (error.empty()) error = "cannot flush '" + (_folder / batch.changes.front().file).string() + "': " + status.error;
  }
  // Kept until after the folder flush, so that a crash during the renames finds the list still
  // there.
  if (journaled) {
    _io->Remove(journal);
    _io->SyncDirectory(_folder);
  }
  // Taken after the renames, which may move a file's change time. A deleted file gets the stamp of
  // a missing one, matching its cached state.
  for (const Change& change : batch.changes) stamps[change.file] = CurrentStamp(_folder / change.file);
  return error;
}

fs::path DefaultSaveFolder() {
  // An empty variable counts as unset, otherwise the folder would be relative to the current one.
  // A value of /data gives /data/kestrova.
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
