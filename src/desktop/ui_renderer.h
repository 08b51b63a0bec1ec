// Draws the engine's interface: every shown Image (its colour times its
// sprite's texture, or a render texture a camera draws into), RawImage (its
// CPU texture, uploaded again only when its version moved) and Text, in
// the engine's drawing order (platform::CollectUiGraphics, the reverse of
// the hit-test order), each in its RectTransform's screen rectangle and
// faded by the CanvasGroups above it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <glm/vec2.hpp>

#include "desktop/gl_util.h"
#include "desktop/text_renderer.h"
#include "platform/text_layout.h"

namespace kestrova::platform {
class Engine;
class RectTransform;
class Text;
class Texture2D;
struct UiRect;
}

namespace kestrova::desktop {

class TextRenderer;

class UiRenderer {
 public:
  // `text` may be null: texts are then skipped.
  UiRenderer(TextureCache& textures, TextRenderer* text);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Builds the shader and the quad; needs a current GL context.
  bool Initialize(std::string& error);

  // Draws over the bound framebuffer, whose viewport of `pixelSize` shows the
  // whole 480 x 800 logical screen. Texts are rasterised at that pixel
  // density, so they stay sharp on a larger target.
  void Draw(platform::Engine& engine, glm::ivec2 pixelSize);
  // Draws a quad in the state Draw uses into the bound framebuffer, with its
  // white texture and with `other` (drivers build code for each kind of
  // texture: one whose sides are powers of two, and one whose are not), so
  // the driver builds its code for them now instead of on the first frame.
  void WarmUp(const GlTexture& other);
  // Draws `texture` over the whole viewport of the bound framebuffer,
  // unblended: the screen's picture copied into the window, pixel for pixel
  // (`smooth` off: nearest texels, for a viewport of the texture's size) or
  // scaled (on: linear filtering). Leaves blending off and no program,
  // mesh or texture bound.
  void DrawOpaqueCopy(const GlTexture& texture, bool smooth);
  // Lays out and rasterises the texts the next Draw at `pixelSize` shows,
  // without touching GL, so that Draw only uploads them: a helper thread
  // does this for the first frame while the GL thread readies the driver.
  // Runs while nothing else uses this renderer or the engine.
  void PrefetchTexts(const platform::Engine& engine, glm::ivec2 pixelSize);

  // Text textures kept for reuse (for tests and statistics).
  std::size_t CachedTextCount() const { return _texts.size(); }
  // Texts laid out by PrefetchTexts that a Draw then used (for tests).
  std::size_t PrefetchedTextsUsed() const { return _prefetchedTextsUsed; }
  // How many times a raw image's texture was uploaded (for tests).
  std::uint64_t RawUploadCount() const { return _rawUploads; }

 private:
  struct Gl;
  struct TextKey {
    std::string text;
    int fontSize = 0;  // pixels at the target's density
    int maxWidth = 0;
    platform::TextAlignment alignment = platform::TextAlignment::UpperLeft;
    // The text's colour drawn into the bitmap: white (tinted when drawn) for
    // a text without colour markup, its own colour for one with it (a tag's
    // colour stands for the text's, so the two cannot be tinted together).
    std::uint32_t rgb = 0xFFFFFF;
    auto operator<=>(const TextKey&) const = default;
  };
  struct TextEntry {
    GlTexture texture;
    int width = 0;  // bitmap pixels
    int height = 0;
    std::uint64_t lastFrame = 0;
  };

  struct RawEntry {
    std::weak_ptr<const platform::Texture2D> source;
    GlTexture texture;
    std::uint64_t version = 0;
  };

  // The key of a shown text at this density; its colour made white when
  // the bitmap carries the colours (markup). Nullopt when it draws nothing.
  static std::optional<TextKey> KeyOf(const platform::Text& text, const platform::RectTransform& rectTransform,
                                      const platform::UiRect& rect, float density, float color[4]);
  TextBitmap RenderText(const TextKey& key);
  void BeginPass();
  void DrawQuad(float x, float y, float width, float height, const GlTexture& texture, const float color[4]);
  // The text drawn white (tinted when drawn); null when it draws nothing.
  TextEntry* TextTexture(const TextKey& key);
  void DropStaleTexts();
  // The GL copy of a raw image's texture, brought up to date.
  const GlTexture* RawTexture(const std::shared_ptr<platform::Texture2D>& source);

  TextureCache& _textures;
  TextRenderer* _text;
  std::unique_ptr<Gl> _gl;
  GlTexture _white;
  std::map<TextKey, TextEntry> _texts;
  std::map<TextKey, TextBitmap> _prefetchedTexts;  // by PrefetchTexts, until a frame is drawn
  std::size_t _prefetchedTextsUsed = 0;
  std::uint64_t _frame = 0;
  std::map<const platform::Texture2D*, RawEntry> _raws;
  std::uint64_t _rawUploads = 0;
};

}  // namespace kestrova::desktop
