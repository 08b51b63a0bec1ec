/*
 * Reads textures and texts out of zip archives held in memory, and writes such archives. Opening a
 * package walks the archive's entries and checks names, sizes, encryption and compression, so one
 * refused entry fails the whole package; what it keeps is an index from asset name to entry.
 * Contents are unpacked at the first request for an asset, and the result or the failure then
 * answers later requests. A registry owns the open packages, refuses a second one of the same name
 * and raises a version number when its list changes. Loaded objects are shared, so they can
 * outlive their package unless the unload asks for them to be emptied.
 */
#include "platform/asset_package.h"

#include <png.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/log.h"

namespace kestrova::platform {
namespace {

constexpr const char* kLog = "assets";

// Changes just the letters A to Z, whatever the locale; bytes of multi-byte characters pass
// through as they are.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Why an entry name is refused, or null when it is safe. Names are never used
// as file paths, but a package holding such names was not made by our tools.
const char* UnsafeNameReason(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.front() == '/') return "the name is an absolute path";
  if (name.find('\\') != std::string_view::npos) return "the name holds a backslash";
  if (name.find(':') != std::string_view::npos) return "the name holds a drive letter or a colon";
  // Matches the two dots anywhere, not just as a path part, so "a..b.png" is refused as well as
  // "../b.png".
  if (name.find("..") != std::string_view::npos) return "the name holds \"..\"";
  return nullptr;
}

enum class EntryType { Texture, Text, Other };

// Takes the extension without its dot and in either case: "PNG" gives Texture. Other is no error;
// such entries stay in the archive but get no asset name.
EntryType TypeOf(std::string_view extension) {
  const std::string ext = LowerAscii(extension);
  if (ext == "png") return EntryType::Texture;
  if (ext == "txt" || ext == "tsv" || ext == "json") return EntryType::Text;
  return EntryType::Other;
}

// The archive is opened for reading, so there is nothing to write back; discarding frees the
// handle without the failure path that zip_close has.
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Decodes a PNG held in memory; null (with a warning) when it is corrupt or
// bigger than the cap.
std::shared_ptr<Texture> DecodePng(const std::string& bytes, const std::string& assetName, std::string_view where,
                                   std::uint64_t maxBytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    KLOG_WARN(kLog, "{}: not a readable PNG: {}", where, image.message);
    png_image_free(&image);
    return nullptr;
  }
  // Asks libpng to convert whatever the file holds to 8-bit RGBA. The 4 bytes per pixel in the
  // size below depend on this format: a 3x2 picture takes 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  // Worked out in 64 bits from the header alone, so an oversized picture is turned away before any
  // pixel memory is allocated.
  const std::uint64_t size = std::uint64_t{image.width} * image.height * 4;
  if (size == 0 || size > maxBytes) {
    KLOG_WARN(kLog, "{}: a {}x{} picture is over the cap of {} decoded bytes", where, image.width, image.height,
              maxBytes);
    png_image_free(&image);
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->name = assetName;
  texture->width = static_cast<int>(image.width);
  texture->height = static_cast<int>(image.height);
  texture->pixels.resize(static_cast<std::size_t>(size));
  // Frees the image whether it succeeds or not.
  if (!png_image_finish_read(&image, nullptr, texture->pixels.data(), 0, nullptr)) {
    KLOG_WARN(kLog, "{}: corrupt PNG data: {}", where, image.message);
    return nullptr;
  }
  return texture;
}

// Fills `out` with the whole file, or returns false with the reason in `error`. It logs nothing
// itself; the caller adds the package name and reports.
bool ReadFile(const std::filesystem::path& file, std::uint64_t maxBytes, std::string& out, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read the file: " + ec.message();
    return false;
  }
  if (size > maxBytes) {
    error = "the file has " + std::to_string(size) + " bytes, over the cap of " + std::to_string(maxBytes);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The size is tested again because the file may have grown since file_size looked at it.
  if (in.bad() || out.size() > maxBytes) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

}  // namespace

// The open archive and the memory it reads from (which must outlive it).
struct AssetPackage::Archive {
  std::string bytes;
  // Declared after `bytes` so that it is destroyed first: members go in reverse order, and the
  // archive still points into that buffer.
  std::unique_ptr<zip_t, ZipDiscard> handle;
};

AssetPackage::AssetPackage(Key, std::string name, std::string source, const AssetPackageLimits& limits)
    : _name(std::move(name)), _source(std::move(source)), _limits(limits) {}

// Defined here, where Archive is a complete type, because destroying the owning pointer needs its
// full definition.
AssetPackage::~AssetPackage() = default;

// Index logs the exact cause of a failure; this adds which package was lost and returns null,
// freeing the half-built package.
std::unique_ptr<AssetPackage> AssetPackage::Open(std::string name, std::string bytes, std::string source,
                                                 const AssetPackageLimits& limits) {
  auto package = std::make_unique<AssetPackage>(Key{}, std::move(name), std::move(source), limits);
  if (!package->Index(std::move(bytes))) {
    KLOG_ERROR(kLog, "{}: asset package \"{}\" was not loaded", package->_source, package->_name);
    return nullptr;
  }
  return package;
}

// Takes over the archive's bytes, opens them and fills the asset maps. It returns false at the
// first broken rule, and the maps may then be partly filled, so the package must be dropped, as
// Open does.
bool AssetPackage::Index(std::string bytes) {
  if (bytes.size() > _limits.maxArchiveBytes) {
    KLOG_ERROR(kLog, "{}: the archive has {} bytes, over the cap of {}", _source, bytes.size(),
               _limits.maxArchiveBytes);
    return false;
  }
  if (bytes.empty()) {
    // libzip would take no bytes for an empty archive; a zip file has at
    // least its end record.
    KLOG_ERROR(kLog, "{}: the file is empty, not a zip archive", _source);
    return false;
  }
  _archive = std::make_unique<Archive>();
  // Moved to their final place before libzip gets the address. Moving a string afterwards could
  // change where its data lies, since short strings are stored inside the object.
  _archive->bytes = std::move(bytes);

  zip_error_t error;
  zip_error_init(&error);
  // The 0 means libzip does not free the buffer; it stays owned by the Archive.
  zip_source_t* source = zip_source_buffer_create(_archive->bytes.data(), _archive->bytes.size(), 0, &error);
  zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!za) {
    KLOG_ERROR(kLog, "{}: not a readable zip archive: {}", _source, zip_error_strerror(&error));
    // A failed open leaves the source with the caller, while a successful one hands it to the
    // archive. That is why it is freed on this path alone.
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);
  _archive->handle.reset(za);

  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > _limits.maxEntries) {
    KLOG_ERROR(kLog, "{}: the archive has {} entries, over the cap of {}", _source, count, _limits.maxEntries);
    return false;
  }
  std::uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Name and size must both be known, since the checks below and the later read rely on them.
    if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) {
      KLOG_ERROR(kLog, "{}: entry #{} cannot be read: {}", _source, i, zip_strerror(za));
      return false;
    }
    const std::string entryName = st.name;
    if (const char* reason = UnsafeNameReason(entryName)) {
      KLOG_ERROR(kLog, "{}: entry \"{}\" is refused: {}", _source, entryName, reason);
      return false;
    }
    if (st.size > _limits.maxEntryBytes) {
      KLOG_ERROR(kLog, "{}: entry \"{}\" has {} bytes, over the cap of {} per entry", _source, entryName, st.size,
                 _limits.maxEntryBytes);
      return false;
    }
    // Added up entry by entry and tested each time, so many entries that each pass their own cap
    // still cannot exceed the total. With a total cap of 100, sizes 60 and 50 stop at the second
    // entry with 110.
    total += st.size;
    if (total > _limits.maxTotalBytes) {
      KLOG_ERROR(kLog, "{}: entry \"{}\" brings the archive to {} bytes, over the cap of {}", _source, entryName,
                 total, _limits.maxTotalBytes);
      return false;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      KLOG_ERROR(kLog, "{}: entry \"{}\" is encrypted", _source, entryName);
      return false;
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
      KLOG_ERROR(kLog, "{}: entry \"{}\" uses an unsupported compression method", _source, entryName);
      return false;
    }

    // Folders are skipped only here, after the checks, so they count towards the entry cap and
    // their names must pass too. The name is not empty at this point, which back() requires.
    if (entryName.back() == '/') continue;  // a folder
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken.
    const std::string_view fileName = std::string_view(entryName).substr(entryName.rfind('/') + 1);
    const auto dot = fileName.rfind('.');
    // No dot means no type, and a leading dot as the only one (".png") would leave an empty asset
    // name; both are skipped.
    if (dot == std::string_view::npos || dot == 0) continue;
    const EntryType type = TypeOf(fileName.substr(dot + 1));
    if (type == EntryType::Other) continue;
    // Folder and last extension are dropped: "ui/Door.v2.png" becomes "Door.v2". Two files in
    // different folders can therefore claim the same name.
    const std::string assetName(fileName.substr(0, dot));
    EntryMap& map = Entries(type == EntryType::Texture ? AssetKind::Texture : AssetKind::Text);
    // The first entry in archive order keeps the name. Textures and texts are looked up apart, so
    // "Door.png" and "Door.txt" can both be kept, while "Door.txt" and "Door.json" clash.
    auto [it, added] = map.try_emplace(assetName);
    if (!added) {
      KLOG_WARN(kLog, "{}: entry \"{}\" is ignored: asset \"{}\" already comes from \"{}\"", _source, entryName,
                assetName, it->second.entryName);
      continue;
    }
    it->second.index = i;
    it->second.entryName = entryName;
  }
  return true;
}

