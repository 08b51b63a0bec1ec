/*
 * Turns the engine's interface graphics into textured quads, one draw call apiece, all with one
 * shader and one unit square. A text becomes a key (KeyOf), and TextTexture finds that key's
 * texture or makes it from a bitmap that PrefetchTexts left or that is rasterised on the spot.
 * Images take their texture from the shared cache, raw images from copies renewed by version
 * number. The drawing calls do nothing until Initialize has succeeded. PrefetchTexts needs no GL,
 * and what it leaves lasts until the end of the next Draw.
 */
#include "desktop/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "desktop/text_renderer.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui_clip.h"

namespace kestrova::desktop {
namespace {

// Maps logical coordinates to clip space with y running up: on a 480 x 800 screen (0, 0) becomes
// (-1, -1), the bottom left, and (240, 400) becomes (0, 0), the centre. The corner doubles as the
// texture coordinate, so v = 0 is the quad's bottom edge.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;    // x, y, width, height in logical pixels
uniform vec2 uScreen;  // the logical screen
out vec2 vUv;
void main() {
  vec2 p = uRect.xy + aCorner * uRect.zw;
  gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aCorner;
}
)";

// A plain product, so a white texture shows the bare colour and a white colour shows the bare
// texture. Images without a sprite use the first, texts with colour markup the second.
constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
uniform vec4 uColor;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * uColor; }
)";

// Text textures unused this many frames are freed (a clock's changing digits
// would otherwise pile up).
constexpr std::uint64_t kTextKeepFrames = 300;

}  // namespace

// What Initialize makes. While `_gl` is null the drawing calls return at once, so it also serves
// as the "ready" flag.
struct UiRenderer::Gl {
  GlShader shader;
  GLuint vao = 0;
  GLuint vbo = 0;
  GLint rect = -1;
  GLint screen = -1;
  GLint color = -1;
  GLint texture = -1;

  // The zero checks let a Gl whose shader failed to build go away with no names to delete. With
  // names present, the GL context must still be current here.
  ~Gl() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
  }
};

UiRenderer::UiRenderer(TextureCache& textures, TextRenderer* text) : _textures(textures), _text(text) {}

// Defined here and not in the header because unique_ptr can delete a Gl only where the struct is
// complete.
UiRenderer::~UiRenderer() = default;

