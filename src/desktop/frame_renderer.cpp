/*
 * Draws the engine's current state into an offscreen framebuffer, then copies that picture into
 * the window or reads it back for a PNG. Draw first renders the cameras that have a target
 * texture, then the screen camera, then the interface on top. Present and Screenshot use whatever
 * Draw left in the logical framebuffer, so they come after it. The scene and interface renderers
 * share one texture cache, through which a camera's render texture reaches the images that show
 * it. Initialize must succeed before anything is drawn; WarmUp and Prefetch only move first-frame
 * costs earlier.
 */
#include "desktop/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include <glm/common.hpp>

#include "desktop/scene_renderer.h"
#include "desktop/ui_renderer.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene3d.h"
#include "platform/ui.h"

namespace kestrova::desktop {
namespace {

// The side used when no interface image gives a render texture its size.
constexpr int kDefaultRenderTextureSize = 512;
constexpr int kMaxRenderTextureSize = 4096;

// Every camera active and enabled in the scene, in hierarchy order.
std::vector<const platform::Camera*> ActiveCameras(const platform::Engine& engine) {
  std::vector<platform::Camera*> found;
  for (const auto& root : engine.Roots()) root->GetComponentsInChildren(found);
  std::vector<const platform::Camera*> out;
  for (const platform::Camera* camera : found) {
    if (camera->IsActiveAndEnabled()) out.push_back(camera);
  }
  return out;
}

}  // namespace

// Cameras with a target texture are passed over because DrawRenderTextures serves them. With null,
// Draw shows the interface alone over the clear colour.
const platform::Camera* FindScreenCamera(const platform::Engine& engine) {
  for (const platform::Camera* camera : ActiveCameras(engine)) {
    if (camera->targetTexture.empty()) return camera;
  }
  return nullptr;
}

// `text` may be null, as when no font could be opened; both renderers are handed it as it is.
FrameRenderer::FrameRenderer(platform::Engine& engine, TextRenderer* text)
    : _engine(engine),
      _textures(std::make_unique<TextureCache>(engine)),
      _scene(std::make_unique<SceneRenderer>(*_textures)),
      _ui(std::make_unique<UiRenderer>(*_textures, text)) {
  _scene->SetTextRenderer(text);
}

FrameRenderer::~FrameRenderer() {
  // The cache must not keep pointers to framebuffers about to go.
  for (const auto& [name, framebuffer] : _renderTextures) _textures->UnregisterRenderTexture(name);
}

// Stops at the first renderer that fails, so the interface renderer is not started after a scene
// failure.
bool FrameRenderer::Initialize(std::string& error) {
  if (!_scene->Initialize(error)) {
    error = "scene renderer: " + error;
    return false;
  }
  return _ui->Initialize(error);
}

void FrameRenderer::WarmUp(WarmUpPart part) {
  // Drivers build code for each kind of texture, by whether its width and
  // its height are powers of two: the white ones are (1 x 1), most pictures
  // and texts have neither side one (3 x 3). A texture with one side a power
  // of two and the other not is rarer: left for after the first picture.
  constexpr int kSide = 3;
  GlFramebuffer target;
  std::string error;
  if (!target.Create(kSide, kSide, error)) {
    KLOG_WARN("desktop", "no warm-up target: {}", error);
    return;
  }
  // White RGBA for the largest texture, 3 * 3 * 4 = 36 bytes. The 3 x 1 and 1 x 3 uploads read
  // only the first 12.
  const std::vector<std::uint8_t> white(kSide * kSide * 4, 255);
  std::vector<GlTexture> textures;
  for (const glm::ivec2 size : part == WarmUpPart::FirstPicture ? std::vector<glm::ivec2>{{kSide, kSide}}
                                                                  : std::vector<glm::ivec2>{{kSide, 1}, {1, kSide}}) {
    textures.emplace_back().Upload(size.x, size.y, white.data());
  }
  target.Bind();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const GlTexture& texture : textures) {
    _scene->WarmUp(texture, false);  // opaque
    _scene->WarmUp(texture, true);   // see-through
    _ui->WarmUp(texture);
  }
  // As Present copies the screen into the window: pixel for pixel (the
  // logical framebuffer is made the letterbox's size), or scaled.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, kSide, kSide);
  // The last argument asks for the scaled copy, as `!sameSize` does in Present: the first part
  // readies the exact copy, the rest the scaled one. The few pixels this leaves in the window's
  // back buffer are wiped by the clear in Present.
  _ui->DrawOpaqueCopy(target.ColorTexture(), part == WarmUpPart::Rest);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Waits until the driver has carried out these draws, so their cost is paid here and not in the
  // frame that follows.
  glFinish();
}

