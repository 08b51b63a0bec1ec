// A row of pages seen one at a time, as a tutorial or a picture book shows
// them: the pages are the children of `content`, each laid out to the
// view's own size side by side from left to right. A horizontal drag moves
// the row with the pointer; at the release, a drag of more than
// `swipeThreshold` of the page width goes to the next (dragged left) or
// previous (dragged right) page, else the view returns to its page. Page
// changes slide over `slideDuration` seconds of pushed-in frame time.
#pragma once

#include <glm/vec2.hpp>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/ui_input.h"

namespace kestrova::platform {

class RectTransform;

class PagedScrollView : public Component, public ScrollHandler {
  KESTROVA_COMPONENT("PagedScrollView")
 public:
  ObjectRef content;           // its children are the pages
  float swipeThreshold = 0.2f;  // share of the page width a swipe must pass
  float slideDuration = 0.25f;  // seconds; 0 changes pages at once

  // The new page, after each change of CurrentPage().
  Signal<int> onPageChanged;

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("content", content);
    v("swipeThreshold", swipeThreshold);
    v("slideDuration", slideDuration);
  }

  // The pages: the children of `content` (inactive ones too, each keeps its place).
  int PageCount() const;
  int CurrentPage() const { return _page; }
  // Slides to `page` (clamped to the pages there are).
  void GoToPage(int page);
  // As GoToPage, without the slide.
  void JumpToPage(int page);
  void NextPage() { GoToPage(_page + 1); }
  void PreviousPage() { GoToPage(_page - 1); }
  // How far the row is moved, in page widths (1.5: halfway from page 1 to 2).
  float PagePosition() const;
  bool IsSliding() const { return _sliding; }

  // ScrollHandler.
  bool AcceptsDrag(glm::vec2 totalDelta) const override;
  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;

 protected:
  void Awake() override { LayOut(); }
  void LateUpdate() override;
  // At rest it only keeps the offset on its page.
  bool NeedsFrameTime() const override { return _sliding || _dragging; }

 private:
  float PageWidth() const;
  void SetPage(int page, bool slide);
  void LayOut();

  int _page = 0;
  float _offset = 0.0f;       // the row's movement, in units of the view
  bool _dragging = false;
  float _dragStartOffset = 0.0f;
  float _dragged = 0.0f;      // horizontal movement since the drag began
  bool _sliding = false;
  float _slideFrom = 0.0f;
  float _slideElapsed = 0.0f;
};

}  // namespace kestrova::platform
