// Lays out the active children of an interface element in a row, left to
// right, as an inventory strip or a button bar needs: each child's
// rectangle is anchored at the parent's left edge and placed `spacing` after
// the previous one. Runs every frame (after Update), so children added or
// removed during a frame are in place before the next one's input.
#pragma once

#include "platform/game_object.h"

namespace kestrova::platform {

class HorizontalLayoutGroup : public Component {
  KESTROVA_COMPONENT("HorizontalLayoutGroup")
 public:
  float paddingLeft = 0.0f;
  float spacing = 0.0f;

  template <class V>
  void Fields(V& v) {
    v("paddingLeft", paddingLeft);
    v("spacing", spacing);
  }

  // Places the children now.
  void Layout();

 protected:
  void LateUpdate() override { Layout(); }
  // Places children after what the frame changed, whatever the time.
  bool NeedsFrameTime() const override { return false; }
  void OnEnable() override { Layout(); }
};

}  // namespace kestrova::platform
