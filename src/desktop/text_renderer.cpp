/*
 * Turns text into RGBA bitmaps on the CPU with SDL_ttf, using one font file opened at as many
 * sizes as the text asks for. Initialize has to succeed first; until then measuring gives 0 and
 * Render an empty bitmap. Render lays the text out through callbacks into MeasureRun and Metrics,
 * so lines are broken with the same faces that later draw them. It then merges the runs into a
 * coverage map and a colour index per pixel, and colours the result in a last pass. The cache of
 * opened faces is shared by measuring and drawing.
 */
#include "desktop/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/log.h"

namespace kestrova::desktop {

namespace {

// Installed Japanese-capable fonts, most wanted first.
constexpr const char* kFontCandidates[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJKjp-Regular.otf",
    "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc",
};

// Sizes are clamped to this range; a size of 0 or less draws at kDefaultSize.
constexpr int kDefaultSize = 24;
constexpr int kMaxSize = 1000;
// No bitmap grows past this many pixels a side (a larger text is cut off).
constexpr int kMaxBitmapSide = 8192;
// Opened faces kept at once; past it the cache starts again.
constexpr std::size_t kMaxCachedSizes = 64;

// 0 gives 24 and 5000 gives 1000. Cache keys go through here, so equal effective sizes share one
// face.
int ClampSize(int size) { return size <= 0 ? kDefaultSize : std::min(size, kMaxSize); }

// unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches
// TTF_CloseFont.
struct FontCloser {
  void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

std::uint8_t ToByte(float channel) {
  // Clamping comes first because a value outside 0 to 255 would wrap in the cast; 0.5 becomes
  // 127.5 and rounds to 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Owns the faces and one TTF_Init count, so it may only be created after TTF_Init succeeded.
struct TextRenderer::Fonts {
  std::string path;
  std::map<int, FontPtr> bySize;

  ~Fonts() {
    // Members are destroyed after this body, so the faces are closed by hand here while SDL_ttf is
    // still running.
    bySize.clear();
    TTF_Quit();
  }

  // The face at `size` (already clamped), opened on first use; null when it
  // cannot be opened.
  TTF_Font* At(int size) {
    if (auto found = bySize.find(size); found != bySize.end()) return found->second.get();
    // This closes every face, so a pointer from an earlier call is valid only until At is asked
    // for a size not yet cached. Callers fetch the face again for each run instead of keeping it.
    if (bySize.size() >= kMaxCachedSizes) bySize.clear();
    FontPtr font(TTF_OpenFont(path.c_str(), size));
    // A failure is not cached: the next call for this size tries, and warns, again.
    if (!font) {
      KLOG_WARN("text", "cannot open font {} at size {}: {}", path, size, TTF_GetError());
      return nullptr;
    }
    TTF_Font* raw = font.get();
    bySize.emplace(size, std::move(font));
    return raw;
  }
};

std::string FindDefaultFont() {
  std::error_code ec;
  for (const char* candidate : kFontCandidates) {
    // The error_code overload keeps an unreadable path from throwing; it just counts as no match.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

// Defined below Fonts because destroying one through a smart pointer needs the complete type.
TextRenderer::TextRenderer() = default;
TextRenderer::~TextRenderer() = default;

bool TextRenderer::Initialize(std::string& error, const std::string& fontPath) {
  // The old font goes first, so a failed second call leaves the renderer uninitialized rather than
  // on its former font.
  _fonts.reset();
  std::string path = fontPath;
  std::string from = "the given font";
  if (path.empty()) {
    // The variable counts only when no path was given, and an empty value is the same as none.
    if (const char* env = std::getenv("KESTROVA_FONT"); env != nullptr && *env != '\0') {
      path = env;
      from = "KESTROVA_FONT";
    }
  }
  if (path.empty()) {
    path = FindDefaultFont();
    from = "the installed font";
    if (path.empty()) {
      error =
          "no font found: set KESTROVA_FONT to a TrueType/OpenType font with Japanese glyphs, or install "
          "fonts-ipafont-gothic (" +
          std::string(kFontCandidates[0]) + ")";
      return false;
    }
  }
  std::error_code ec;
  // Checked before TTF_Init, so this return has nothing to undo.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = from + " " + path + " is not a file";
    return false;
  }
  if (TTF_Init() != 0) {
    error = std::string("SDL_ttf could not start: ") + TTF_GetError();
    return false;
  }
  auto fonts = std::make_unique<Fonts>();  // from here on its destructor balances TTF_Init
  fonts->path = path;
  // Opening one size shows that the file really is a usable font; on failure, `fonts` going out of
  // scope shuts SDL_ttf down again.
  if (fonts->At(kDefaultSize) == nullptr) {
    error = "cannot open " + from + " " + path + ": " + TTF_GetError();
    return false;
  }
  _fonts = std::move(fonts);
  KLOG_DEBUG("text", "font {}", path);
  return true;
}

bool TextRenderer::IsInitialized() const { return _fonts != nullptr; }

const std::string& TextRenderer::FontPath() const {
  static const std::string kNone;
  return _fonts ? _fonts->path : kNone;
}

int TextRenderer::MeasureRun(std::u32string_view run, int fontSize) {
  if (!_fonts || run.empty()) return 0;
  TTF_Font* font = _fonts->At(ClampSize(fontSize));
  if (font == nullptr) return 0;
  const std::string utf8 = platform::EncodeUtf8(run);
  int width = 0, height = 0;
  // Only the width is used; line heights come from Metrics.
  if (TTF_SizeUTF8(font, utf8.c_str(), &width, &height) != 0) return 0;
  return width;
}

platform::FontMetrics TextRenderer::Metrics(int fontSize) {
  const int size = ClampSize(fontSize);
  TTF_Font* font = _fonts ? _fonts->At(size) : nullptr;
  // Without a face the line height is the size itself and the ascent four fifths of it: 24 gives
  // 24 and 19.
  if (font == nullptr) return {size, size * 4 / 5};
  return {TTF_FontLineSkip(font), TTF_FontAscent(font)};
}

platform::TextLayout TextRenderer::Layout(std::string_view text, int fontSize, int maxWidth) {
  platform::TextLayoutOptions options;
  options.fontSize = ClampSize(fontSize);
  options.maxWidth = maxWidth;
  options.measure = [this](std::u32string_view run, int size) { return MeasureRun(run, size); };
  options.metrics = [this](int size) { return Metrics(size); };
  return platform::LayoutText(text, options);
}

TextBitmap TextRenderer::Render(std::string_view text, int fontSize, glm::vec4 color, int maxWidth,
                                platform::TextAlignment alignment) {
  TextBitmap bitmap;
  if (!_fonts || text.empty()) return bitmap;
  const platform::TextLayout layout = Layout(text, fontSize, maxWidth);
  if (layout.width <= 0 || layout.height <= 0) return bitmap;
  bitmap.width = std::min(layout.width, kMaxBitmapSide);
  bitmap.height = std::min(layout.height, kMaxBitmapSide);
  if (bitmap.width != layout.width || bitmap.height != layout.height) {
    KLOG_WARN("text", "text of {}x{} pixels cut to {}x{}", layout.width, layout.height, bitmap.width, bitmap.height);
  }
  const auto w = static_cast<std::size_t>(bitmap.width);
  // Per pixel: the ink's alpha (glyph coverage times its run's alpha) and
  // the run that put the most ink there (its index in `colors`: 0 is the
  // text's own colour, the others a colour tag's).
  std::vector<std::uint8_t> coverage(w * static_cast<std::size_t>(bitmap.height), 0);
  std::vector<std::uint16_t> inks(coverage.size(), 0);
  std::vector<platform::TextColor> colors{{ToByte(color.r), ToByte(color.g), ToByte(color.b), 255}};

  // Only the alpha of the drawn glyphs is read, so one white serves every run and the real colours
  // wait for the last pass.
  const SDL_Color white{255, 255, 255, 255};
  for (std::size_t li = 0; li < layout.lines.size(); ++li) {
    const platform::TextLine& line = layout.lines[li];
    // Relies on the lines being ordered from top to bottom: once one starts below the cut, the
    // rest do too.
    if (line.y >= bitmap.height) break;
    // Aligned within the full layout width, not the cut one, so a cut text keeps its place and
    // loses only its right part.
    const int lineX = platform::AlignedLineX(layout, li, layout.width, alignment);
    for (const platform::TextRun& run : line.runs) {
      const int runAlpha = run.color ? run.color->a : 255;
      if (runAlpha == 0) continue;
      TTF_Font* font = _fonts->At(ClampSize(run.fontSize));
      if (font == nullptr) continue;
      const std::string utf8 = platform::EncodeUtf8(run.text);
      SurfacePtr drawn(TTF_RenderUTF8_Blended(font, utf8.c_str(), white));
      if (!drawn) continue;  // nothing to draw, such as a run of spaces
      // RGBA32 means the bytes R, G, B, A in memory on any byte order, which makes offset 3 the
      // alpha below.
      SurfacePtr surface(SDL_ConvertSurfaceFormat(drawn.get(), SDL_PIXELFORMAT_RGBA32, 0));
      if (!surface || SDL_LockSurface(surface.get()) != 0) continue;
      std::uint16_t ink = 0;
      if (run.color) {
        // Only the latest colour is compared, so red, blue, red takes three entries. The size
        // limit keeps each index within the 16 bits of `inks`.
        if (colors.back() != *run.color && colors.size() < 0xFFFF) colors.push_back(*run.color);
        ink = static_cast<std::uint16_t>(colors.size() - 1);
      }
      // Runs of different sizes share the line's baseline.
      const int top = line.y + line.baseline - TTF_FontAscent(font);
      const int left = lineX + run.x;
      const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
      for (int sy = 0; sy < surface->h; ++sy) {
        const int y = top + sy;
        if (y < 0 || y >= bitmap.height) continue;
        // Rows are stepped by pitch, as SDL may pad them beyond four bytes a pixel.
        const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(sy) * surface->pitch;
        for (int sx = 0; sx < surface->w; ++sx) {
          const int x = left + sx;
          if (x < 0 || x >= bitmap.width) continue;
          // Adding 127 rounds to nearest: coverage 200 in a run of alpha 128 is 25727 / 255, so
          // 100.
          const auto alpha = static_cast<std::uint8_t>((row[sx * 4 + 3] * runAlpha + 127) / 255);
          const std::size_t at = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
          // Overlapping glyphs keep the larger alpha instead of adding up, so overlaps do not
          // thicken; on a tie the earlier run keeps its colour.
          if (alpha > coverage[at]) {
            coverage[at] = alpha;
            inks[at] = ink;
          }
        }
      }
      SDL_UnlockSurface(surface.get());
    }
  }

  // A tag's colour stands for the text's colour in its run; the text's alpha
  // applies to every run.
  const float alpha = std::clamp(color.a, 0.0f, 1.0f);
  bitmap.rgba.resize(coverage.size() * 4);
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    const platform::TextColor& ink = colors[inks[i]];
    bitmap.rgba[i * 4 + 0] = ink.r;
    bitmap.rgba[i * 4 + 1] = ink.g;
    bitmap.rgba[i * 4 + 2] = ink.b;
    // Colour is not multiplied by alpha. A coverage of 100 under a text alpha of 0.5 gives 50, and
    // untouched pixels hold the text's own colour at alpha 0.
    bitmap.rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(coverage[i] * alpha));
  }
  return bitmap;
}

}  // namespace kestrova::desktop