// Only gathers names and hands over work that needs no GL. A picture used by several objects is
// listed once for each of them.
void FrameRenderer::Prefetch(glm::ivec2 pixelSize) {
  std::vector<std::string> names;
  // The interface's pictures, in the order Draw meets them...
  for (const platform::UiGraphic& g : platform::CollectUiGraphics(_engine)) {
    if (const auto* image = dynamic_cast<const platform::Image*>(g.graphic); image && !image->sprite.empty()) {
      names.push_back(image->sprite);
    }
  }
  // ...and those of the 3D objects shown.
  std::vector<platform::MeshRenderer*> meshes;
  std::vector<platform::SpriteRenderer*> sprites;
  for (const auto& root : _engine.Roots()) {
    root->GetComponentsInChildren(meshes);
    root->GetComponentsInChildren(sprites);
  }
  for (const platform::MeshRenderer* mesh : meshes) {
    if (mesh->IsActiveAndEnabled() && !mesh->material.texture.empty()) names.push_back(mesh->material.texture);
  }
  for (const platform::SpriteRenderer* sprite : sprites) {
    if (sprite->IsActiveAndEnabled() && !sprite->sprite.empty()) names.push_back(sprite->sprite);
  }
  _textures->Prefetch(names);
  // The same limits as in Draw, so the texts are laid out for the size the picture will really
  // have.
  _ui->PrefetchTexts(_engine, glm::clamp(pixelSize, glm::ivec2(1), glm::ivec2(kMaxRenderTextureSize)));
}

// The first image that shows the texture, and whose rectangle covers at least a pixel each way,
// decides the size. A 200 x 100 rectangle at density 1.5 gives 300 x 150, so the picture is shown
// without scaling there; other images showing the same texture scale it.
glm::ivec2 FrameRenderer::RenderTextureSize(const std::string& name, float density) const {
  for (const platform::UiGraphic& g : platform::CollectUiGraphics(_engine)) {
    const auto* image = dynamic_cast<const platform::Image*>(g.graphic);
    if (!image || image->sprite != name) continue;
    const auto* rect = image->GetGameObject().GetComponent<platform::RectTransform>();
    if (!rect) continue;
    const glm::vec2 size = rect->Size() * density;
    // A collapsed rectangle is passed over, leaving the choice to a later image or to the default
    // size.
    if (size.x < 1.0f || size.y < 1.0f) continue;
    return {std::clamp(static_cast<int>(std::lround(size.x)), 1, kMaxRenderTextureSize),
            std::clamp(static_cast<int>(std::lround(size.y)), 1, kMaxRenderTextureSize)};
  }
  return {kDefaultRenderTextureSize, kDefaultRenderTextureSize};
}

void FrameRenderer::DrawRenderTextures(float density) {
  for (const platform::Camera* camera : ActiveCameras(_engine)) {
    const std::string& name = camera->targetTexture;
    if (name.empty()) continue;
    const glm::ivec2 size = RenderTextureSize(name, density);
    // Framebuffers are kept by name from frame to frame and remade only when the size changes.
    // Each is held by pointer, so the address known to the texture cache stays put while the map
    // grows.
    auto it = _renderTextures.find(name);
    if (it == _renderTextures.end()) {
      it = _renderTextures.emplace(name, std::make_unique<GlFramebuffer>()).first;
    }
    GlFramebuffer& target = *it->second;
    if (!target.IsValid() || target.Width() != size.x || target.Height() != size.y) {
      std::string error;
      if (!target.Create(size.x, size.y, error)) {
        KLOG_WARN("desktop", "render texture \"{}\" ({}x{}): {}", name, size.x, size.y, error);
        // Only this camera is left out; the others still get their pictures.
        continue;
      }
      // Registered again after every Create, so the cache does not go on using what belonged to
      // the old size.
      _textures->RegisterRenderTexture(name, target);
    }
    target.Bind();
    // Transparent where nothing is drawn, so the picture sits on whatever
    // the interface shows behind it.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _scene->Draw(_engine, *camera, size.x, size.y);
  }
}

