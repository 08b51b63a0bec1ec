/*
 * Narrows one rectangle while climbing from an element through the scrolling containers above it.
 */
#include "platform/ui_clip.h"

#include <algorithm>

#include "platform/ui_input.h"

namespace kestrova::platform {

namespace {

bool IsScrollingContainer(const GameObject& o) {
  for (const auto& c : o.Components()) {
    if (c->IsActiveAndEnabled() && dynamic_cast<const ScrollHandler*>(c.get())) return true;
  }
  return false;
}

UiRect Intersect(const UiRect& a, const UiRect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that do not meet give a zero size, not a negative one: spans 0..100 and 150..250
  // give 100 - 150, raised to 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

std::optional<UiRect> ScrollClipOf(const GameObject& object) {
  std::optional<UiRect> clip;
  for (const GameObject* o = object.Parent(); o; o = o->Parent()) {
    if (!IsScrollingContainer(*o)) continue;
    const auto* rect = o->GetComponent<RectTransform>();
    if (!rect) continue;
    const UiRect r = rect->ScreenRect();
    // Tests whether a clip exists, not its size, so an empty intersection stays empty.
    clip = clip ? Intersect(*clip, r) : r;
  }
  return clip;
}

}  // namespace kestrova::platform
