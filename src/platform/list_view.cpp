/*
 * Shows a long scrolling list with only the cells in view existing as objects. ReloadData asks the
 * delegate for the count and sizes and turns them into offsets. From then on, scrolling by code,
 * drag or glide ends in Move, which clamps the position, shifts the content and has Refresh swap
 * cells. Cells leaving the view are detached into a pool keyed by their template, from which the
 * delegate takes them again through GetCellViewFromPool. LateUpdate turns drag movement into a
 * speed and lets the list glide after release.
 */
#include "platform/list_view.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace kestrova::platform {

namespace {

// How quickly the glide speed follows the drag's speed (per second).
constexpr float kVelocityFollowRate = 10.0f;
// Below this speed (units per second) a glide stops.
constexpr float kRestSpeed = 1.0f;

}  // namespace

void RecyclingListView::Awake() { LayOutContent(); }

// Pooled cells are detached from the scene, so destroying the content does not reach them; they
// are freed here.
void RecyclingListView::OnDestroy() { _pool.clear(); }

RectTransform* RecyclingListView::ContentRect() const {
  GameObject* c = content.Get();
  return c ? c->GetComponent<RectTransform>() : nullptr;
}

float RecyclingListView::ViewportSize() const {
  // Without a rect the size is 0, and Refresh then creates no cells.
  const auto* rect = GetComponent<RectTransform>();
  if (!rect) return 0.0f;
  const glm::vec2 size = rect->Size();
  return IsVertical() ? size.y : size.x;
}

// Content shorter than the viewport gives 0, which pins the list to its start.
float RecyclingListView::ScrollRange() const { return std::max(0.0f, _contentSize - ViewportSize()); }

float RecyclingListView::NormalizedScrollPosition() const {
  const float range = ScrollRange();
  return range > 0.0f ? _position / range : 0.0f;
}

void RecyclingListView::SetNormalizedScrollPosition(float fraction) {
  // std::clamp passes NaN through, and a NaN position would spoil every later comparison and
  // layout.
  if (std::isnan(fraction)) return;
  SetScrollPosition(std::clamp(fraction, 0.0f, 1.0f) * ScrollRange());
}

void RecyclingListView::SetScrollPosition(float position) {
  if (std::isnan(position)) return;
  // A jump made by code ends any glide. Drag and glide call Move directly because they need the
  // speed kept.
  _velocity = 0.0f;
  Move(position);
}

float RecyclingListView::CellOffset(int dataIndex) const {
  if (dataIndex < 0 || dataIndex >= NumberOfCells()) return 0.0f;
  return _offsets[static_cast<std::size_t>(dataIndex)];
}

// The offset includes the padding, so the cell's leading edge meets the start of the viewport,
// unless the clamp in Move stops short near the end. An index out of range goes to position 0.
void RecyclingListView::JumpToDataIndex(int dataIndex) { SetScrollPosition(CellOffset(dataIndex)); }

void RecyclingListView::Move(float position) {
  const float clamped = std::clamp(position, 0.0f, ScrollRange());
  // Compared after clamping, so pushing against an end does not notify listeners. They are told
  // last, when content and cells already match the new position.
  const bool changed = clamped != _position;
  _position = clamped;
  LayOutContent();
  Refresh();
  if (changed) onScrolled.Invoke(_position);
}

void RecyclingListView::ReloadData(float scrollPositionFactor) {
  // Must come before the new data is read, since the shown cells carry indices into the old data.
  RecycleAll();
  _velocity = 0.0f;
  _sizes.clear();
  _offsets.clear();
  const int count = _delegate ? std::max(0, _delegate->GetNumberOfCells(*this)) : 0;
  // Three cells of 100 with padding 10 and spacing 5 get offsets 10, 115 and 220, and the content
  // is 330 long: no spacing follows the last cell. In a viewport of 200 the scroll range is then
  // 130.
  float at = padding;
  for (int i = 0; i < count; ++i) {
    const float size = std::max(0.0f, _delegate->GetCellViewSize(*this, i));
    _sizes.push_back(size);
    _offsets.push_back(at);
    at += size + (i + 1 < count ? spacing : 0.0f);
  }
  _contentSize = count > 0 ? at + padding : 0.0f;
  const float factor = std::isnan(scrollPositionFactor) ? 0.0f : std::clamp(scrollPositionFactor, 0.0f, 1.0f);
  // Set directly rather than through Move, so a reload does not invoke onScrolled.
  _position = factor * ScrollRange();
  _lastViewport = ViewportSize();
  LayOutContent();
  Refresh();
}

void RecyclingListView::LayOutContent() {
  RectTransform* rect = ContentRect();
  if (!rect) return;
  if (IsVertical()) {
    rect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect->SetPivot({0.0f, 1.0f});
    rect->SetSizeDelta({0.0f, _contentSize});
    // The content is anchored to the top and moves up as the position grows, bringing later cells
    // into view. The horizontal branch moves it left instead, hence the minus sign there.
    rect->SetAnchoredPosition({0.0f, _position});
  } else {
    rect->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    rect->SetPivot({0.0f, 0.0f});
    rect->SetSizeDelta({_contentSize, 0.0f});
    rect->SetAnchoredPosition({-_position, 0.0f});
  }
}

