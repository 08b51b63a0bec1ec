/*
 * Opens and closes a panel by enabling its canvas, optionally waiting for an animator to play
 * through. Open and Close set the animator's flag and start WaitAnimation, which holds
 * `_isTransition` until the target state has finished. Both check that flag, so one animation runs
 * at a time.
 */
#include "ui/popup_controller.h"

#include <utility>

#include "platform/fields.h"
#include "platform/log.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(PopupController)

void PopupController::Start() { Initialization(); }

void PopupController::Initialization() {
  if (platform::Animator* animator = _animator.Get()) animator->SetEnabled(UseAnimation);
}

// Pairs with OnDisable, which drops the links, so enabling again starts from a clean set.
void PopupController::OnEnable() {
  _buttonLinks.Link(okButton.Get(), [this] { ButtonClickForOk(); });
  _buttonLinks.Link(cancelButton.Get(), [this] { ButtonClickForCancel(); });
  _buttonLinks.Link(closeButton.Get(), [this] { ButtonClickForClose(); });
}

void PopupController::OnDisable() {
  _buttonLinks.UnlinkAll();
  // A running wait stops with the component, and with it the transition:
  // left set, the popup would ignore every later Open and Close.
  _isTransition = false;
}

bool PopupController::IsOpen() const {
  const platform::Canvas* panel = _canvas.Get();
  return panel && panel->IsActiveAndEnabled();
}

bool PopupController::IsActive() const {
  const platform::Canvas* panel = _canvas.Get();
  return panel && panel->IsEnabled();
}

void PopupController::Open() {
  if (IsOpen() || _isTransition) return;
  // Tested before the panel is touched, so an animated popup without an animator stays closed.
  if (UseAnimation && !_animator) return;
  platform::Canvas* panel = _canvas.Get();
  if (!panel) {
    KLOG_DEBUG("ui", "{}: PopupController has no panel to open", GetGameObject().Path());
    return;
  }
  panel->SetEnabled(true);
  if (UseAnimation) {
    _animator->SetBool(ParamIsOpen, true);
    StartTask(WaitAnimation("Shown", nullptr));
  }
}

void PopupController::Close() {
  if (!IsOpen() || _isTransition) return;
  if (UseAnimation) {
    if (!_animator) return;
    _animator->SetBool(ParamIsOpen, false);
    // The panel is disabled from the callback, since disabling it at once would hide the closing
    // animation.
    StartTask(WaitAnimation("Hidden", [this] {
      if (platform::Canvas* panel = _canvas.Get()) panel->SetEnabled(false);
    }));
    return;
  }
  // Needs no null test: IsOpen above has already found the canvas.
  _canvas->SetEnabled(false);
}

platform::Task PopupController::WaitAnimation(std::string stateName, std::function<void()> onCompleted) {
  _isTransition = true;
  for (;;) {
    co_await platform::NextFrame{};
    const platform::Animator* animator = _animator.Get();
    // Both tests are needed: "Shown" at 0.6 keeps waiting, as does another state at 1.0; "Shown"
    // at 1.0 ends it.
    if (animator && animator->CurrentStateName(_layer) == stateName && animator->NormalizedTime(_layer) >= 1.0f) {
      break;
    }
  }
  // Cleared before the callback, which therefore runs with the transition over.
  _isTransition = false;
  if (onCompleted) onCompleted();
}

}  // namespace kestrova