// Everything is built in a local Gl and handed to `_gl` as the last step, so a failure on the way
// leaves `_gl` as it was.
bool UiRenderer::Initialize(std::string& error) {
  auto gl = std::make_unique<Gl>();
  if (!gl->shader.Build(kVertexShader, kFragmentShader, error)) {
    error = "interface shader: " + error;
    return false;
  }
  gl->rect = gl->shader.Uniform("uRect");
  gl->screen = gl->shader.Uniform("uScreen");
  gl->color = gl->shader.Uniform("uColor");
  gl->texture = gl->shader.Uniform("uTexture");

  // Bottom left, bottom right, top left, top right: the order in which a four-vertex triangle
  // strip fills the square.
  const float corners[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
  glGenVertexArrays(1, &gl->vao);
  glGenBuffers(1, &gl->vbo);
  glBindVertexArray(gl->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl->vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  // Attribute 0 is the shader's `aCorner`. The vertex array remembers the buffer and this layout,
  // so a draw has to bind nothing but the array.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  if (!_white.Upload(1, 1, white)) {
    error = "cannot make the interface's white texture";
    return false;
  }
  _gl = std::move(gl);
  return true;
}

// Expects the shader in use, `uScreen` set and the vertex array bound, as BeginPass and
// DrawOpaqueCopy do. (x, y) is the bottom left corner, in the units of `uScreen`.
void UiRenderer::DrawQuad(float x, float y, float width, float height, const GlTexture& texture, const float color[4]) {
  glUniform4f(_gl->rect, x, y, width, height);
  glUniform4f(_gl->color, color[0], color[1], color[2], color[3]);
  texture.Bind(0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::optional<UiRenderer::TextKey> UiRenderer::KeyOf(const platform::Text& text,
                                                     const platform::RectTransform& rectTransform,
                                                     const platform::UiRect& rect, float density, float color[4]) {
  // Without markup the key stays white, so equal texts in different colours share one texture, and
  // a colour animation does not rasterise anew each frame.
  std::uint32_t rgb = 0xFFFFFF;
  if (text.text.find("<color=") != std::string::npos) {
    // Packs the colour as 0xRRGGBB: (1, 0.5, 0) gives 255, 128, 0, thus 0xFF8000. Alpha stays out
    // of the key and is applied when drawing, so a fading text keeps its texture.
    const auto byte = [](float c) { return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    rgb = byte(color[0]) << 16 | byte(color[1]) << 8 | byte(color[2]);
    // The bitmap now holds the ink, and tinting by the text's colour again would also tint the
    // tagged parts. color[3] is left for the fade.
    color[0] = color[1] = color[2] = 1.0f;
  }
  // Scaled elements (a popup growing in, a pressed button) scale their
  // text too: rasterised at the size it shows at.
  const float scale = std::abs(rectTransform.Place().scale.y);
  // Font size 24 on a 1600-row target (density 2) at scale 0.5 gives 24 pixels; at scale 1 it
  // gives 48. While an element's scale animates, each new rounded size is a new key.
  const int textPixels = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * density * scale));
  // Render takes a size of 0 or less as 24, so a text shrunk to nothing has to stop here or it
  // would appear at that size.
  if (textPixels <= 0) return std::nullopt;
  // The width is at least 1 because Render reads 0 or less as "do not wrap". Rounding down keeps
  // lines inside the rectangle: 100.7 wide at density 2 gives 201 pixels.
  return TextKey{text.text, textPixels, std::max(1, static_cast<int>(std::floor(rect.width * density))), text.alignment,
                 rgb};
}

// Undoes KeyOf's packing: 0xFF8000 gives 1, 0.502 and 0. The ink is opaque, since the fade is
// multiplied in when the quad is drawn.
TextBitmap UiRenderer::RenderText(const TextKey& key) {
  const auto channel = [&](int shift) { return static_cast<float>(key.rgb >> shift & 0xFF) / 255.0f; };
  const glm::vec4 ink(channel(16), channel(8), channel(0), 1.0f);
  return _text->Render(key.text, key.fontSize, ink, key.maxWidth, key.alignment);
}

namespace {

// Where a graphic is drawn: its rectangle, the scroll view cutting it and
// its group's alpha; nothing for one Draw skips (no size, cut away, or
// faded out). Draw and PrefetchTexts pick their graphics by it alike.
struct Placement {
  // Borrowed from the graphic's object, so a Placement is for use at once and not for keeping
  // across frames.
  const platform::RectTransform* rectTransform;
  platform::UiRect rect;
  std::optional<platform::UiRect> clip;
  float alpha;
};

std::optional<Placement> PlacementOf(const platform::Component& graphic) {
  const platform::GameObject& object = graphic.GetGameObject();
  const platform::RectTransform* rectTransform = object.GetComponent<platform::RectTransform>();
  if (!rectTransform) return std::nullopt;
  const platform::UiRect rect = rectTransform->ScreenRect();
  if (rect.width <= 0.0f || rect.height <= 0.0f) return std::nullopt;
  const std::optional<platform::UiRect> clip = platform::ScrollClipOf(object);
  // An absent clip means that no scroll view cuts the graphic; an empty one means that nothing of
  // it shows.
  if (clip && (clip->width <= 0.0f || clip->height <= 0.0f)) return std::nullopt;
  const float alpha = platform::GroupAlpha(object);
  if (alpha <= 0.0f) return std::nullopt;
  return Placement{rectTransform, rect, clip, alpha};
}

}  // namespace

void UiRenderer::PrefetchTexts(const platform::Engine& engine, glm::ivec2 pixelSize) {
  if (!_text || pixelSize.x <= 0 || pixelSize.y <= 0) return;
  // Must be computed as in Draw: a different density gives other pixel sizes and widths, so Draw
  // would not find the bitmaps under its keys.
  const float density = static_cast<float>(pixelSize.y) / platform::kLogicalScreenHeight;
  // The texts Draw would lay out, found as it finds them.
  for (const platform::UiGraphic& g : platform::CollectUiGraphics(engine)) {
    const auto* text = dynamic_cast<const platform::Text*>(g.graphic);
    if (!text || text->text.empty() || text->fontSize <= 0) continue;
    const std::optional<Placement> placed = PlacementOf(*g.graphic);
    if (!placed || text->color.a * placed->alpha <= 0.0f) continue;
    // Scratch space for KeyOf, which may whiten it. The key alone is kept; Draw works the colour
    // out again.
    float color[4] = {text->color.r, text->color.g, text->color.b, text->color.a * placed->alpha};
    const std::optional<TextKey> key = KeyOf(*text, *placed->rectTransform, placed->rect, density, color);
    // Two labels with the same text, size, width, alignment and ink share one key, so the second
    // is skipped.
    if (!key || _texts.contains(*key) || _prefetchedTexts.contains(*key)) continue;
    _prefetchedTexts.emplace(*key, RenderText(*key));
  }
}

// The pointer stays good while other texts are added, as a std::map does not move its entries, but
// DropStaleTexts may erase it at the end of the frame.
UiRenderer::TextEntry* UiRenderer::TextTexture(const TextKey& key) {
  auto it = _texts.find(key);
  if (it == _texts.end()) {
    TextBitmap bitmap;
    if (auto ready = _prefetchedTexts.find(key); ready != _prefetchedTexts.end()) {
      // Moved out and erased, so a bitmap is uploaded and counted once; later frames find the
      // texture in `_texts`.
      bitmap = std::move(ready->second);
      _prefetchedTexts.erase(ready);
      ++_prefetchedTextsUsed;
    } else {
      bitmap = RenderText(key);
    }
    TextEntry entry;
    // A text that rasterises to nothing is still stored, without a texture. Later frames then get
    // null from the cache instead of laying it out again.
    if (bitmap.width > 0 && bitmap.height > 0) {
      entry.texture.Upload(bitmap.width, bitmap.height, bitmap.rgba.data());
      entry.width = bitmap.width;
      entry.height = bitmap.height;
    }
    it = _texts.emplace(key, std::move(entry)).first;
  }
  it->second.lastFrame = _frame;
  return it->second.texture.IsValid() ? &it->second : nullptr;
}

void UiRenderer::DropStaleTexts() {
  // Laid out ahead for a frame that has been drawn: what it did not use is
  // not wanted.
  _prefetchedTexts.clear();
  // The sum is on the left because the counter is unsigned: in frame 5, `_frame - 300` would wrap
  // to a huge number. A text last used in frame 10 goes at the end of frame 311.
  std::erase_if(_texts, [&](const auto& entry) { return entry.second.lastFrame + kTextKeepFrames < _frame; });
  // A raw image's texture that is gone frees its GL copy.
  std::erase_if(_raws, [](const auto& entry) { return entry.second.source.expired(); });
}

const GlTexture* UiRenderer::RawTexture(const std::shared_ptr<platform::Texture2D>& source) {
  if (!source || source->Width() <= 0 || source->Height() <= 0) return nullptr;
  // Keyed by address, with a weak pointer beside it, so the cache does not keep the engine's
  // texture alive.
  RawEntry& entry = _raws[source.get()];
  // The same address may now hold another texture: start that one afresh.
  if (entry.source.lock() != source) {
    entry.source = source;
    entry.version = 0;
  }
  if (entry.version != source->Version() || !entry.texture.IsValid()) {
    // On failure the version is not recorded, so the next frame tries the upload again.
    if (!entry.texture.UploadBottomUp(source->Width(), source->Height(), source->Pixels().data())) return nullptr;
    entry.version = source->Version();
    ++_rawUploads;
  }
  return &entry.texture;
}

// The state every interface draw runs in; the warm-up uses the same, so the
// driver builds the code the frame will need.
void UiRenderer::BeginPass() {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target's alpha stays right: half-transparent over opaque
  // gives 0.5 + 1 x 0.5 = 1, where the colour's factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  _gl->shader.Use();
  glUniform2f(_gl->screen, platform::kLogicalScreenWidth, platform::kLogicalScreenHeight);
  glUniform1i(_gl->texture, 0);
  glBindVertexArray(_gl->vao);
}

void UiRenderer::WarmUp(const GlTexture& other) {
  if (!_gl) return;
  BeginPass();
  // Alpha 0 under this blending leaves the framebuffer's pixels as they are, though the driver
  // still runs the whole draw.
  const float clear[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  for (const GlTexture* texture : {static_cast<const GlTexture*>(&_white), &other}) {
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, *texture, clear);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void UiRenderer::DrawOpaqueCopy(const GlTexture& texture, bool smooth) {
  if (!_gl || !texture.IsValid()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // A scissor box left on would cut the copy, which has to cover the viewport.
  glDisable(GL_SCISSOR_TEST);
  _gl->shader.Use();
  // The quad's corners are the viewport's: one unit of a one-unit screen.
  glUniform2f(_gl->screen, 1.0f, 1.0f);
  glUniform1i(_gl->texture, 0);
  glBindVertexArray(_gl->vao);
  const float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  // Filtering belongs to the texture bound now, so the bind comes before the parameters. DrawQuad
  // binds the same texture again, which keeps them.
  texture.Bind(0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, texture, color);
  // Back to the filtering every texture here keeps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void UiRenderer::Draw(platform::Engine& engine, glm::ivec2 pixelSize) {
  if (!_gl || pixelSize.x <= 0 || pixelSize.y <= 0) return;
  // Counts frames drawn, not time: while nothing is drawn, cached texts do not age.
  ++_frame;
  // Pixels per logical pixel: texts are rasterised at this density.
  const float density = static_cast<float>(pixelSize.y) / platform::kLogicalScreenHeight;

  BeginPass();

  // Scrolling containers cut their content at their edges.
  const float pixelsX = static_cast<float>(pixelSize.x) / platform::kLogicalScreenWidth;
  const float pixelsY = static_cast<float>(pixelSize.y) / platform::kLogicalScreenHeight;
  bool clipping = false;
  // Switches the scissor test only when it changes between cut and uncut graphics, but sets the
  // box anew for each cut one, since neighbours may lie in different scroll views.
  const auto clipTo = [&](const std::optional<platform::UiRect>& clip) {
    if (!clip) {
      if (clipping) glDisable(GL_SCISSOR_TEST);
      clipping = false;
      return;
    }
    if (!clipping) glEnable(GL_SCISSOR_TEST);
    clipping = true;
    // Both edges are rounded, not the edge and the width, so views that touch share a pixel edge:
    // at 1.5 pixels per unit, x = 1 and width 1 give 2 to 3. The box counts from the framebuffer's
    // bottom left, so the viewport is taken to start at (0, 0).
    const auto x0 = static_cast<GLint>(std::lround(clip->x * pixelsX));
    const auto y0 = static_cast<GLint>(std::lround(clip->y * pixelsY));
    const auto x1 = static_cast<GLint>(std::lround((clip->x + clip->width) * pixelsX));
    const auto y1 = static_cast<GLint>(std::lround((clip->y + clip->height) * pixelsY));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  };

  for (const platform::UiGraphic& g : platform::CollectUiGraphics(engine)) {
    const std::optional<Placement> placed = PlacementOf(*g.graphic);
    if (!placed) continue;
    clipTo(placed->clip);
    const platform::RectTransform* rectTransform = placed->rectTransform;
    const platform::UiRect& rect = placed->rect;
    const float alpha = placed->alpha;

    if (const auto* image = dynamic_cast<const platform::Image*>(g.graphic)) {
      const float color[4] = {image->color.r, image->color.g, image->color.b, image->color.a * alpha};
      if (color[3] <= 0.0f) continue;
      // Without a usable sprite the image is a flat rectangle of its colour. A raw image without a
      // texture, below, draws nothing.
      const GlTexture* texture = image->sprite.empty() ? nullptr : _textures.Get(image->sprite);
      DrawQuad(rect.x, rect.y, rect.width, rect.height, texture && texture->IsValid() ? *texture : _white, color);
      continue;
    }
    if (const auto* raw = dynamic_cast<const platform::RawImage*>(g.graphic)) {
      const float color[4] = {raw->color.r, raw->color.g, raw->color.b, raw->color.a * alpha};
      if (color[3] <= 0.0f) continue;
      if (const GlTexture* texture = RawTexture(raw->texture)) DrawQuad(rect.x, rect.y, rect.width, rect.height, *texture, color);
      continue;
    }
    const auto* text = dynamic_cast<const platform::Text*>(g.graphic);
    if (!text || !_text || text->text.empty() || text->fontSize <= 0) continue;
    float color[4] = {text->color.r, text->color.g, text->color.b, text->color.a * alpha};
    if (color[3] <= 0.0f) continue;
    const platform::TextAlignment alignment = text->alignment;
    // Comes before DrawQuad because it may turn `color` white for a text whose bitmap holds its
    // own colours.
    const std::optional<TextKey> key = KeyOf(*text, *rectTransform, rect, density, color);
    if (!key) continue;
    TextEntry* entry = TextTexture(*key);
    if (!entry) continue;
    // The bitmap in logical pixels, placed in the rectangle by the alignment
    // and snapped to whole target pixels so glyphs stay crisp.
    const float width = static_cast<float>(entry->width) / density;
    const float height = static_cast<float>(entry->height) / density;
    float x = rect.x;
    switch (platform::HorizontalOf(alignment)) {
      case platform::HorizontalAlignment::Left:
        break;
      case platform::HorizontalAlignment::Center:
        x = rect.x + (rect.width - width) * 0.5f;
        break;
      case platform::HorizontalAlignment::Right:
        x = rect.x + rect.width - width;
        break;
    }
    // y is the bitmap's bottom edge, as y runs up. For a rectangle at y = 100, 50 high, and a text
    // 20 high: Upper gives 130, Middle 115, Lower 100.
    float y = rect.y + rect.height - height;
    switch (platform::VerticalOf(alignment)) {
      case platform::VerticalAlignment::Upper:
        break;
      case platform::VerticalAlignment::Middle:
        y = rect.y + (rect.height - height) * 0.5f;
        break;
      case platform::VerticalAlignment::Lower:
        y = rect.y;
        break;
    }
    // At density 2, x = 10.3 is pixel 20.6, rounded to 21, thus 10.5. Between pixels, linear
    // filtering would blur the glyphs.
    x = std::round(x * density) / density;
    y = std::round(y * density) / density;
    DrawQuad(x, y, width, height, entry->texture, color);
  }
  // The last graphic may have been a cut one, and its box would go on cutting whatever the caller
  // draws next.
  if (clipping) glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  // Last, because the loop draws from entries that this may erase.
  DropStaleTexts();
}

}  // namespace kestrova::desktop
