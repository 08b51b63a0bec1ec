// The key/value save store: named files in one folder, each mapping keys to
// typed values (flags, numbers, strings, records and lists of records).
//
// A file is one JSON document:
//   {"format": "kestrova-save", "version": 1,
//    "entries": {"<key>": {"type": "<tag>", "value": <json>}}}
// Each file's document is kept in memory after its first read; reads see
// the store's own latest values, and a file changed on disk behind the store
// (told by its size, inode and times) is read again.
//
// Saves are grouped by player action: between BeginAction and EndAction
// (the engine wraps every frame in one) saves only change the documents in
// memory, and EndAction hands every file touched to one background writer
// as one commit. A commit of one file is a new file under a unique temporary
// name (O_EXCL, O_NOFOLLOW), fsync, rename over the old one, fsync of the
// folder. A commit of several files writes every new version first, then a
// small journal naming them (the commit point), then the renames, then
// removes the journal; a journal found when the folder is opened finishes
// its commit. A save outside any action is its own commit and waits for the
// disk. A commit that fails keeps the old files intact and is retried with
// the next one; the failure is logged and offered once to the game
// (TakeWriteProblem) so the player is told.
//
// The folder is locked (flock on "kestrova.lock") by the first store that
// uses it; another store or process on the same folder reads but never
// writes. Reads accept only regular files below a size cap. A damaged file
// reads as empty and a copy of it is kept before anything replaces it; a
// file from a newer format version is never touched.
// File names are plain names inside the folder: no '/', '\\', ".", ".." or
// empty name, no name ending in ".tmp" (the store's own temporaries) and
// neither of the store's own "kestrova.lock" and "kestrova.journal".
#pragma once

#include <sys/types.h>

#include <atomic>
#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/bounded_json.h"
#include "platform/fields.h"

namespace kestrova::platform {

// Identifies one version of a file on disk, so a file changed behind the
// store is noticed without reading it.
struct SaveFileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const SaveFileStamp&) const = default;
};

// The file steps the store is built from, so tests can make any of them fail.
class SaveFileIo {
 public:
  // Outcome of one step: empty `error` on success, else why it failed.
  struct Status {
    std::string error;
    bool alreadyExists = false;  // WriteAndSync: the name is taken
    bool Ok() const { return error.empty(); }
  };
  struct ReadResult {
    bool found = false;  // false with no error: there is no such file
    std::string content;
    std::string error;        // the file exists but could not be read
    bool notAFile = false;    // with `error`: a folder, link, FIFO or device is in the way
    SaveFileStamp stamp;      // of the file read
  };

  // Reads refuse files larger than this: no save of the game comes near it.
  static constexpr std::int64_t kMaxFileBytes = 64 << 20;

  virtual ~SaveFileIo() = default;
  // Creates `path`, which must not exist yet (never through a symbolic
  // link), writes all of `data` and flushes it to disk.
  virtual Status WriteAndSync(const std::filesystem::path& path, std::string_view data) = 0;
  // Replaces `to` with `from` in one step.
  virtual Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Flushes a folder's entries (created, renamed, removed names) to disk.
  virtual Status SyncDirectory(const std::filesystem::path& folder) = 0;
  virtual Status Remove(const std::filesystem::path& path) = 0;
  // Reads a regular file of at most kMaxFileBytes, never through a link.
  virtual ReadResult Read(const std::filesystem::path& path) = 0;
};

// The real file steps, on POSIX calls.
class PosixSaveFileIo final : public SaveFileIo {
 public:
  Status WriteAndSync(const std::filesystem::path& path, std::string_view data) override;
  Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Status SyncDirectory(const std::filesystem::path& folder) override;
  Status Remove(const std::filesystem::path& path) override;
  ReadResult Read(const std::filesystem::path& path) override;
};

template <class T>
concept HasSaveTypeName = requires {
  { T::kSaveTypeName } -> std::convertible_to<std::string_view>;
};

// The type tag stored beside each value. A value stored under another tag
// reads as missing, so a key reused for another type never half-loads.
template <class T>
struct SaveTypeTag {
  static std::string Name() {
    if constexpr (std::is_same_v<T, bool>) {
      return "bool";
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
      return "int";
    } else if constexpr (std::is_floating_point_v<T>) {
      return "float";
    } else if constexpr (std::is_same_v<T, std::string>) {
      return "string";
    } else if constexpr (IsVector<T>::value) {
      return "list<" + SaveTypeTag<typename T::value_type>::Name() + ">";
    } else {
      static_assert(HasSaveTypeName<T>,
                    "a saved record must declare `static constexpr std::string_view kSaveTypeName`");
      return std::string(T::kSaveTypeName);
    }
  }
};

class SaveStore {
 public:
  static constexpr int kFormatVersion = 1;
  // What a save file may be: its size, and how deep arrays and objects nest
  // in it (a deeper file reads as damaged, so no later save has to walk it).
  static constexpr JsonLimits kLimits{64u << 20, 64};
  static constexpr std::string_view kLockFileName = "kestrova.lock";
  static constexpr std::string_view kJournalFileName = "kestrova.journal";

