// Where an interface element may show: scrolling containers (lists, paged
// views) show their content only inside their own rectangle, so a cell
// half scrolled out is cut at the edge, both on the screen and for the
// pointer.
#pragma once

#include <optional>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace kestrova::platform {

// The intersection of the screen rectangles of the active scrolling
// containers above `object` (not itself); nothing when there is none. An
// empty rectangle (zero width or height) shows nothing.
std::optional<UiRect> ScrollClipOf(const GameObject& object);

}  // namespace kestrova::platform
