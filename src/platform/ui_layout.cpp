/*
 * Walks the children in order with a running x to build the row; inactive, dying or rectangle-less
 * children take no room in it.
 */
#include "platform/ui_layout.h"

#include "platform/fields.h"
#include "platform/ui.h"

namespace kestrova::platform {

KESTROVA_COMPONENT_FIELDS(HorizontalLayoutGroup)

void HorizontalLayoutGroup::Layout() {
  float x = paddingLeft;
  for (const auto& child : GetGameObject().Children()) {
    if (!child->ActiveSelf() || child->IsDestroying()) continue;
    auto* rect = child->GetComponent<RectTransform>();
    if (!rect) continue;
    rect->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    rect->SetPivot({0.0f, 0.5f});
    rect->SetAnchoredPosition({x, 0.0f});
    // A child 100 wide at scale 0.5 with spacing 10 moves x on by 60.
    x += rect->sizeDelta.x * child->GetTransform().LocalScale().x + spacing;
  }
}

}  // namespace kestrova::platform
