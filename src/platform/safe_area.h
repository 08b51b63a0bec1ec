// Fits an interface panel to the part of the screen that is safe to draw
// controls in (away from notches and system bars): when the object is
// created, the panel's anchors are set to the device's safe area as
// fractions of the screen, so what is laid out inside the panel stays
// inside the safe area. Applied once per object; a panel whose safe area is
// the whole screen fills its parent.
#pragma once

#include "platform/device.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"

namespace kestrova::platform {

class RectTransform;

class SafeAreaCanvas : public Component {
  KESTROVA_COMPONENT("SafeAreaCanvas")
 public:
  // The panel fitted: its own object's rectangle unless another is set.
  void SetPanel(RectTransform* panel) { _panel = panel; }

  template <class V>
  void Fields(V& v) {
    v("_panel", _panel);
  }

  // The safe area applied last (all zero before the first).
  const ScreenArea& LastSafeArea() const { return _lastSafeArea; }
  // Reads the device's safe area and fits the panel to it, unless it is the
  // one applied last.
  void ApplySafeArea();

 protected:
  void Awake() override { ApplySafeArea(); }

 private:
  ComponentRef<RectTransform> _panel;
  ScreenArea _lastSafeArea;
};

}  // namespace kestrova::platform