  // Nothing touches the disk yet. A null `io` means the real files.
  explicit SaveStore(std::filesystem::path folder, std::unique_ptr<SaveFileIo> io = nullptr);
  // Commits what is pending and waits for the writer.
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Creates and locks the folder, finishes a commit a journal names and
  // removes leftover temporaries. Done by the first read or save anyway;
  // callers that must know at once whether the folder is theirs call it
  // first. False (see LockProblem) when another store holds the folder.
  bool Open();
  // Why this store may not write (the folder is another's), or empty.
  const std::string& LockProblem() const { return _lockProblem; }

  // Saves between BeginAction and the matching EndAction form one commit,
  // handed to the writer by the outermost EndAction. Nested pairs are fine.
  void BeginAction() { ++_actionDepth; }
  void EndAction();
  bool InAction() const { return _actionDepth > 0; }
  // Hands every pending change to the writer as one commit; false when the
  // folder is another's and nothing could be handed over.
  bool Commit();
  // Waits until the writer has done everything handed to it; true when all
  // of it reached the disk.
  bool WaitForWriter();
  // Waits until the writer has done every commit handed to it so far. Safe
  // from any thread (a quit signal's): it touches nothing of the main thread.
  void FinishWrites();
  // The first write failure since the saves last all succeeded, once: the
  // game shows it to the player. Empty when there is nothing new to tell.
  std::string TakeWriteProblem();
  // Nothing handed to the writer is left to do and no failure waits to be
  // told (TakeWriteProblem): nothing about the saves changes until the next
  // commit.
  bool IsSettled() const;
  // How many files were read from disk so far (each read is a whole file).
  std::uint64_t DiskReads() const { return _diskReads; }
  // How many commits have been handed to the writer so far.
  std::uint64_t CommitsHanded() const { return _nextSeq - 1; }
  // A test aid: called on the writer thread after each commit that reached
  // the disk (new files renamed into place, the folder flushed, a journal
  // removed) with how many have so far, before the writer takes the next.
  // Set it before the first save.
  void SetCommittedHook(std::function<void(std::uint64_t committed)> hook);

  // Writes `value` under `key` in `file`, keeping the file's other keys.
  // Inside an action the change is pending and true means it was accepted;
  // outside one it is committed at once and true means it is on disk.
  // False (and logged) when nothing was saved.
  template <class T>
  bool Save(std::string_view key, const T& value, std::string_view file) {
    return SaveJson(key, SaveTypeTag<T>::Name(), ToJson(value), file);
  }

  // The value under `key`, or nullopt when the file or key is missing, the
  // value has another type or does not read as T (the last two are logged).
  // A list keeps the elements that read; each one dropped is logged with its
  // index.
  template <class T>
  std::optional<T> Load(std::string_view key, std::string_view file) const {
    const std::string tag = SaveTypeTag<T>::Name();
    std::optional<Json> json = LoadJson(key, tag, file);
    if (!json) return std::nullopt;
    if constexpr (IsVector<T>::value) {
      if (json->is_array()) return LoadElements<T>(*json, key, file);
    }
    T value{};
    std::vector<FieldError> errors;
    if (!FromJson(*json, value, &errors)) {
      ReportUnreadableValue(key, tag, file, errors);
      return std::nullopt;
    }
    return value;
  }

  // The same on raw JSON with an explicit type tag (a temporary is moved in).
  bool SaveJson(std::string_view key, std::string_view typeTag, Json&& value, std::string_view file);
  bool SaveJson(std::string_view key, std::string_view typeTag, const Json& value, std::string_view file) {
    return SaveJson(key, typeTag, Json(value), file);
  }
  std::optional<Json> LoadJson(std::string_view key, std::string_view typeTag, std::string_view file) const;

  // Whether a readable `file` holds `key` (of any type).
  bool KeyExists(std::string_view key, std::string_view file) const;
  // Whether `file` exists at all, readable or not.
  bool FileExists(std::string_view file) const;
  // Whether `file` is there but damaged (it reads as empty; a copy is kept
  // before anything replaces it).
  bool FileDamaged(std::string_view file) const;
  // Removes `file`, like a save (pending inside an action). True when it is
  // gone afterwards (also when there was none).
  bool DeleteFile(std::string_view file);

  const std::filesystem::path& Folder() const { return _folder; }
  // The save files of the folder (plain files named *.es3), sorted by name,
  // with the pending changes.
  std::vector<std::string> FileNames() const;
  // Every key of `file` with its value (without type tags); nullopt when the
  // file is missing, damaged, unreadable or from a newer version.
  std::optional<Json> Entries(std::string_view file) const;