// Unpacks one entry into `out` and returns true only when the data has exactly the declared length
// and reads without error. If a read fails midway `out` is cleared, so partial data is not handed
// on.
bool AssetPackage::ReadEntry(const Entry& entry, std::string& out) {
  zip_t* za = _archive->handle.get();
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, entry.index, 0, &st) != 0) return false;
  zip_file_t* file = zip_fopen_index(za, entry.index, 0);
  if (!file) {
    KLOG_WARN(kLog, "{}: entry \"{}\" cannot be opened: {}", _source, entry.entryName, zip_strerror(za));
    return false;
  }
  // Never more than the size the archive declared (which passed the caps);
  // reading on to the end lets the archive check the data's checksum.
  out.assign(static_cast<std::size_t>(st.size), '\0');
  std::uint64_t got = 0;
  bool ok = true;
  for (;;) {
    char probe = 0;
    // Once the declared bytes are in, reads go to a one-byte probe instead of the buffer. For an
    // entry of 10 bytes, the read after the tenth asks for 1 more: 0 back means the end, 1 means
    // undeclared data.
    char* at = got < st.size ? out.data() + got : &probe;
    const zip_uint64_t want = got < st.size ? st.size - got : 1;
    const zip_int64_t n = zip_fread(file, at, want);
    if (n < 0) {
      KLOG_WARN(kLog, "{}: entry \"{}\" is corrupt: {}", _source, entry.entryName, zip_file_strerror(file));
      ok = false;
      break;
    }
    if (n == 0) break;
    if (got >= st.size) {
      KLOG_WARN(kLog, "{}: entry \"{}\" holds more data than it declares", _source, entry.entryName);
      ok = false;
      break;
    }
    got += static_cast<std::uint64_t>(n);
  }
  zip_fclose(file);
  if (ok && got != st.size) {
    KLOG_WARN(kLog, "{}: entry \"{}\" is shorter than it declares", _source, entry.entryName);
    ok = false;
  }
  if (!ok) out.clear();
  return ok;
}

