/*
 * Paints square-brush lines into the page's texture and keeps the tiles they changed, so that a
 * stroke can be taken back and put back. DrawLine sends its stamps through Fill, which clips them
 * and has TouchTiles save the old tiles before a pixel is overwritten. EndStroke turns the saved
 * tiles into one undo step, which Undo and Redo move between the two stacks. Lines meant to be
 * undoable must be drawn between BeginStroke and EndStroke.
 */
#include "aids/drawing_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glm/common.hpp>

namespace kestrova {
namespace {

constexpr std::size_t kTileCount = static_cast<std::size_t>(DrawingSurface::kTilesPerRow) * DrawingSurface::kTilesPerRow;
// At 4 bytes a pixel, a tile row is 32 * 4 = 128 bytes and a page row 1024 * 4 = 4096.
constexpr std::size_t kRowBytes = static_cast<std::size_t>(DrawingSurface::kTileSize) * 4;
constexpr std::size_t kTextureRowBytes = static_cast<std::size_t>(DrawingSurface::kTextureSize) * 4;

// Whole pixels, halves to even (the default rounding mode).
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

DrawingSurface::DrawingSurface()
    : _texture(std::make_shared<platform::Texture2D>(kTextureSize, kTextureSize)), _strokeTouched(kTileCount, false) {
  _texture->Apply();
}

void DrawingSurface::BeginStroke() {
  if (_inStroke) EndStroke();
  _inStroke = true;
  _stroke.clear();
  std::fill(_strokeTouched.begin(), _strokeTouched.end(), false);
}

void DrawingSurface::EndStroke() {
  if (!_inStroke) return;
  _inStroke = false;
  if (_stroke.empty()) return;
  // _historyBytes counts both stacks, so the redo steps give back their bytes before they go. The
  // new stroke is counted before the move empties it.
  for (const Step& step : _redo) _historyBytes -= StepBytes(step);
  _redo.clear();
  _historyBytes += StepBytes(_stroke);
  _undo.push_back(std::move(_stroke));
  _stroke = {};
  TrimHistory();
}

void DrawingSurface::TrimHistory() {
  // The newest step always stays, however large: a whole page is 4 MB.
  std::size_t drop = 0;
  std::size_t bytes = _historyBytes;
  // Two whole-page strokes hold 4 MB + 4 MB = 8 MB, over the 6 MB limit, so the older is dropped
  // and 4 MB stay. Dropping undo steps is enough here: EndStroke has just emptied the redo stack.
  while (_undo.size() - drop > 1 && (_undo.size() - drop > kMaxHistorySteps || bytes > kMaxHistoryBytes)) {
    bytes -= StepBytes(_undo[drop]);
    ++drop;
  }
  if (drop == 0) return;
  _undo.erase(_undo.begin(), _undo.begin() + static_cast<std::ptrdiff_t>(drop));
  _historyBytes = bytes;
}

void DrawingSurface::TouchTiles(int x0, int y0, int x1, int y1) {
  if (!_inStroke) return;
  const std::uint8_t* pixels = _texture->Pixels().data();
  for (int ty = y0 / kTileSize; ty <= y1 / kTileSize; ++ty) {
    for (int tx = x0 / kTileSize; tx <= x1 / kTileSize; ++tx) {
      const int index = ty * kTilesPerRow + tx;
      // A tile is saved once a stroke; a second copy would hold pixels the stroke itself had
      // painted, and undo would bring those back.
      if (_strokeTouched[static_cast<std::size_t>(index)]) continue;
      _strokeTouched[static_cast<std::size_t>(index)] = true;
      Tile tile{index, std::vector<std::uint8_t>(kTileBytes)};
      for (int row = 0; row < kTileSize; ++row) {
        // Tile 33 is column 1 of row 1, so its first row starts at byte 32 * 4096 + 32 * 4 =
        // 131200.
        const std::uint8_t* from = pixels + static_cast<std::size_t>(ty * kTileSize + row) * kTextureRowBytes +
                                   static_cast<std::size_t>(tx * kTileSize) * 4;
        std::copy(from, from + kRowBytes, tile.pixels.begin() + static_cast<std::ptrdiff_t>(row * kRowBytes));
      }
      _stroke.push_back(std::move(tile));
    }
  }
}

void DrawingSurface::Fill(int x0, int y0, int x1, int y1, const std::uint8_t rgba[4]) {
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(kTextureSize - 1, x1);
  y1 = std::min(kTextureSize - 1, y1);
  if (x0 > x1 || y0 > y1) return;
  // Comes after the clipping, because TouchTiles divides and indexes without checks, and before
  // the painting, because it must copy the old pixels.
  TouchTiles(x0, y0, x1, y1);
  std::uint8_t* pixels = _texture->Pixels().data();
  for (int y = y0; y <= y1; ++y) {
    std::uint8_t* p = pixels + static_cast<std::size_t>(y) * kTextureRowBytes + static_cast<std::size_t>(x0) * 4;
    for (int x = x0; x <= x1; ++x, p += 4) std::copy(rgba, rgba + 4, p);
  }
}

void DrawingSurface::DrawLine(glm::vec2 from, glm::vec2 to, int thickness, std::uint32_t rgba) {
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)) return;
  // Points far off the page can only stamp pixels of the page near its edges:
  // keep them in a range where the walk stays short and the integers safe.
  const float limit = static_cast<float>(kTextureSize) * 8.0f;
  from = glm::clamp(from, glm::vec2(-limit), glm::vec2(limit));
  to = glm::clamp(to, glm::vec2(-limit), glm::vec2(limit));
  thickness = std::clamp(thickness, 0, kTextureSize);
  const std::uint8_t color[4] = {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                                 static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
  int x0 = RoundHalfEven(from.x);
  int y0 = RoundHalfEven(from.y);
  const int x1 = RoundHalfEven(to.x);
  const int y1 = RoundHalfEven(to.y);
  const int dx = std::abs(x1 - x0);
  const int dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  // From (0,0) to (3,1) error starts at 2 and the walk visits (1,0), (2,1) and (3,1), with error
  // going to 1, 3 and 2.
  int error = dx - dy;
  const int t = thickness;
  const auto onPage = [&](int x, int y) {
    return x + t >= 0 && y + t >= 0 && x - t < kTextureSize && y - t < kTextureSize;
  };
  bool drew = false;
  // The first point's whole square; after it, each step of the walk moves
  // the square by at most one pixel in x and in y, so only the column and
  // the row it moved into are new (the pixels are replaced, so painting the
  // rest again would change nothing).
  if (onPage(x0, y0)) {
    Fill(x0 - t, y0 - t, x0 + t, y0 + t, color);
    drew = true;
  }
  while (x0 != x1 || y0 != y1) {
    const int e2 = 2 * error;
    int stepX = 0;
    int stepY = 0;
    if (e2 > -dy) {
      error -= dy;
      stepX = sx;
    }
    if (e2 < dx) {
      error += dx;
      stepY = sy;
    }
    x0 += stepX;
    y0 += stepY;
    // The walk goes on while off the page. When the square enters the page, the square before it
    // lay wholly outside, so the leading edge painted below is all that can show.
    if (!onPage(x0, y0)) continue;
    drew = true;
    if (stepX != 0) Fill(x0 + stepX * t, y0 - t, x0 + stepX * t, y0 + t, color);
    if (stepY != 0) Fill(x0 - t, y0 + stepY * t, x0 + t, y0 + stepY * t, color);
  }
  if (drew) _texture->Apply();
}

void DrawingSurface::SwapTile(Tile& tile) {
  std::uint8_t* pixels = _texture->Pixels().data();
  const int tx = tile.index % kTilesPerRow;
  const int ty = tile.index / kTilesPerRow;
  for (int row = 0; row < kTileSize; ++row) {
    std::uint8_t* page = pixels + static_cast<std::size_t>(ty * kTileSize + row) * kTextureRowBytes +
                         static_cast<std::size_t>(tx * kTileSize) * 4;
    std::swap_ranges(page, page + kRowBytes, tile.pixels.begin() + static_cast<std::ptrdiff_t>(row * kRowBytes));
  }
}

bool DrawingSurface::Undo() {
  // An open stroke is closed first, so what it painted is undone first. After the swap the step
  // holds the stroke's result, ready for Redo, and _historyBytes stays the same because the step
  // just changes stacks.
  if (_inStroke) EndStroke();
  if (_undo.empty()) return false;
  Step step = std::move(_undo.back());
  _undo.pop_back();
  for (Tile& tile : step) SwapTile(tile);
  _redo.push_back(std::move(step));
  _texture->Apply();
  return true;
}

bool DrawingSurface::Redo() {
  if (_inStroke) EndStroke();
  if (_redo.empty()) return false;
  Step step = std::move(_redo.back());
  _redo.pop_back();
  for (Tile& tile : step) SwapTile(tile);
  _undo.push_back(std::move(step));
  _texture->Apply();
  return true;
}

void DrawingSurface::Clear() {
  _undo.clear();
  _redo.clear();
  _historyBytes = 0;
  // An open stroke is abandoned too: lines drawn afterwards are not recorded until the next
  // BeginStroke.
  _inStroke = false;
  _stroke.clear();
  _texture->Fill(0);
  _texture->Apply();
}

std::size_t DrawingSurface::HistoryBytes() const { return _historyBytes + StepBytes(_stroke); }

}  // namespace kestrova
