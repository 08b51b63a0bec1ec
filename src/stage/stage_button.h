// Wires an interface button of the stage scene to one stage-manager
// operation, as stage authors would connect a button's click in an editor:
//   {"type": "StageButton", "action": "MoveLeft"}
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/ui_input.h"

namespace kestrova {

class StageButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("StageButton")
 public:
  // One of: "MoveLeft", "MoveRight", "MoveBack", "MoveGuide", "Home", "Menu",
  // "HideItemPopup", "RefreshMessage" (the message box's tap; "CloseMessage"
  // is the same).
  std::string action;

  template <class V>
  void Fields(V& v) {
    v("action", action);
  }

  static bool IsKnownAction(const std::string& action);
  void OnPointerClick(const platform::PointerEvent& event) override;

 protected:
  void Awake() override;
};

}  // namespace kestrova
