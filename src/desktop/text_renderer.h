// Text drawn into bitmaps with SDL2_ttf, laid out by platform::LayoutText
// (markup sizes and colours, line breaks, Japanese line-breaking rules), for the desktop
// back end to upload as textures.
//
// The font is `fontPath` when given, else the KESTROVA_FONT environment
// variable, else the first installed of a short list of Japanese-capable
// fonts (IPA Gothic, Noto Sans CJK). One font face is opened per size used
// and kept until the renderer goes.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_layout.h"

namespace kestrova::desktop {

// Pixels in rows from the top, 4 bytes each: R, G, B, A with STRAIGHT (not
// premultiplied) alpha. Every pixel's colour is the text colour, or inside a
// colour tag the tag's colour; the alpha is the glyph coverage times the text
// colour's alpha (and the tag's). Empty (0 x 0) for an empty text or a
// renderer that is not initialized.
struct TextBitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Starts SDL_ttf (no video needed) and checks that the font opens. False,
  // with `error` set, when no font is found or it cannot be opened.
  bool Initialize(std::string& error, const std::string& fontPath = "");
  bool IsInitialized() const;
  // The font file in use ("" before Initialize succeeds).
  const std::string& FontPath() const;

  // Draws marked-up UTF-8 at `fontSize` pixels (the size outside <size>
  // tags; 0 or less draws at 24, sizes past 1000 at 1000) in `color` (0..1
  // per channel). Lines are broken to `maxWidth` pixels (0 or
  // less: only at "\n"); the bitmap is as large as the laid-out text, each
  // line placed left, centred or right by the alignment's horizontal part
  // (the vertical part is the caller's: the bitmap has no spare height).
  TextBitmap Render(std::string_view text, int fontSize, glm::vec4 color, int maxWidth,
                    platform::TextAlignment alignment);

  // The layout Render would draw, with this font's measures.
  platform::TextLayout Layout(std::string_view text, int fontSize, int maxWidth);
  // The advance width of one run and the metrics of one size, from the font.
  int MeasureRun(std::u32string_view run, int fontSize);
  platform::FontMetrics Metrics(int fontSize);

 private:
  struct Fonts;
  std::unique_ptr<Fonts> _fonts;
};

// The font Initialize picks when no path is given ("" when none is found).
std::string FindDefaultFont();

}  // namespace kestrova::desktop
