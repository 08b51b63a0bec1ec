/*
 * Wraps OpenGL programs, textures and framebuffers in owners that free them, and finds textures by
 * name for drawing code. An owner holds GL names where 0 means none, so moving swaps in 0 and
 * destroying an empty owner frees nothing. TextureCache::Get is the path through the rest: it
 * tries registered framebuffers, then kept entries, then Resolve, which takes a picture from
 * Prefetch or decodes one and uploads it through GlTexture. Decoding makes no GL calls, so it can
 * run ahead on another thread, while uploading needs the GL context.
 */
#include "desktop/gl_util.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/asset_package.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace kestrova::desktop {
namespace {

constexpr const char* kLog = "render";

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // The reported length counts the closing null, so 1 means an empty log.
  if (length <= 1) return "(no info log)";
  std::string log(static_cast<std::size_t>(length), '\0');
  GLsizei written = 0;
  if (isProgram) {
    glGetProgramInfoLog(object, length, &written, log.data());
  } else {
    glGetShaderInfoLog(object, length, &written, log.data());
  }
  // The written count leaves out the closing null: a reported length of 10 gives 9 characters
  // here.
  log.resize(static_cast<std::size_t>(written));
  while (!log.empty() && (log.back() == '\n' || log.back() == '\0')) log.pop_back();
  return log;
}

// A compiled shader stage, or 0 with `error` set.
GLuint CompileStage(GLenum stage, std::string_view source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const GLchar* text = source.data();
  // A string_view need not end in a null, so the length goes to GL with the pointer.
  const auto length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader does not compile: " + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// ---- GlShader ----

GlShader::~GlShader() {
  if (_program != 0) glDeleteProgram(_program);
}

GlShader::GlShader(GlShader&& other) noexcept : _program(std::exchange(other._program, 0)) {}

GlShader& GlShader::operator=(GlShader&& other) noexcept {
  if (this != &other) {
    if (_program != 0) glDeleteProgram(_program);
    _program = std::exchange(other._program, 0);
  }
  return *this;
}

// The new program is built completely before the held one is touched, so a failed Build leaves the
// previous program usable.
bool GlShader::Build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error) {
  error.clear();
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, error);
  if (vertex == 0) return false;
  const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // The linked program keeps its own code. Detaching first lets the deletes below free the stages
  // at once, since GL holds back the deletion of a shader that is still attached.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = "shader program does not link: " + InfoLog(program, true);
    glDeleteProgram(program);
    return false;
  }
  if (_program != 0) glDeleteProgram(_program);
  _program = program;
  return true;
}

// GL ignores values set at location -1, so callers can set a uniform that the driver removed as
// unused.
GLint GlShader::Uniform(const char* name) const { return _program != 0 ? glGetUniformLocation(_program, name) : -1; }

// ---- GlTexture ----

GlTexture::~GlTexture() {
  if (_id != 0) glDeleteTextures(1, &_id);
}

GlTexture::GlTexture(GlTexture&& other) noexcept
    : _id(std::exchange(other._id, 0)),
      _width(std::exchange(other._width, 0)),
      _height(std::exchange(other._height, 0)) {}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
  if (this != &other) {
    if (_id != 0) glDeleteTextures(1, &_id);
    _id = std::exchange(other._id, 0);
    _width = std::exchange(other._width, 0);
    _height = std::exchange(other._height, 0);
  }
  return *this;
}

