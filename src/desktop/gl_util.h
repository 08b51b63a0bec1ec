// Small RAII owners of OpenGL objects (shaders, textures, framebuffers) and
// the texture cache that turns asset names into GL textures.
//
// Every GL texture here stores its picture bottom row first, the way a GL
// framebuffer does: texture coordinate (0, 0) is the picture's bottom-left
// corner and (1, 1) its top-right one, for loaded pictures and render
// textures alike.
//
// All of these need a current GL 3.3 core context when they are made, used
// and destroyed.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::platform {
class Engine;
struct Texture;
}  // namespace kestrova::platform

namespace kestrova::desktop {

// A linked vertex + fragment program.
class GlShader {
 public:
  GlShader() = default;
  ~GlShader();
  GlShader(GlShader&& other) noexcept;
  GlShader& operator=(GlShader&& other) noexcept;
  GlShader(const GlShader&) = delete;
  GlShader& operator=(const GlShader&) = delete;

  // Compiles and links the two sources (GLSL "#version 330 core"), replacing
  // any program held before. False with `error` naming the failed stage and
  // the driver's info log.
  bool Build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error);

  bool IsValid() const { return _program != 0; }
  GLuint Id() const { return _program; }
  void Use() const { glUseProgram(_program); }
  // The uniform's location; -1 when the program has no such (active) uniform.
  GLint Uniform(const char* name) const;

 private:
  GLuint _program = 0;
};

// A 2D RGBA8 texture with linear filtering and clamped edges.
class GlTexture {
 public:
  GlTexture() = default;
  ~GlTexture();
  GlTexture(GlTexture&& other) noexcept;
  GlTexture& operator=(GlTexture&& other) noexcept;
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;

  // Uploads RGBA pixels given top row first (as platform::Texture and PNG
  // files hold them), creating the GL texture on first use and replacing its
  // picture afterwards. False for an empty size or missing pixels.
  bool Upload(int width, int height, const std::uint8_t* rgbaTopDown);
  bool Upload(const platform::Texture& texture);
  // The same with the bottom row first (as GL holds them): no copy is made.
  bool UploadBottomUp(int width, int height, const std::uint8_t* rgbaBottomUp);
  // Gives the texture storage of this size with undefined contents (a render
  // target's colour).
  bool Allocate(int width, int height);

  bool IsValid() const { return _id != 0; }
  GLuint Id() const { return _id; }
  int Width() const { return _width; }
  int Height() const { return _height; }
  // Binds to texture unit `unit` (0 = GL_TEXTURE0).
  void Bind(int unit = 0) const;

 private:
  bool Ensure();

  GLuint _id = 0;
  int _width = 0;
  int _height = 0;
};

// An offscreen render target: a colour texture and a depth buffer.
class GlFramebuffer {
 public:
  GlFramebuffer() = default;
  ~GlFramebuffer();
  GlFramebuffer(GlFramebuffer&& other) noexcept;
  GlFramebuffer& operator=(GlFramebuffer&& other) noexcept;
  GlFramebuffer(const GlFramebuffer&) = delete;
  GlFramebuffer& operator=(const GlFramebuffer&) = delete;

  // (Re)creates the target at this size. False with `error` when the size is
  // empty or the driver refuses the framebuffer.
  bool Create(int width, int height, std::string& error);

  bool IsValid() const { return _fbo != 0; }
  GLuint Id() const { return _fbo; }
  int Width() const { return _width; }
  int Height() const { return _height; }
  const GlTexture& ColorTexture() const { return _color; }
  GlTexture& ColorTexture() { return _color; }

  // Draws go here from now on; the viewport covers the whole target.
  void Bind() const;
  // Draws go to the default framebuffer (the window) again; the caller sets
  // the viewport it needs.
  static void Unbind();

 private:
  void Release();

  GLuint _fbo = 0;
  GLuint _depth = 0;
  GlTexture _color;
  int _width = 0;
  int _height = 0;
};

// GL textures by asset name, made on first request and kept.
//
// A name resolves, in this order, to:
//   1. a render texture registered under it (RegisterRenderTexture);
//   2. a texture asset of the engine's loaded content packages, searched in
//      load order; "package/asset" looks in that package only;
//   3. the PNG file <content folder>/textures/<name>.png.
// Unknown names give null and are logged once. Misses are retried when the
// set of loaded packages changes, and a texture whose package unloaded with
// its objects is looked up again.
class TextureCache {
 public:
  explicit TextureCache(platform::Engine& engine);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Null for "" and for unknown names.
  GlTexture* Get(const std::string& name);

  // `framebuffer` must outlive its registration (or be unregistered first).
  void RegisterRenderTexture(const std::string& name, GlFramebuffer& framebuffer);
  void UnregisterRenderTexture(const std::string& name);

  // Decodes the pictures of these names without touching GL, so that the
  // first Get of each only uploads it: a helper thread does this for the
  // first frame while the GL thread readies the driver. Runs on one thread
  // while no other call of this cache (and nothing else on the engine) runs.
  void Prefetch(const std::vector<std::string>& names);
  // Pictures decoded by Prefetch and not asked for yet, and those asked
  // for since (for tests).
  std::size_t PrefetchedCount() const { return _decoded.size(); }
  std::size_t PrefetchedUsed() const { return _prefetchedUsed; }

  // Drops every uploaded texture and remembered miss (a new stage, say).
  void Clear();

 private:
  struct Entry;
  struct Decoded;

  // The picture a name resolves to, decoded (no GL); null when none.
  std::unique_ptr<Decoded> Decode(const std::string& name);
  std::unique_ptr<Entry> Resolve(const std::string& name);
  bool StillCurrent(const Entry& entry) const;
  std::string PackagesSignature() const;

  platform::Engine& _engine;
  std::map<std::string, GlFramebuffer*, std::less<>> _renderTextures;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> _entries;
  std::map<std::string, std::unique_ptr<Decoded>, std::less<>> _decoded;  // by Prefetch
  std::size_t _prefetchedUsed = 0;
  std::set<std::string, std::less<>> _misses;
  std::set<std::string, std::less<>> _loggedMisses;
  std::string _missSignature;  // the loaded packages when _misses was filled
};

}  // namespace kestrova::desktop