void RecyclingListView::PlaceCell(GameObject& cell, int dataIndex) {
  auto* rect = cell.GetComponent<RectTransform>();
  if (!rect) rect = &cell.AddComponent<RectTransform>();
  // The index must be within the loaded data; there is no check here. The cell stretches across
  // the list and takes its length from _sizes.
  const float offset = _offsets[static_cast<std::size_t>(dataIndex)];
  const float size = _sizes[static_cast<std::size_t>(dataIndex)];
  if (IsVertical()) {
    rect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect->SetPivot({0.0f, 1.0f});
    rect->SetAnchoredPosition({0.0f, -offset});
    rect->SetSizeDelta({0.0f, size});
  } else {
    rect->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    rect->SetPivot({0.0f, 0.0f});
    rect->SetAnchoredPosition({offset, 0.0f});
    rect->SetSizeDelta({size, 0.0f});
  }
}

GameObject* RecyclingListView::GetCellViewFromPool(const GameObject& templateCell) {
  GameObject* parent = content.Get();
  if (!parent) {
    KLOG_WARN("ui", "list \"{}\" has no content to put cells in", GetGameObject().Path());
    return nullptr;
  }
  GameObject* cell = nullptr;
  // Cells are matched by the identity of their template. A reused cell keeps whatever its last use
  // left in it, so the delegate has to fill in everything it shows.
  const auto pooled = std::find_if(_pool.begin(), _pool.end(), [&](const PooledCell& p) {
    return p.templateCell.Get() == &templateCell;
  });
  if (pooled != _pool.end()) {
    std::unique_ptr<GameObject> object = std::move(pooled->object);
    _pool.erase(pooled);
    cell = object.get();
    parent->AdoptChild(std::move(object));
  } else {
    cell = GetEngine().Instantiate(templateCell, parent);
    if (!cell) return nullptr;
  }
  cell->SetActive(true);
  // Lets Refresh find out which template the cell returned by the delegate came from.
  _handedOut.emplace_back(cell, &templateCell);
  return cell;
}

void RecyclingListView::Recycle(ShownCell& shown) {
  GameObject* cell = shown.object.Get();
  // A cell destroyed by other code, or about to be, must not enter the pool.
  if (!cell || cell->IsDestroying()) return;
  GameObject* parent = cell->Parent();
  // Detaching makes the cell inactive and hands its ownership to the pool. If the template itself
  // is gone, no later request could match the cell, so it is destroyed as well.
  if (shown.templateCell.Get() && parent) {
    _pool.push_back(PooledCell{shown.templateCell, parent->DetachChild(*cell)});
  } else {
    // Not one of the pool's: the delegate made it, and nothing will ask
    // for it again.
    cell->Destroy();
  }
}

void RecyclingListView::RecycleAll() {
  for (auto& shown : _shown) Recycle(shown);
  _shown.clear();
}

void RecyclingListView::Refresh() {
  const float viewport = ViewportSize();
  const float start = _position;
  const float end = _position + viewport;
  const auto visible = [&](int i) {
    if (i < 0 || i >= NumberOfCells()) return false;
    const float offset = _offsets[static_cast<std::size_t>(i)];
    // A cell that only touches an edge of the viewport does not count as visible.
    return offset < end && offset + _sizes[static_cast<std::size_t>(i)] > start;
  };

  // Cells that left the view (or were taken away by someone else) go first,
  // so the pool can hand them to the cells coming in.
  std::vector<ShownCell> kept;
  for (auto& shown : _shown) {
    GameObject* cell = shown.object.Get();
    if (cell && !cell->IsDestroying() && visible(shown.dataIndex)) {
      kept.push_back(shown);
    } else {
      Recycle(shown);
    }
  }
  _shown = std::move(kept);
  // Cells out of view have been recycled by now; only making new ones needs a delegate and some
  // room.
  if (!_delegate || viewport <= 0.0f) return;

  GameObject* parent = content.Get();
  // The first visible cell: offsets ascend.
  const auto first = std::upper_bound(_offsets.begin(), _offsets.end(), start);
  // Steps back to the last cell starting at or before the view. With offsets 10, 115 and 220 and a
  // start of 120, the search finds 220 and i becomes 1, the cell covering 115 to 215. If the view
  // starts in a gap between cells, the visible test below skips the one before it.
  int i = first == _offsets.begin() ? 0 : static_cast<int>(first - _offsets.begin()) - 1;
  for (; i < NumberOfCells() && _offsets[static_cast<std::size_t>(i)] < end; ++i) {
    if (!visible(i) || GetCellViewAtDataIndex(i)) continue;
    // Emptied before each request, so that only cells handed out for this index are matched. A
    // cell the delegate made in another way finds no entry, keeps an empty template and is
    // destroyed when recycled.
    _handedOut.clear();
    GameObject* cell = _delegate->GetCellView(*this, i, i);
    if (!cell) continue;
    Weak<const GameObject> templateCell;
    for (const auto& [object, fromTemplate] : _handedOut) {
      if (object.Get() == cell) templateCell = fromTemplate;
    }
    _handedOut.clear();
    if (parent && cell->Parent() != parent) cell->SetParent(parent);
    PlaceCell(*cell, i);
    _shown.push_back(ShownCell{i, cell, templateCell});
  }
  // New cells are appended after the kept ones, so scrolling back would leave the indices out of
  // order.
  std::sort(_shown.begin(), _shown.end(), [](const ShownCell& a, const ShownCell& b) { return a.dataIndex < b.dataIndex; });
}

