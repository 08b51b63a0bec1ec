/*
 * Turns drags and page requests into one offset, by which the row of pages is shifted left. Page
 * requests and the release of a drag both end in SetPage, which jumps or starts a slide.
 * LateUpdate then carries the offset along the slide, or pins it to the current page when no drag
 * is under way, and lays the row out again.
 */
#include "platform/paged_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace kestrova::platform {

int PagedScrollView::PageCount() const {
  GameObject* c = content.Get();
  if (!c) return 0;
  int n = 0;
  for (const auto& child : c->Children()) n += child->IsDestroying() ? 0 : 1;
  return n;
}

float PagedScrollView::PageWidth() const {
  const auto* rect = GetComponent<RectTransform>();
  return rect ? rect->Size().x : 0.0f;
}

float PagedScrollView::PagePosition() const {
  const float width = PageWidth();
  return width > 0.0f ? _offset / width : 0.0f;
}

void PagedScrollView::GoToPage(int page) { SetPage(page, slideDuration > 0.0f); }

void PagedScrollView::JumpToPage(int page) { SetPage(page, false); }

void PagedScrollView::SetPage(int page, bool slide) {
  // The inner max keeps the upper bound at 0 when there are no pages, since std::clamp needs low
  // <= high. With 3 pages, a request for page 5 gives 2.
  const int clamped = std::clamp(page, 0, std::max(0, PageCount() - 1));
  const bool changed = clamped != _page;
  _page = clamped;
  _dragging = false;
  if (slide) {
    _sliding = true;
    _slideFrom = _offset;
    _slideElapsed = 0.0f;
  } else {
    _sliding = false;
    _offset = static_cast<float>(_page) * PageWidth();
  }
  LayOut();
  // Fired last, once page, slide state and layout agree. A slide back to the same page fires
  // nothing.
  if (changed) onPageChanged.Invoke(_page);
}

void PagedScrollView::LayOut() {
  GameObject* c = content.Get();
  if (!c) return;
  const float width = PageWidth();
  if (auto* rect = c->GetComponent<RectTransform>()) {
    rect->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    rect->SetPivot({0.0f, 0.0f});
    rect->SetSizeDelta({width * static_cast<float>(PageCount()), 0.0f});
    rect->SetAnchoredPosition({-_offset, 0.0f});
  }
  float x = 0.0f;
  for (const auto& child : c->Children()) {
    // Skipped here as in PageCount, so the places given out add up to the row's width.
    if (child->IsDestroying()) continue;
    if (auto* rect = child->GetComponent<RectTransform>()) {
      rect->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
      rect->SetPivot({0.0f, 0.0f});
      rect->SetSizeDelta({width, 0.0f});
      rect->SetAnchoredPosition({x, 0.0f});
    }
    x += width;
  }
}

bool PagedScrollView::AcceptsDrag(glm::vec2 totalDelta) const {
  return std::abs(totalDelta.x) > std::abs(totalDelta.y);
}

void PagedScrollView::OnBeginDrag(const PointerEvent& event) {
  _dragging = true;
  _sliding = false;
  _dragStartOffset = _offset;
  _dragged = 0.0f;
  // Counts the movement this event already carries; `_dragging` has to be set first, or OnDrag
  // returns at once.
  OnDrag(event);
}

void PagedScrollView::OnDrag(const PointerEvent& event) {
  if (!_dragging) return;
  // Screen movement in the view's own units (the view may be scaled).
  float scale = 1.0f;
  if (const auto* rect = GetComponent<RectTransform>()) {
    const float local = rect->Size().x;
    const float shown = rect->ScreenRect().width;
    if (local > 0.0f && shown > 0.0f) scale = shown / local;
  }
  // A view 400 units wide shown 800 wide has scale 2, so a movement of 10 on the screen shifts the
  // row by 5.
  _dragged += event.delta.x / scale;
  const float last = std::max(0.0f, static_cast<float>(PageCount() - 1) * PageWidth());
  // Only the offset is clamped. `_dragged` also keeps movement beyond the ends, so the pointer
  // must come back that far before the row follows again.
  _offset = std::clamp(_dragStartOffset - _dragged, 0.0f, last);
  LayOut();
}

void PagedScrollView::OnEndDrag(const PointerEvent&) {
  if (!_dragging) return;
  _dragging = false;
  // With a page width of 400 and a threshold of 0.2 this is 80: a drag of -100 goes to the next
  // page, one of 50 slides back.
  const float threshold = swipeThreshold * PageWidth();
  int target = _page;
  if (_dragged < -threshold) target = _page + 1;
  if (_dragged > threshold) target = _page - 1;
  SetPage(target, slideDuration > 0.0f);
}

void PagedScrollView::LateUpdate() {
  if (_sliding) {
    _slideElapsed += Time().unscaledDeltaTime;
    // Worked out anew each frame, so a slide still ends on its page if the view is resized
    // meanwhile.
    const float target = static_cast<float>(_page) * PageWidth();
    const float t = slideDuration > 0.0f ? std::min(1.0f, _slideElapsed / slideDuration) : 1.0f;
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);  // slows into the page
    _offset = _slideFrom + (target - _slideFrom) * eased;
    if (t >= 1.0f) {
      _offset = target;
      _sliding = false;
    }
  } else if (!_dragging) {
    // Pages added or a view resized: stay on the page.
    _offset = static_cast<float>(_page) * PageWidth();
  }
  LayOut();
}

}  // namespace kestrova::platform
