// A scrolling list that makes only the cells it shows. The list's own
// rectangle is the viewport; its `content` child is laid out along the
// scroll axis to the length of all cells together, and each visible cell is
// a child of `content` at its place. Cells come from a delegate (the
// controller), which is asked for the number of cells, each cell's size
// along the axis and, as a cell comes into view, the cell's object: usually
// one taken from the list's pool with GetCellViewFromPool, so cells that
// scrolled out are reused instead of made again.
//
// Dragging anywhere in the list scrolls it (a press on a cell's button that
// moves beyond kDragThreshold becomes a scroll and the button is not
// clicked); released, the list glides on and slows down, and it stops hard
// at both ends.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/ui_input.h"

namespace kestrova::platform {

class RecyclingListView;
class RectTransform;

// The controller of a list. Must outlive its use by the list, or be taken
// off with SetDelegate(nullptr) first.
class ListViewDelegate {
 public:
  virtual ~ListViewDelegate() = default;
  virtual int GetNumberOfCells(RecyclingListView& list) = 0;
  // The cell's length along the scroll axis (height for a vertical list,
  // width for a horizontal one), in the content's units.
  virtual float GetCellViewSize(RecyclingListView& list, int dataIndex) = 0;
  // The object that shows cell `dataIndex`, filled with its data. The list
  // puts it under `content` and places it. `cellIndex` is the cell's place
  // in the list (equal to dataIndex: the list does not loop). Null leaves
  // the place empty.
  virtual GameObject* GetCellView(RecyclingListView& list, int dataIndex, int cellIndex) = 0;
};

enum class ScrollDirection { Vertical, Horizontal };

}  // namespace kestrova::platform

KESTROVA_ENUM_NAMES(kestrova::platform::ScrollDirection, {"Vertical", kestrova::platform::ScrollDirection::Vertical},
                    {"Horizontal", kestrova::platform::ScrollDirection::Horizontal})

namespace kestrova::platform {

class RecyclingListView : public Component, public ScrollHandler {
  KESTROVA_COMPONENT("RecyclingListView")
 public:
  ObjectRef content;  // a child with a RectTransform; the cells go under it
  ScrollDirection direction = ScrollDirection::Vertical;
  float spacing = 0.0f;  // between neighbouring cells
  float padding = 0.0f;  // before the first cell and after the last
  // The share of the gliding speed kept after one second (0: stop at once).
  float decelerationRate = 0.135f;
  bool inertia = true;

  // Fires after each change of the scroll position, with the new position.
  Signal<float> onScrolled;

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("content", content);
    v("direction", direction);
    v("spacing", spacing);
    v("padding", padding);
    v("decelerationRate", decelerationRate);
    v("inertia", inertia);
  }

  void SetDelegate(ListViewDelegate* delegate) { _delegate = delegate; }
  ListViewDelegate* Delegate() const { return _delegate; }

  // Asks the delegate again for everything: every shown cell goes back to
  // the pool, the cells are measured, and the list shows the place at
  // `scrollPositionFactor` (0 the start, 1 the end) of its scroll range.
  void ReloadData(float scrollPositionFactor = 0.0f);

  // A cell made from `templateCell`: one of its copies that scrolled out,
  // else a new copy (Engine::Instantiate) under `content`. Active.
  GameObject* GetCellViewFromPool(const GameObject& templateCell);

  // How far the list is scrolled from its start (the top of a vertical
  // list, the left of a horizontal one), from 0 to ScrollRange().
  float ScrollPosition() const { return _position; }
  // Clamped to 0 ... ScrollRange(); shows the cells of the new place at once.
  void SetScrollPosition(float position);
  // The scroll position as a fraction of the range (0 when nothing scrolls).
  float NormalizedScrollPosition() const;
  void SetNormalizedScrollPosition(float fraction);
  // The content's length beyond the viewport's (0 when all fits).
  float ScrollRange() const;
  // The length of all cells with spacing and padding.
  float ContentSize() const { return _contentSize; }
  // Speed of the glide, in units per second along the axis (positive
  // towards the end); 0 at rest.
  float Velocity() const { return _velocity; }
  void StopMovement() { _velocity = 0.0f; }

  int NumberOfCells() const { return static_cast<int>(_sizes.size()); }
  // The shown cell of `dataIndex`; null when it is not in view.
  GameObject* GetCellViewAtDataIndex(int dataIndex) const;
  // The data indices of the shown cells, ascending.
  std::vector<int> VisibleDataIndices() const;
  // Where cell `dataIndex` starts along the axis, from the content's start.
  float CellOffset(int dataIndex) const;
  // Scrolls so cell `dataIndex` starts at the viewport's start (as far as
  // the range allows).
  void JumpToDataIndex(int dataIndex);

  // ScrollHandler.
  bool AcceptsDrag(glm::vec2 totalDelta) const override;
  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;
  bool IsDragging() const { return _dragging; }

 protected:
  void Awake() override;
  void LateUpdate() override;
  // At rest (no drag, no glide) it only follows its viewport's size.
  bool NeedsFrameTime() const override { return _dragging || _releasedThisFrame || _velocity != 0.0f; }
  void OnDestroy() override;

 private:
  struct ShownCell {
    int dataIndex;
    Weak<GameObject> object;
    Weak<const GameObject> templateCell;  // null: not from the pool
  };
  struct PooledCell {
    Weak<const GameObject> templateCell;
    std::unique_ptr<GameObject> object;
  };

  bool IsVertical() const { return direction == ScrollDirection::Vertical; }
  float ViewportSize() const;
  RectTransform* ContentRect() const;
  // Scroll movement along the axis for a pointer movement on the screen.
  float AxisDelta(glm::vec2 screenDelta) const;
  void LayOutContent();
  void Refresh();
  void Recycle(ShownCell& cell);
  void RecycleAll();
  void PlaceCell(GameObject& cell, int dataIndex);
  void Move(float position);

  ListViewDelegate* _delegate = nullptr;  // not owned
  std::vector<float> _sizes;
  std::vector<float> _offsets;
  float _contentSize = 0.0f;
  float _position = 0.0f;
  float _velocity = 0.0f;
  bool _dragging = false;
  bool _releasedThisFrame = false;  // the drag ended since the last frame
  float _frameDrag = 0.0f;    // scroll movement dragged since the last frame
  float _lastViewport = -1.0f;
  std::vector<ShownCell> _shown;
  std::vector<PooledCell> _pool;
  // The template a cell handed out by GetCellViewFromPool came from, until
  // the list places it.
  std::vector<std::pair<Weak<GameObject>, Weak<const GameObject>>> _handedOut;
};

}  // namespace kestrova::platform
