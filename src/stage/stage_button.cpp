#include "stage/stage_button.h"

#include <array>
#include <string_view>

#include "platform/log.h"
#include "stage/stage_manager.h"

namespace kestrova {
namespace {

constexpr std::array<std::string_view, 8> kActions = {"MoveLeft", "MoveRight",     "MoveBack",    "MoveGuide",
                                                      "Home",     "HideItemPopup", "CloseMessage", "Menu"};

}  // namespace

bool StageButton::IsKnownAction(const std::string& name) {
  for (std::string_view a : kActions) {
    if (a == name) return true;
  }
  return false;
}

void StageButton::Awake() {
  if (!IsKnownAction(action)) {
    KLOG_ERROR("stage", "{}: StageButton has an unknown action \"{}\"; it does nothing", GetGameObject().Path(),
               action);
  }
}

void StageButton::OnPointerClick(const platform::PointerEvent&) {
  StageManager* stage = StageManager::Instance(GetEngine());
  if (!stage) return;
  if (action == "MoveLeft") {
    stage->ButtonClickForMoveToLeftRoom();
  } else if (action == "MoveRight") {
    stage->ButtonClickForMoveToRightRoom();
  } else if (action == "MoveBack") {
    stage->ButtonClickForMoveToBackRoom();
  } else if (action == "MoveGuide") {
    stage->ButtonClickForMoveGuide();
  } else if (action == "Home") {
    stage->ButtonClickForHome();
  } else if (action == "Menu") {
    stage->ButtonClickForMenu();
  } else if (action == "HideItemPopup") {
    stage->ButtonClickForHideItemPopup();
  } else if (action == "CloseMessage") {
    if (stage->IsAvailableTouch()) stage->CloseMessage();
  }
}

}  // namespace kestrova
