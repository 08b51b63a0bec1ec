/*
 * Turns the device's safe rectangle into panel anchors: on a screen 1000 wide, x 50 and width 900
 * give 0.05 to 0.95.
 */
#include "platform/safe_area.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace kestrova::platform {

void SafeAreaCanvas::ApplySafeArea() {
  RectTransform* panel = _panel.Get();
  if (!panel) panel = GetComponent<RectTransform>();
  if (!panel) {
    KLOG_WARN("ui", "safe-area panel \"{}\" has no RectTransform", GetGameObject().Path());
    return;
  }
  const DeviceInfo& device = GetEngine().Device();
  const ScreenArea safe = device.SafeArea();
  if (safe == _lastSafeArea) return;
  const ScreenArea screen = device.Screen();
  if (screen.width <= 0.0f || screen.height <= 0.0f) return;
  // Stored only once the screen has a size, so an earlier call does not block a later one.
  _lastSafeArea = safe;
  panel->SetAnchors({safe.x / screen.width, safe.y / screen.height},
                    {(safe.x + safe.width) / screen.width, (safe.y + safe.height) / screen.height});
}

}  // namespace kestrova::platform