// Looks at the index alone, so true does not promise that the asset can be decoded.
bool AssetPackage::HasAsset(std::string_view assetName, AssetKind kind) const {
  return Entries(kind).find(assetName) != Entries(kind).end();
}

std::vector<std::string> AssetPackage::AssetNames(AssetKind kind) const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : Entries(kind)) names.push_back(name);
  return names;
}

std::shared_ptr<const Texture> AssetPackage::LoadTexture(std::string_view assetName) {
  auto it = _textures.find(assetName);
  if (it == _textures.end()) return nullptr;
  Entry& entry = it->second;
  // A past failure returns null here without reading or warning again; the mark is lifted by
  // DestroyLoadedObjects. Repeated calls share one texture.
  if (entry.texture || entry.failed) return entry.texture;
  std::string bytes;
  if (ReadEntry(entry, bytes)) {
    entry.texture = DecodePng(bytes, it->first, _source + ": entry \"" + entry.entryName + "\"", _limits.maxTextureBytes);
  }
  entry.failed = !entry.texture;
  return entry.texture;
}

std::shared_ptr<const std::string> AssetPackage::LoadText(std::string_view assetName) {
  auto it = _texts.find(assetName);
  if (it == _texts.end()) return nullptr;
  Entry& entry = it->second;
  if (entry.text || entry.failed) return entry.text;
  std::string bytes;
  if (ReadEntry(entry, bytes)) {
    // A UTF-8 byte-order mark is not part of the text.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    // An empty entry still gives a non-null pointer to an empty string, so null is kept for
    // unknown names and failed reads.
    entry.text = std::make_shared<std::string>(std::move(bytes));
  }
  entry.failed = !entry.text;
  return entry.text;
}

// Empties the objects themselves, not just the package's references, so anyone still holding a
// texture or text sees it become empty. Clearing `failed` lets a later load start afresh and make
// a new object.
void AssetPackage::DestroyLoadedObjects() {
  for (auto& [name, entry] : _textures) {
    if (entry.texture) {
      entry.texture->width = 0;
      entry.texture->height = 0;
      // Swapping with an empty vector gives the memory back at once; clear() would keep the
      // capacity.
      std::vector<std::uint8_t>().swap(entry.texture->pixels);
    }
    entry.texture.reset();
    entry.failed = false;
  }
  for (auto& [name, entry] : _texts) {
    if (entry.text) std::string().swap(*entry.text);
    entry.text.reset();
    entry.failed = false;
  }
}

// ---- AssetPackages ----

AssetPackages::~AssetPackages() = default;