void FrameRenderer::Draw(glm::ivec2 pixelSize) {
  pixelSize = glm::clamp(pixelSize, glm::ivec2(1), glm::ivec2(kMaxRenderTextureSize));
  if (!_logical.IsValid() || _logical.Width() != pixelSize.x || _logical.Height() != pixelSize.y) {
    std::string error;
    if (!_logical.Create(pixelSize.x, pixelSize.y, error)) {
      KLOG_ERROR("desktop", "cannot make the {}x{} screen framebuffer: {}", pixelSize.x, pixelSize.y, error);
      return;
    }
  }
  // Pixels per logical unit: a picture one and a half times kLogicalHeight tall gives 1.5.
  const float density = static_cast<float>(pixelSize.y) / static_cast<float>(kLogicalHeight);
  // Has to come before the screen is drawn, because the interface samples these textures. It also
  // leaves its own framebuffer bound, so the logical one is bound only afterwards.
  DrawRenderTextures(density);

  _logical.Bind();
  glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Asked again for each picture, so the callback may name another camera as the scene changes.
  // Null falls back to the search.
  const platform::Camera* camera = _mainCamera ? _mainCamera() : nullptr;
  if (!camera) camera = FindScreenCamera(_engine);
  if (camera) _scene->Draw(_engine, *camera, pixelSize.x, pixelSize.y);
  _ui->Draw(_engine, pixelSize);
  GlFramebuffer::Unbind();
}

void FrameRenderer::Present(glm::ivec2 drawableSize) {
  // Without a drawn picture, or with a minimised window, there is nothing to copy.
  if (!_logical.IsValid() || drawableSize.x <= 0 || drawableSize.y <= 0) return;
  const PixelRect box = FitLetterbox(drawableSize);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, drawableSize.x, drawableSize.y);
  // glClear obeys the scissor box but not the viewport. With the test off, the black reaches the
  // whole window, including the bars beside the letterbox.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The sizes differ when Draw had to clamp: a box 5000 pixels high is drawn at 4096 and scaled up
  // here.
  const bool sameSize = box.width == _logical.Width() && box.height == _logical.Height();
  // Drawn as a quad rather than blitted: the driver's blit builds code of
  // its own on first use, the quad reuses the interface's program.
  glViewport(box.x, box.y, box.width, box.height);
  _ui->DrawOpaqueCopy(_logical.ColorTexture(), !sameSize);
}

platform::Texture FrameRenderer::ReadPixels() const {
  platform::Texture out;
  // An empty texture, which Screenshot recognises by IsValid and reports as nothing drawn.
  if (!_logical.IsValid()) return out;
  const int width = _logical.Width();
  const int height = _logical.Height();
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _logical.Id());
  // Rows are packed without padding, so the read fills exactly the row * height bytes allocated
  // above.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  out.name = "screen";
  out.width = width;
  out.height = height;
  out.pixels.resize(bottomUp.size());
  // GL returns the bottom row first while pictures start at the top. With a height of 3, row 0
  // comes from row 2, row 1 from itself and row 2 from row 0.
  for (int y = 0; y < height; ++y) {
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)), row,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
  }
  return out;
}

std::string FrameRenderer::Screenshot(const std::filesystem::path& file) const {
  platform::Texture picture = ReadPixels();
  if (!picture.IsValid()) return "nothing has been drawn yet";
  // The screen is opaque; blending may have left partial alpha behind.
  for (std::size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
  const std::string png = platform::EncodePng(picture);
  if (png.empty()) return "cannot encode the screenshot";
  // Not checked: if the folder cannot be made, opening the file fails and the test after the close
  // reports it.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  // Closed before the test, so an error that only appears when the last bytes are flushed counts
  // as a failed write too.
  out.close();
  if (!out) return "cannot write " + file.string();
  KLOG_INFO("desktop", "screenshot {} ({}x{})", file.string(), picture.width, picture.height);
  return {};
}

std::size_t FrameRenderer::PrefetchedTextsUsed() const { return _ui ? _ui->PrefetchedTextsUsed() : 0; }

std::uint64_t FrameRenderer::RawUploadCount() const { return _ui ? _ui->RawUploadCount() : 0; }

}  // namespace kestrova::desktop
