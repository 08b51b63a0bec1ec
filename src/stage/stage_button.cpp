/*
 * Turns a click into one call on the stage manager or the result screen by comparing the button's
 * `action` with a fixed chain of names. The name is checked once, on waking, which logs a mistake
 * but leaves the button in place; a click with an unknown name then falls through the chain. The
 * result controller is looked up only after the stage's own names have failed to match.
 */
#include "stage/stage_button.h"

#include <array>
#include <string_view>

#include "platform/fields.h"
#include "platform/log.h"
#include "stage/stage_manager.h"
#include "ui/result_controller.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(StageButton)

namespace {

// Has to hold the same names as the chain in `OnPointerClick`: a name missing here is logged as an
// error although its click works, and one missing there passes the check without doing anything.
constexpr std::array<std::string_view, 15> kActions = {
    "MoveLeft",       "MoveRight",    "MoveBack",     "MoveGuide",         "Home",          "HideItemPopup",
    "RefreshMessage", "CloseMessage", "Menu",         "ResetGimmick",      "AutoAnswerGimmick", "ShareForEnding",
    "ResultHome",     "ResultStageTitle", "ResultCredit"};

}  // namespace

bool StageButton::IsKnownAction(const std::string& name) {
  for (std::string_view a : kActions) {
    // The match is exact and case-sensitive: "moveleft" is unknown.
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
    // `ButtonClickForHome` and `ButtonClickForMenu` test the touch gate themselves; the message
    // branch below tests it before its call.
    stage->ButtonClickForHome();
  } else if (action == "Menu") {
    stage->ButtonClickForMenu();
  } else if (action == "HideItemPopup") {
    stage->ButtonClickForHideItemPopup();
  } else if (action == "RefreshMessage" || action == "CloseMessage") {
    // The message box's tap: the next line, closing after the last one.
    if (stage->IsAvailableTouch()) stage->RefreshMessage();
  } else if (action == "ResetGimmick") {
    stage->ButtonClickForResetGimmick();
  } else if (action == "AutoAnswerGimmick") {
    stage->ButtonClickForAutoAnswerGimmick();
  } else if (action == "ShareForEnding") {
    stage->ButtonClickForShareForEnding();
  } else if (ResultController* result = stage->_resultController.Get()) {
    // The result screen's buttons reach it through the stage's reference.
    if (action == "ResultHome") {
      result->ButtonClickForHome();
    } else if (action == "ResultStageTitle") {
      result->ButtonClickForStageTitle();
    } else if (action == "ResultCredit") {
      result->ButtonClickForCredit();
    }
  }
}

}  // namespace kestrova