GameObject* RecyclingListView::GetCellViewAtDataIndex(int dataIndex) const {
  for (const auto& shown : _shown) {
    if (shown.dataIndex != dataIndex) continue;
    GameObject* cell = shown.object.Get();
    return cell && !cell->IsDestroying() ? cell : nullptr;
  }
  return nullptr;
}

std::vector<int> RecyclingListView::VisibleDataIndices() const {
  std::vector<int> indices;
  for (const auto& shown : _shown) {
    if (GetCellViewAtDataIndex(shown.dataIndex)) indices.push_back(shown.dataIndex);
  }
  return indices;
}

float RecyclingListView::AxisDelta(glm::vec2 screenDelta) const {
  // Screen movement in the list's own units (the list may be scaled).
  float scale = 1.0f;
  if (const auto* rect = GetComponent<RectTransform>()) {
    const glm::vec2 size = rect->Size();
    const UiRect screen = rect->ScreenRect();
    const float local = IsVertical() ? size.y : size.x;
    const float shown = IsVertical() ? screen.height : screen.width;
    // A list 200 units high shown 400 high on screen has scale 2, so a drag of 30 moves it by 15
    // units. A size of zero keeps scale 1 and avoids a division by zero.
    if (local > 0.0f && shown > 0.0f) scale = shown / local;
  }
  // Up shows the later cells of a vertical list, left those of a horizontal one.
  return (IsVertical() ? screenDelta.y : -screenDelta.x) / scale;
}

bool RecyclingListView::AcceptsDrag(glm::vec2 totalDelta) const {
  const float along = std::abs(IsVertical() ? totalDelta.y : totalDelta.x);
  const float across = std::abs(IsVertical() ? totalDelta.x : totalDelta.y);
  // An exactly diagonal drag is accepted.
  return along >= across;
}

void RecyclingListView::OnBeginDrag(const PointerEvent& event) {
  _dragging = true;
  _velocity = 0.0f;
  _frameDrag = 0.0f;
  const float d = AxisDelta(event.delta);
  _frameDrag += d;
  Move(_position + d);
}

void RecyclingListView::OnDrag(const PointerEvent& event) {
  if (!_dragging) return;
  const float d = AxisDelta(event.delta);
  // Several drag events can arrive in one frame; their sum is what LateUpdate turns into a speed.
  _frameDrag += d;
  Move(_position + d);
}

void RecyclingListView::OnEndDrag(const PointerEvent&) {
  if (!_dragging) return;
  _dragging = false;
  _releasedThisFrame = true;
}

void RecyclingListView::LateUpdate() {
  // Unscaled time keeps the glide independent of any slowing or pausing of game time.
  const float dt = Time().unscaledDeltaTime;
  if (_dragging || _releasedThisFrame) {
    // The glide speed follows the drag's speed, so a finger that stopped
    // before lifting leaves little to glide on.
    // (A release frame without movement keeps the speed the drag had.)
    if (dt > 0.0f && (_dragging || _frameDrag != 0.0f)) {
      const float dragSpeed = _frameDrag / dt;
      // Exponential smoothing, so the result depends little on the frame rate. A drag of 8 units
      // in 0.016 s is a speed of 500; the factor is about 0.148, which takes a speed of 0 to about
      // 74.
      _velocity += (dragSpeed - _velocity) * (1.0f - std::exp(-dt * kVelocityFollowRate));
    }
    _frameDrag = 0.0f;
    if (_releasedThisFrame && !inertia) _velocity = 0.0f;
    _releasedThisFrame = false;
  } else if (_velocity != 0.0f && dt > 0.0f) {
    const float target = _position + _velocity * dt;
    Move(target);
    // Move stores an unclamped target unchanged, so the exact comparison is enough to notice the
    // clamp.
    if (_position != target) {
      _velocity = 0.0f;  // hit an end
    } else {
      // The rate is the share of speed left after one second: at 0.25, a step of half a second
      // halves the speed.
      _velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
      if (std::abs(_velocity) < kRestSpeed) _velocity = 0.0f;
    }
  }
  // A viewport that changed size shows a different set of cells.
  const float viewport = ViewportSize();
  if (viewport != _lastViewport) {
    _lastViewport = viewport;
    // Clamps the position to the new range and refreshes the cells; listeners hear of it only if
    // the position had to change.
    Move(_position);
  }
}

}  // namespace kestrova::platform