 private:
  enum class State { Missing, Valid, Damaged, Newer, Unreadable, NotAFile };
  // One file as the store knows it: read once, then changed in memory.
  struct Cached {
    State state = State::Missing;
    // Valid: the whole document. A commit hands the writer this same
    // document, not a copy; a change while the writer may still be writing
    // it copies it first (MutableDocument).
    std::shared_ptr<Json> json = std::make_shared<Json>();
    std::string problem;  // Damaged, Newer, Unreadable, NotAFile: what is wrong
    std::string damagedBytes;  // Damaged: the file as found, kept before a replace
    bool copyDamaged = false;  // the next commit writes damagedBytes aside first
    bool dirty = false;        // changed since last handed to the writer
    bool owed = false;         // its last commit failed: goes with the next one
    std::uint64_t handedSeq = 0;  // the last commit that carried this file
    bool stampAdopted = true;     // `stamp` is that of the last write handed over
    SaveFileStamp stamp;          // the disk version this entry matches
  };
  // One file of a commit: the new document (nullopt: remove the file) and
  // the damaged file's bytes to keep aside before replacing it.
  struct Change {
    std::string file;
    std::shared_ptr<const Json> document;
    std::optional<std::string> damagedCopy;
  };
  struct Batch {
    std::uint64_t seq = 0;
    std::uint64_t epoch = 0;  // failures seen when it was built
    std::vector<Change> changes;
  };

  // The full path of a plain file name; nullopt (logged) for anything that
  // could reach outside the folder or clash with the store's own files.
  std::optional<std::filesystem::path> PathOf(std::string_view file) const;
  // The entry of `file`, read from disk when unknown or changed behind the store.
  Cached& Entry(const std::string& file, const std::filesystem::path& path) const;
  // The entry's document to change in place; a copy of it first while a
  // commit handed to the writer may still be reading it.
  Json& MutableDocument(Cached& entry);
  // Whether this store may write; logs why not.
  bool Writable(std::string_view what, const std::filesystem::path& path);
  // The end of a change outside any action: commit and wait.
  bool Settle();
  // Hands the pending changes over; files whose commit failed go along, and
  // alone only when `evenIfOnlyOwed` (so a failing disk is not retried every frame).
  bool CommitPending(bool evenIfOnlyOwed);
  // Marks the files whose commit failed as pending again (under _mutex).
  void MergeRetriesLocked() const;
  void ReportUnreadableValue(std::string_view key, std::string_view typeTag, std::string_view file,
                             const std::vector<FieldError>& errors) const;
  void ReportDroppedElement(std::string_view key, std::string_view file, std::size_t index,
                            const std::vector<FieldError>& errors) const;
  // Keeps a copy of `file` as it is now beside it ("<file>.damaged"), unless
  // one with the same bytes is already there.
  void KeepCopy(std::string_view file) const;

  template <class T>
  T LoadElements(const Json& array, std::string_view key, std::string_view file) const {
    T list;
    list.reserve(array.size());
    bool dropped = false;
    for (std::size_t i = 0; i < array.size(); ++i) {
      typename T::value_type element{};
      std::vector<FieldError> errors;
      if (FromJson(array[i], element, &errors)) {
        list.push_back(std::move(element));
      } else {
        ReportDroppedElement(key, file, i, errors);
        dropped = true;
      }
    }
    // The next save writes the list without them: the file as it was stays beside it.
    if (dropped) KeepCopy(file);
    return list;
  }
  bool OpenFolder(bool create);
  void Recover();

  // ---- writer thread ----
  void WriterLoop();
  // Writes one commit; empty on success, else what failed.
  std::string WriteBatch(Batch& batch, std::map<std::string, SaveFileStamp>& stamps);
  SaveFileIo::Status WriteUnique(const std::string& base, std::string_view data, std::filesystem::path& written);

  std::filesystem::path _folder;
  std::unique_ptr<SaveFileIo> _io;
  std::string _lockProblem;
  int _lockFd = -1;
  bool _opened = false;  // the folder was found (and locked) or created
  int _actionDepth = 0;
  mutable std::map<std::string, Cached, std::less<>> _files;
  mutable std::uint64_t _diskReads = 0;
  std::uint64_t _nextSeq = 1;
  std::uint64_t _tempCounter = 0;  // writer thread only

  // Shared with the writer, under _mutex.
  mutable std::mutex _mutex;
  std::condition_variable _wake;  // the writer: work or stop
  std::condition_variable _done;  // waiters: a commit finished
  std::deque<Batch> _queue;
  bool _stopping = false;
  bool _busy = false;  // the writer is inside a commit
  std::uint64_t _doneSeq = 0;
  std::uint64_t _lastFailedSeq = 0;
  std::uint64_t _failEpoch = 0;
  mutable std::map<std::string, std::optional<std::string>> _retry;  // file -> damaged copy still owed
  std::map<std::string, SaveFileStamp> _writtenStamps;
  bool _problemOpen = false;  // a failure the saves have not recovered from yet
  std::string _unreportedProblem;
  std::function<void(std::uint64_t)> _committedHook;
  std::uint64_t _committed = 0;  // writer thread only: commits that reached the disk
  std::thread _writer;  // last: started once everything above exists
};

// $XDG_DATA_HOME/kestrova, or $HOME/.local/share/kestrova when it is unset or empty.
std::filesystem::path DefaultSaveFolder();

}  // namespace kestrova::platform