// Makes the GL texture once and sets its sampling state, which stays with it through later
// uploads. The texture is left bound only when it was just made, so callers bind it again
// themselves.
bool GlTexture::Ensure() {
  if (_id != 0) return true;
  glGenTextures(1, &_id);
  if (_id == 0) return false;
  glBindTexture(GL_TEXTURE_2D, _id);
  // GL's default minifying filter reads mipmaps. Only level 0 is filled here, so with that default
  // the texture would be incomplete and would not sample its picture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

bool GlTexture::Upload(int width, int height, const std::uint8_t* rgbaTopDown) {
  if (width <= 0 || height <= 0 || rgbaTopDown == nullptr || !Ensure()) return false;
  // GL's first row is the bottom one: upload the rows in reverse.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // With height 3, y = 0 copies source row 2, y = 1 copies row 1 and y = 2 copies row 0.
    const std::uint8_t* from = rgbaTopDown + row * static_cast<std::size_t>(height - 1 - y);
    std::copy(from, from + row, bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
  }
  // Binds on whichever texture unit is active, replacing what that unit held. Bind must therefore
  // come after uploads, not before them.
  glBindTexture(GL_TEXTURE_2D, _id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  _width = width;
  _height = height;
  return true;
}

bool GlTexture::UploadBottomUp(int width, int height, const std::uint8_t* rgbaBottomUp) {
  if (width <= 0 || height <= 0 || rgbaBottomUp == nullptr || !Ensure()) return false;
  glBindTexture(GL_TEXTURE_2D, _id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The same size reuses the storage already there. The sizes start at 0 and empty sizes are
  // refused above, so a first upload takes the other branch, which creates the storage.
  if (width == _width && height == _height) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgbaBottomUp);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgbaBottomUp);
  }
  _width = width;
  _height = height;
  return true;
}

bool GlTexture::Upload(const platform::Texture& texture) {
  if (!texture.IsValid()) return false;
  return Upload(texture.width, texture.height, texture.pixels.data());
}

bool GlTexture::Allocate(int width, int height) {
  if (width <= 0 || height <= 0 || !Ensure()) return false;
  glBindTexture(GL_TEXTURE_2D, _id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  _width = width;
  _height = height;
  return true;
}

// Leaves this unit active, so later uploads and allocations bind to it too.
void GlTexture::Bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, _id);
}

// ---- GlFramebuffer ----

GlFramebuffer::~GlFramebuffer() { Release(); }

GlFramebuffer::GlFramebuffer(GlFramebuffer&& other) noexcept
    : _fbo(std::exchange(other._fbo, 0)),
      _depth(std::exchange(other._depth, 0)),
      _color(std::move(other._color)),
      _width(std::exchange(other._width, 0)),
      _height(std::exchange(other._height, 0)) {}

GlFramebuffer& GlFramebuffer::operator=(GlFramebuffer&& other) noexcept {
  if (this != &other) {
    // Frees this object's own target before taking the other's. The self-check above keeps an
    // object from freeing what it is about to take.
    Release();
    _fbo = std::exchange(other._fbo, 0);
    _depth = std::exchange(other._depth, 0);
    _color = std::move(other._color);
    _width = std::exchange(other._width, 0);
    _height = std::exchange(other._height, 0);
  }
  return *this;
}

// Returns to the empty state and can be called repeatedly, since the names are zeroed. Assigning
// an empty GlTexture deletes the colour texture.
void GlFramebuffer::Release() {
  if (_fbo != 0) glDeleteFramebuffers(1, &_fbo);
  if (_depth != 0) glDeleteRenderbuffers(1, &_depth);
  _fbo = 0;
  _depth = 0;
  _color = GlTexture();
  _width = 0;
  _height = 0;
}

// Releases the old target first, so after a failure the object is empty rather than holding the
// previous picture. The GL names change on success too: a copied Id() does not outlive this call.
bool GlFramebuffer::Create(int width, int height, std::string& error) {
  error.clear();
  Release();
  if (width <= 0 || height <= 0) {
    error = "framebuffer size " + std::to_string(width) + "x" + std::to_string(height) + " is empty";
    return false;
  }
  if (!_color.Allocate(width, height)) {
    error = "cannot allocate the framebuffer's colour texture";
    return false;
  }
  // Remembers the bound framebuffer so that making a target in mid-frame does not redirect the
  // draws that follow. It is read after Release: if the old target was bound, deleting it has
  // already set the binding back to 0, so no deleted name is restored.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenRenderbuffers(1, &_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, _depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color.Id(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char code[16];
    // At least four hex digits, as in 0x8CD6. Even eight digits with the prefix and closing null
    // take 11 of the 16 bytes.
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(status));
    error = std::string("framebuffer is incomplete (status ") + code + ")";
    Release();
    return false;
  }
  _width = width;
  _height = height;
  return true;
}

