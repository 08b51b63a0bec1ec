// Content packages: zip archives of pictures and texts that a stage looks up by
// name at run time.
//
// A package is read whole into memory and opened there; nothing is ever
// unpacked to disk. Entries are indexed when the package loads and decoded on
// first request, then cached in the package:
//
//   "icons/apple.png", "apple.png"   -> the texture asset "apple"
//   "hints.txt", "data/hints.tsv"    -> the text asset "hints" (also ".json")
//
// An asset's name is its entry's file name without folders and without the
// extension (extensions are matched case-insensitively, names exactly).
// Textures and texts are separate kinds, so "apple.png" and "apple.txt" can
// both exist. When two entries of one kind give the same name, the first
// entry in the archive wins and a warning names the one that is ignored.
// Entries of other types are ignored.
//
// A package whose archive is unreadable, too big (AssetPackageLimits) or holds
// an entry whose name could escape a folder ("..", a leading '/', a '\\', a
// ':' as in drive letters) does not load at all; the log says which file and
// which entry.
//
// Objects handed out are shared: a holder keeps its texture or text as long as
// it wants. Unloading a package with `unloadAllLoadedObjects` destroys them:
// every object the package handed out is emptied in place (a texture becomes
// 0x0 with no pixels, so Texture::IsValid() turns false; a text becomes "") and
// its memory is freed. Unloading without it leaves handed-out objects intact.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/task.h"
#include "platform/weak.h"

namespace kestrova::platform {

// A decoded picture: RGBA, 8 bits per channel, rows from top to bottom.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

  // False for an empty texture, such as one destroyed by its package's unload.
  bool IsValid() const {
    return width > 0 && height > 0 &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  }
};

// The asset types a package can hand out: textures and texts.
template <class T>
concept PackageAsset = std::same_as<T, Texture> || std::same_as<T, std::string>;

enum class AssetKind { Texture, Text };

// Size caps that guard against oversized or hostile archives.
struct AssetPackageLimits {
  std::uint64_t maxArchiveBytes = 256ull << 20;  // the package file itself
  std::uint64_t maxTotalBytes = 256ull << 20;    // all entries, uncompressed
  std::uint64_t maxEntryBytes = 64ull << 20;     // one entry, uncompressed
  std::uint64_t maxEntries = 65536;
  std::uint64_t maxTextureBytes = 64ull << 20;  // one decoded texture (4096 x 4096 RGBA)
};

class AssetPackage : public Lifetime {
  struct Key {};  // only Open makes packages

 public:
  // Opens an archive held in `bytes`. `source` names it in log lines (the
  // file path). Returns null, with the reason logged, when it is refused.
  static std::unique_ptr<AssetPackage> Open(std::string name, std::string bytes, std::string source,
                                            const AssetPackageLimits& limits);

  AssetPackage(Key, std::string name, std::string source, const AssetPackageLimits& limits);
  ~AssetPackage() override;
  AssetPackage(const AssetPackage&) = delete;
  AssetPackage& operator=(const AssetPackage&) = delete;

  const std::string& Name() const { return _name; }
  const std::string& Source() const { return _source; }

  bool HasAsset(std::string_view assetName, AssetKind kind) const;
  // Names of the assets of one kind, sorted.
  std::vector<std::string> AssetNames(AssetKind kind) const;

  // The asset, decoded on first request; null when the package has no such
  // asset or its data is corrupt (logged once, at the first request).
  std::shared_ptr<const Texture> LoadTexture(std::string_view assetName);
  std::shared_ptr<const std::string> LoadText(std::string_view assetName);

  template <PackageAsset T>
  std::shared_ptr<const T> LoadAsset(std::string_view assetName) {
    if constexpr (std::same_as<T, Texture>) {
      return LoadTexture(assetName);
    } else {
      return LoadText(assetName);
    }
  }