// The returned pointer is owned by the registry and stays valid until the package is unloaded;
// loading more packages moves the list's pointers, not the packages. Null means the name is taken
// or the file was refused, and the version is then unchanged.
AssetPackage* AssetPackages::Load(std::string name, const std::filesystem::path& file) {
  const std::string source = file.string();
  if (Find(name)) {
    KLOG_ERROR(kLog, "{}: asset package \"{}\" is already loaded", source, name);
    return nullptr;
  }
  std::string bytes;
  std::string error;
  if (!ReadFile(file, _limits.maxArchiveBytes, bytes, error)) {
    KLOG_ERROR(kLog, "{}: asset package \"{}\" was not loaded: {}", source, name, error);
    return nullptr;
  }
  auto package = AssetPackage::Open(std::move(name), std::move(bytes), source, _limits);
  if (!package) return nullptr;
  KLOG_DEBUG(kLog, "{}: asset package \"{}\" loaded", source, package->Name());
  _packages.push_back(std::move(package));
  ++_version;
  return _packages.back().get();
}

AssetPackage* AssetPackages::Find(std::string_view name) const {
  for (const auto& package : _packages) {
    if (package->Name() == name) return package.get();
  }
  return nullptr;
}

// Without `unloadAllLoadedObjects`, objects already handed out keep their contents and live as
// long as their holders. Returns false, with no version change, for an unknown name.
bool AssetPackages::Unload(std::string_view name, bool unloadAllLoadedObjects) {
  auto it = std::find_if(_packages.begin(), _packages.end(), [&](const auto& p) { return p->Name() == name; });
  if (it == _packages.end()) return false;
  // Out of the list before it goes, so nothing finds a package being freed.
  std::unique_ptr<AssetPackage> package = std::move(*it);
  _packages.erase(it);
  ++_version;
  if (unloadAllLoadedObjects) package->DestroyLoadedObjects();
  return true;
}

void AssetPackages::UnloadAll(bool unloadAllLoadedObjects) {
  // Moved to a local list first, so the registry is already empty while the packages are emptied
  // and freed.
  std::vector<std::unique_ptr<AssetPackage>> packages = std::move(_packages);
  _packages.clear();
  ++_version;
  if (unloadAllLoadedObjects) {
    for (auto& package : packages) package->DestroyLoadedObjects();
  }
}

std::vector<std::string> AssetPackages::LoadedNames() const {
  std::vector<std::string> names;
  for (const auto& package : _packages) names.push_back(package->Name());
  return names;
}

// ---- authoring ----

bool WriteAssetPackage(const std::filesystem::path& file, const std::vector<PackageFileEntry>& entries) {
  const std::string where = file.string();
  int errorCode = 0;
  // Starts from an empty archive even if the file exists, ignoring its old contents.
  zip_t* za = zip_open(where.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
  if (!za) {
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    KLOG_ERROR(kLog, "{}: cannot create the archive: {}", where, zip_error_strerror(&error));
    zip_error_fini(&error);
    return false;
  }
  for (const auto& entry : entries) {
    // The entries' bytes outlive zip_close, which is when they are read.
    zip_source_t* source = zip_source_buffer(za, entry.bytes.data(), entry.bytes.size(), 0);
    // Without an overwrite flag a name given twice is an error, and the whole write is abandoned.
    // The archive takes the source over only on success, hence the free below.
    if (!source || zip_file_add(za, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      KLOG_ERROR(kLog, "{}: cannot add entry \"{}\": {}", where, entry.name, zip_strerror(za));
      if (source) zip_source_free(source);
      zip_discard(za);
      return false;
    }
  }
  if (zip_close(za) != 0) {
    KLOG_ERROR(kLog, "{}: cannot write the archive: {}", where, zip_strerror(za));
    // A failed close leaves the archive open, so it still has to be discarded.
    zip_discard(za);
    return false;
  }
  return true;
}

// Returns an empty string for an invalid texture or a failed encoding.
std::string EncodePng(const Texture& texture) {
  if (!texture.IsValid()) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(texture.width);
  image.height = static_cast<png_uint_32>(texture.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer this call just works out how much memory is needed; the second call writes
  // the data.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, texture.pixels.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, texture.pixels.data(), 0, nullptr)) return {};
  // The second call sets `size` to the bytes really written, which may be fewer than were
  // reserved.
  out.resize(size);
  return out;
}

// Makes the file-local decoder available to other code, with the same rules: null and a warning on
// bad data or a picture over `maxBytes`.
std::shared_ptr<Texture> DecodePngTexture(const std::string& bytes, const std::string& name, std::string_view where,
                                          std::uint64_t maxBytes) {
  return DecodePng(bytes, name, where, maxBytes);
}

}  // namespace kestrova::platform