// Create must have succeeded: on an empty target _fbo is 0, which is the window's framebuffer, and
// the viewport would be 0 by 0.
void GlFramebuffer::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glViewport(0, 0, _width, _height);
}

void GlFramebuffer::Unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

// ---- TextureCache ----

struct TextureCache::Entry {
  GlTexture texture;
  // Where a package texture came from, so a replaced or emptied source is
  // noticed; null for files.
  std::shared_ptr<const platform::Texture> source;
  // Only compared with what the engine finds under packageName, not followed, so it may outlive
  // the package.
  const platform::AssetPackage* package = nullptr;
  std::string packageName;
};

TextureCache::TextureCache(platform::Engine& engine) : _engine(engine) {}

TextureCache::~TextureCache() = default;

// Keeps a pointer to the framebuffer, not its texture, so the target may be created again at
// another size while registered. A name registered twice refers to the later framebuffer.
void TextureCache::RegisterRenderTexture(const std::string& name, GlFramebuffer& framebuffer) {
  _renderTextures[name] = &framebuffer;
}

void TextureCache::UnregisterRenderTexture(const std::string& name) { _renderTextures.erase(name); }

// Invalidates the pointers Get returned for loaded pictures. Pictures waiting from Prefetch go as
// well, and unknown names will be logged again. Registered render textures stay.
void TextureCache::Clear() {
  _entries.clear();
  _decoded.clear();
  _misses.clear();
  _loggedMisses.clear();
  _missSignature.clear();
}

// Describes the loaded packages in order, for example "a@4096;b@8192;". The address is included so
// that a package replaced by another object of the same name changes the text.
std::string TextureCache::PackagesSignature() const {
  std::string signature;
  for (const std::string& name : _engine.Packages().LoadedNames()) {
    const platform::AssetPackage* package = _engine.Packages().Find(name);
    signature += name;
    signature += '@';
    signature += std::to_string(reinterpret_cast<std::uintptr_t>(package));
    signature += ';';
  }
  return signature;
}

bool TextureCache::StillCurrent(const Entry& entry) const {
  if (!entry.source) return true;  // a file: kept until Clear
  // Two ways to go stale: the picture was emptied while this entry still shares it, or the name
  // now leads to no package or to a different one.
  return entry.source->IsValid() && _engine.Packages().Find(entry.packageName) == entry.package;
}

// A picture found for a name: from a package (kept there too, so a
// replaced or emptied source is noticed) or from a file.
struct TextureCache::Decoded {
  std::shared_ptr<const platform::Texture> texture;
  const platform::AssetPackage* package = nullptr;  // null for files
  std::string packageName;
};

// The name must not be empty, because name.front() is read below; Prefetch and Get both filter
// that out.
std::unique_ptr<TextureCache::Decoded> TextureCache::Decode(const std::string& name) {
  platform::AssetPackages& packages = _engine.Packages();
  auto fromPackage = [&](platform::AssetPackage& package, std::string_view asset) -> std::unique_ptr<Decoded> {
    if (!package.HasAsset(asset, platform::AssetKind::Texture)) return nullptr;
    std::shared_ptr<const platform::Texture> texture = package.LoadTexture(asset);
    if (!texture || !texture->IsValid()) return nullptr;
    auto decoded = std::make_unique<Decoded>();
    decoded->texture = std::move(texture);
    decoded->package = &package;
    decoded->packageName = package.Name();
    return decoded;
  };

  // "package/asset": that package only (asset names never hold a '/').
  if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
    // "ui/button" looks for "button" in package "ui". If that fails, the search goes on to the
    // file textures/ui/button.png.
    platform::AssetPackage* package = packages.Find(std::string_view(name).substr(0, slash));
    if (package != nullptr) {
      if (auto decoded = fromPackage(*package, std::string_view(name).substr(slash + 1))) return decoded;
    }
  } else {
    for (const std::string& packageName : packages.LoadedNames()) {
      if (platform::AssetPackage* package = packages.Find(packageName)) {
        if (auto decoded = fromPackage(*package, name)) return decoded;
      }
    }
  }

  // A loose picture in the content folder (names from scene files only:
  // nothing that climbs out of the folder).
  if (name.find("..") != std::string::npos || name.find('\\') != std::string::npos || name.front() == '/') {
    return nullptr;
  }
  const std::filesystem::path file = _engine.ContentFolder() / "textures" / (name + ".png");
  // The error code overload makes a failed file query count as no file instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened is neither good nor at its end, so it is reported here instead
  // of being decoded as empty data.
  if (!in.good() && !in.eof()) {
    KLOG_WARN(kLog, "{}: cannot read the texture file", file.string());
    return nullptr;
  }
  std::shared_ptr<platform::Texture> texture = platform::DecodePngTexture(bytes, name, file.string());
  if (!texture) return nullptr;
  // The package stays null, which marks the picture as a file's: Resolve then keeps no source for
  // it, and the entry is not checked for staleness.
  auto decoded = std::make_unique<Decoded>();
  decoded->texture = std::move(texture);
  return decoded;
}