  // An asynchronous load as a timed task: waits one frame, then loads the
  // asset (nothing if the package was unloaded meanwhile) and passes it to
  // `onLoaded` when that is set.
  template <PackageAsset T>
  static Task LoadAssetAsync(Weak<AssetPackage> package, std::string assetName,
                             std::function<void(std::shared_ptr<const T>)> onLoaded);

  // Empties every object handed out so far and drops the cache (see above).
  void DestroyLoadedObjects();

 private:
  struct Archive;
  struct Entry {
    std::uint64_t index = 0;  // in the archive
    std::string entryName;
    bool failed = false;  // decoding failed once: not tried again
    std::shared_ptr<Texture> texture;
    std::shared_ptr<std::string> text;
  };
  using EntryMap = std::map<std::string, Entry, std::less<>>;

  bool Index(std::string bytes);
  bool ReadEntry(const Entry& entry, std::string& out);
  EntryMap& Entries(AssetKind kind) { return kind == AssetKind::Texture ? _textures : _texts; }
  const EntryMap& Entries(AssetKind kind) const { return kind == AssetKind::Texture ? _textures : _texts; }

  std::string _name;
  std::string _source;
  AssetPackageLimits _limits;
  std::unique_ptr<Archive> _archive;
  EntryMap _textures;
  EntryMap _texts;
};

template <PackageAsset T>
Task AssetPackage::LoadAssetAsync(Weak<AssetPackage> package, std::string assetName,
                                  std::function<void(std::shared_ptr<const T>)> onLoaded) {
  co_await NextFrame{};
  std::shared_ptr<const T> asset;
  if (AssetPackage* loaded = package.Get()) asset = loaded->LoadAsset<T>(assetName);
  if (onLoaded) onLoaded(std::move(asset));
}

// The engine's list of loaded packages, found by name.
class AssetPackages {
 public:
  explicit AssetPackages(AssetPackageLimits limits = {}) : _limits(limits) {}
  ~AssetPackages();
  AssetPackages(const AssetPackages&) = delete;
  AssetPackages& operator=(const AssetPackages&) = delete;

  const AssetPackageLimits& Limits() const { return _limits; }
  // Applies to packages loaded from now on.
  void SetLimits(const AssetPackageLimits& limits) { _limits = limits; }

  // Reads `file` and adds it to the list under `name`. Returns null, with the
  // reason logged, when the file cannot be read, the archive is refused or a
  // package of that name is already loaded.
  AssetPackage* Load(std::string name, const std::filesystem::path& file);
  // The loaded package with exactly this name (case-sensitive), or null.
  AssetPackage* Find(std::string_view name) const;
  // Unloads the package of that name; false when none is loaded.
  bool Unload(std::string_view name, bool unloadAllLoadedObjects);
  // Changes whenever a package is loaded or unloaded (what can be drawn changed).
  std::uint64_t Version() const { return _version; }
  void UnloadAll(bool unloadAllLoadedObjects);
  // In load order.
  std::vector<std::string> LoadedNames() const;
  std::size_t Count() const { return _packages.size(); }

 private:
  AssetPackageLimits _limits;
  std::vector<std::unique_ptr<AssetPackage>> _packages;
  std::uint64_t _version = 0;
};

// ---- authoring (tools and tests) ----

struct PackageFileEntry {
  std::string name;   // path inside the archive, '/' separated
  std::string bytes;  // content
};

// Writes a zip archive with these entries (compressed, in this order).
// Returns false, with the reason logged, on failure.
bool WriteAssetPackage(const std::filesystem::path& file, const std::vector<PackageFileEntry>& entries);

// Encodes an RGBA texture as PNG; empty when the texture is not valid.
std::string EncodePng(const Texture& texture);

// Decodes a PNG held in memory into a texture named `name`; null, with a
// warning naming `where` (the file), when it is unreadable or decodes to more
// than `maxBytes`.
std::shared_ptr<Texture> DecodePngTexture(const std::string& bytes, const std::string& name, std::string_view where,
                                          std::uint64_t maxBytes = AssetPackageLimits{}.maxTextureBytes);

}  // namespace kestrova::platform
