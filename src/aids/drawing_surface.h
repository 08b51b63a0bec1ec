// One memo page's picture and its undo and redo history.
//
// The picture is a square RGBA8 texture, transparent where nothing is drawn.
// Lines are Bresenham lines stamped with a square brush; pixels are
// replaced, not blended.
//
// The history keeps what each stroke changed rather than whole copies of the
// page: the page is cut into square tiles, and a step holds, for every tile
// the stroke touched, that tile's pixels from before it. Undo and redo swap
// those pixels with the page's, so they restore exactly what was there and
// cost no more memory than the step itself. The history is bounded: at most
// kMaxHistorySteps steps and kMaxHistoryBytes of tile pixels per page; the
// oldest undo steps are dropped first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui.h"

namespace kestrova {

class DrawingSurface {
 public:
  static constexpr int kTextureSize = 1024;
  static constexpr int kTileSize = 32;
  static constexpr int kTilesPerRow = kTextureSize / kTileSize;
  static constexpr std::size_t kTileBytes = static_cast<std::size_t>(kTileSize) * kTileSize * 4;
  static constexpr std::size_t kMaxHistorySteps = 40;
  static constexpr std::size_t kMaxHistoryBytes = 6u * 1024u * 1024u;

  DrawingSurface();

  const std::shared_ptr<platform::Texture2D>& Texture() const { return _texture; }

  // A stroke groups the lines drawn until EndStroke into one undo step. A
  // stroke that changed nothing (all of it outside the page) leaves the
  // history as it was; one that did empties the redo history.
  void BeginStroke();
  void EndStroke();
  bool IsInStroke() const { return _inStroke; }

  // A line from `from` to `to` (texture pixels, rounded halves to even),
  // every point stamped with the square of half-width `thickness`. Parts
  // outside the page are skipped. `rgba` is 0xRRGGBBAA. Marks the texture
  // changed when anything was drawn.
  void DrawLine(glm::vec2 from, glm::vec2 to, int thickness, std::uint32_t rgba);

  bool CanUndo() const { return !_undo.empty(); }
  bool CanRedo() const { return !_redo.empty(); }
  std::size_t UndoDepth() const { return _undo.size(); }
  std::size_t RedoDepth() const { return _redo.size(); }
  bool Undo();
  bool Redo();
  // Transparent page, both histories emptied (a clear cannot be undone).
  void Clear();

  // Bytes held by the history (tile pixels of both stacks and the stroke
  // being drawn), for budgets and measurements.
  std::size_t HistoryBytes() const;

 private:
  struct Tile {
    int index = 0;  // row * kTilesPerRow + column
    std::vector<std::uint8_t> pixels;
  };
  using Step = std::vector<Tile>;

  // Sets the pixels of the rectangle (corners included) that lie on the page.
  void Fill(int x0, int y0, int x1, int y1, const std::uint8_t rgba[4]);
  void TouchTiles(int x0, int y0, int x1, int y1);
  void SwapTile(Tile& tile);
  static std::size_t StepBytes(const Step& step) { return step.size() * kTileBytes; }
  void TrimHistory();

  std::shared_ptr<platform::Texture2D> _texture;
  std::vector<Step> _undo;  // oldest first
  std::vector<Step> _redo;  // oldest first
  std::size_t _historyBytes = 0;
  bool _inStroke = false;
  Step _stroke;                       // tiles saved by the stroke being drawn
  std::vector<bool> _strokeTouched;   // by tile index
};

}  // namespace kestrova
