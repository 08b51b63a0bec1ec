// The key/value save store: named files in one folder, each mapping keys to
// typed values (flags, numbers, strings, records and lists of records).
//
// A file is one JSON document:
//   {"format": "kestrova-save", "version": 1,
//    "entries": {"<key>": {"type": "<tag>", "value": <json>}}}
// Every save replaces the whole file atomically (temporary file, fsync,
// rename, fsync of the folder), so a crash or a full disk leaves either the
// previous or the new complete file. A damaged file reads as empty and is
// moved aside before anything replaces it; a file from a newer format version
// is never touched. Nothing is cached: every read goes to the disk.
// File names are plain names inside the folder: no '/', '\\', ".", ".." or
// empty name, and no name ending in ".tmp" (the store's own temporaries).
#pragma once

#include <concepts>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/bounded_json.h"
#include "platform/fields.h"

namespace kestrova::platform {

// The file steps the store is built from, so tests can make any of them fail.
class SaveFileIo {
 public:
  // Outcome of one step: empty `error` on success, else why it failed.
  struct Status {
    std::string error;
    bool Ok() const { return error.empty(); }
  };
  struct ReadResult {
    bool found = false;  // false with no error: there is no such file
    std::string content;
    std::string error;  // the file exists but could not be read
  };

  virtual ~SaveFileIo() = default;
  // Creates or truncates `path`, writes all of `data` and flushes it to disk.
  virtual Status WriteAndSync(const std::filesystem::path& path, std::string_view data) = 0;
  // Replaces `to` with `from` in one step.
  virtual Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Flushes a folder's entries (created, renamed, removed names) to disk.
  virtual Status SyncDirectory(const std::filesystem::path& folder) = 0;
  virtual Status Remove(const std::filesystem::path& path) = 0;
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

  // `folder` is created on the first save. A null `io` means the real files.
  explicit SaveStore(std::filesystem::path folder, std::unique_ptr<SaveFileIo> io = nullptr);

  // Writes `value` under `key` in `file`, keeping the file's other keys.
  // Returns false (and logs) when nothing was saved.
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

  // The same on raw JSON with an explicit type tag.
  bool SaveJson(std::string_view key, std::string_view typeTag, const Json& value, std::string_view file);
  std::optional<Json> LoadJson(std::string_view key, std::string_view typeTag, std::string_view file) const;

  // Whether a readable `file` holds `key` (of any type).
  bool KeyExists(std::string_view key, std::string_view file) const;
  // Whether `file` exists at all, readable or not.
  bool FileExists(std::string_view file) const;
  // Removes `file`. True when it is gone afterwards (also when there was none).
  bool DeleteFile(std::string_view file);

  const std::filesystem::path& Folder() const { return _folder; }
  // The save files of the folder (plain files named *.es3), sorted by name.
  std::vector<std::string> FileNames() const;
  // Every key of `file` with its value (without type tags); nullopt when the
  // file is missing, damaged, unreadable or from a newer version.
  std::optional<Json> Entries(std::string_view file) const;

 private:
  // The full path of a plain file name; nullopt (logged) for anything that
  // could reach outside the folder or clash with the store's temporaries.
  std::optional<std::filesystem::path> PathOf(std::string_view file) const;
  bool MoveAside(const std::filesystem::path& path, const std::string& problem);
  bool WriteAtomically(const std::filesystem::path& path, const std::string& text);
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

  std::filesystem::path _folder;
  std::unique_ptr<SaveFileIo> _io;
};

// $XDG_DATA_HOME/kestrova, or $HOME/.local/share/kestrova when it is unset or empty.
std::filesystem::path DefaultSaveFolder();

}  // namespace kestrova::platform