void TextureCache::Prefetch(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty() || _renderTextures.contains(name) || _entries.contains(name) || _decoded.contains(name)) continue;
    // A name not found leaves no trace here. Get searches for it again, and records and logs the
    // miss.
    if (std::unique_ptr<Decoded> decoded = Decode(name)) _decoded.emplace(name, std::move(decoded));
  }
}

std::unique_ptr<TextureCache::Entry> TextureCache::Resolve(const std::string& name) {
  std::unique_ptr<Decoded> decoded;
  if (auto it = _decoded.find(name); it != _decoded.end()) {
    decoded = std::move(it->second);
    // A decoded picture serves one upload, after which its slot is free for another Prefetch.
    _decoded.erase(it);
    // Counts pictures taken, including one that the check below then drops.
    ++_prefetchedUsed;
    // A package that went since the picture was decoded: look again.
    if (decoded->package != nullptr && _engine.Packages().Find(decoded->packageName) != decoded->package) {
      decoded.reset();
    }
  }
  if (!decoded) decoded = Decode(name);
  if (!decoded) return nullptr;
  auto entry = std::make_unique<Entry>();
  if (!entry->texture.Upload(*decoded->texture)) return nullptr;
  if (decoded->package != nullptr) {
    // Sharing the source lets StillCurrent see when it is emptied. A file's pixels are freed once
    // uploaded.
    entry->source = std::move(decoded->texture);
    entry->package = decoded->package;
    entry->packageName = std::move(decoded->packageName);
  }
  return entry;
}

GlTexture* TextureCache::Get(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto rt = _renderTextures.find(name); rt != _renderTextures.end()) {
    GlTexture& texture = rt->second->ColorTexture();
    // A registered name ends the search even while its framebuffer has no texture yet: the result
    // is null, with no miss recorded.
    return texture.IsValid() ? &texture : nullptr;
  }
  if (auto it = _entries.find(name); it != _entries.end()) {
    if (StillCurrent(*it->second)) return &it->second->texture;
    // Destroys the stale GL texture, so pointers handed out earlier for this name become invalid.
    // The name is then searched for afresh.
    _entries.erase(it);
  }
  // The signature is built only when there are misses to retry, which spares the string work on
  // ordinary lookups.
  if (!_misses.empty()) {
    std::string signature = PackagesSignature();
    if (signature != _missSignature) {
      _misses.clear();
      _missSignature = std::move(signature);
    }
  }
  if (_misses.contains(name)) return nullptr;
  std::unique_ptr<Entry> entry = Resolve(name);
  if (!entry) {
    // The first miss stamps the set with the current packages. Later misses need no stamp, because
    // the check above has just compared it.
    if (_misses.empty()) _missSignature = PackagesSignature();
    _misses.insert(name);
    // This set survives the clearing of _misses, so a name retried after a package change is not
    // logged a second time.
    if (_loggedMisses.insert(name).second) {
      KLOG_WARN(kLog, "no texture \"{}\" in the loaded packages, the render textures or {}", name,
                (_engine.ContentFolder() / "textures").string());
    }
    return nullptr;
  }
  // Taken before the move: the map owns the entry through a pointer, so the texture's address
  // holds until the entry is erased.
  GlTexture* texture = &entry->texture;
  _entries[name] = std::move(entry);
  return texture;
}

}  // namespace kestrova::desktop
