// One picture of the game: the cameras that draw into render textures first,
// then the main camera and the interface into the logical framebuffer, which
// is finally scaled into the window between letterbox bars. Screenshots read
// the logical framebuffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "desktop/gl_util.h"
#include "desktop/window.h"
#include "platform/asset_package.h"

namespace kestrova::platform {
class Camera;
class Engine;
}  // namespace kestrova::platform

namespace kestrova::desktop {

class SceneRenderer;
class TextRenderer;
class UiRenderer;

// The camera that draws to the screen when no other choice is given: the
// first camera active and enabled in the scene with no target texture.
const platform::Camera* FindScreenCamera(const platform::Engine& engine);

class FrameRenderer {
 public:
  using CameraProvider = std::function<const platform::Camera*()>;

  // `text` may be null (no texts drawn).
  FrameRenderer(platform::Engine& engine, TextRenderer* text);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Builds the scene and interface renderers; needs a current GL context.
  bool Initialize(std::string& error);
  // Which draws WarmUp readies: those a first picture is likely to make,
  // or the rarer ones, for after it.
  enum class WarmUpPart { FirstPicture, Rest };
  // Draws with every program in every state a frame uses into a few pixels
  // of a target of its own, copies them to the window as Present does, and
  // waits for the driver to finish: drivers that build their code on a
  // program's first draw (Mesa's software one does, for each state and
  // kind of texture) do it here, while loading, not on the first frame.
  // Nothing is shown: the window is not swapped, and the next Present
  // covers those pixels.
  void WarmUp(WarmUpPart part = WarmUpPart::FirstPicture);

  // Decodes the pictures and lays out the texts the next Draw at
  // `pixelSize` shows, without touching GL, so that Draw only uploads
  // them: a helper thread does this for the first frame while the GL thread
  // warms up. Runs while nothing else uses this renderer or the engine.
  void Prefetch(glm::ivec2 pixelSize);

  // Which camera draws the screen; unset (or returning null) uses
  // FindScreenCamera.
  void SetMainCamera(CameraProvider provider) { _mainCamera = std::move(provider); }
  // The colour behind everything (where no camera draws, or with no camera).
  void SetClearColor(glm::vec4 color) { _clearColor = color; }

  // Draws a frame into the logical framebuffer, made `pixelSize` pixels
  // large (the logical 480 x 800 screen at that density: the letterbox's size
  // keeps the picture sharp in a large window).
  void Draw(glm::ivec2 pixelSize = {kLogicalWidth, kLogicalHeight});
  // Copies the logical framebuffer into the window's default framebuffer of
  // `drawableSize` pixels, scaled to fit, with black bars around it.
  void Present(glm::ivec2 drawableSize);

  // The logical framebuffer's pixels (rows from the top); invalid before the
  // first Draw.
  platform::Texture ReadPixels() const;
  // Writes ReadPixels as a PNG file (folders made as needed). Returns an
  // error text, empty on success.
  std::string Screenshot(const std::filesystem::path& file) const;

  glm::ivec2 PixelSize() const { return {_logical.Width(), _logical.Height()}; }
  TextureCache& Textures() { return *_textures; }
  // Texts laid out by Prefetch that a Draw then used (for tests).
  std::size_t PrefetchedTextsUsed() const;
  // How many times raw images' textures were uploaded (for tests).
  std::uint64_t RawUploadCount() const;
  // Render textures currently kept, by name (for tests).
  std::size_t RenderTextureCount() const { return _renderTextures.size(); }
  // The size a camera's render texture is drawn at: that of the first shown
  // Image that displays it (its RectTransform size times `density`), else
  // 512 x 512.
  glm::ivec2 RenderTextureSize(const std::string& name, float density) const;

 private:
  void DrawRenderTextures(float density);

  platform::Engine& _engine;
  std::unique_ptr<TextureCache> _textures;
  std::unique_ptr<SceneRenderer> _scene;
  std::unique_ptr<UiRenderer> _ui;
  CameraProvider _mainCamera;
  glm::vec4 _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  GlFramebuffer _logical;
  std::map<std::string, std::unique_ptr<GlFramebuffer>, std::less<>> _renderTextures;
};

}  // namespace kestrova::desktop
