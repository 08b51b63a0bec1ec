// A panel that opens and closes, with an optional animation: the panel's
// animator has a bool parameter "IsOpen" and the states "Shown" and "Hidden".
// Open and Close are ignored while an open or close animation runs, so a
// popup cannot be reopened halfway through closing; an animated popup's panel
// stays enabled until its "Hidden" state has played through. The popup's
// buttons only close it; it reports no result. Screens built on it override
// Initialization (run at start-up).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/task.h"
#include "platform/ui.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

class PopupController : public platform::Component {
  KESTROVA_COMPONENT("PopupController")
 public:
  bool UseAnimation = false;
  platform::ComponentRef<platform::Animator> _animator;  // may be absent
  platform::ComponentRef<platform::Canvas> _canvas;      // the panel
  std::int32_t _layer = 0;                               // the animator layer watched
  // The animator's bool parameter that opens the panel.
  static constexpr std::string_view ParamIsOpen = "IsOpen";
  // Buttons of the panel; each closes it. Any may be missing.
  platform::ComponentRef<platform::Button> okButton;
  platform::ComponentRef<platform::Button> cancelButton;
  platform::ComponentRef<platform::Button> closeButton;

  template <class V>
  void Fields(V& v) {
    v("UseAnimation", UseAnimation);
    v("_animator", _animator);
    v("_canvas", _canvas);
    v("_layer", _layer);
    v("okButton", okButton);
    v("cancelButton", cancelButton);
    v("closeButton", closeButton);
  }

  // True while an open or close animation runs.
  bool IsTransition() const { return _isTransition; }
  // The panel is active and enabled.
  bool IsOpen() const;
  // The panel is enabled.
  bool IsActive() const;

  // Nothing when already open, during a transition, or when set to animate
  // without an animator. Otherwise enables the panel and, animated, plays
  // the opening until "Shown" has played through.
  void Open();
  // Nothing when not open or during a transition. Animated: plays the
  // closing and disables the panel once "Hidden" has played through (with no
  // animator: nothing). Otherwise disables the panel at once.
  void Close();

  void ButtonClickForOk() { Close(); }
  void ButtonClickForCancel() { Close(); }
  void ButtonClickForClose() { Close(); }

  // Timed task: IsTransition while waiting, frame by frame, for the
  // animator's current state on `_layer` to be `stateName` with a normalised
  // time of at least 1; then calls `onCompleted` (if given).
  platform::Task WaitAnimation(std::string stateName, std::function<void()> onCompleted);

 protected:
  // Start-up hook; runs Initialization.
  void Start() override;
  // With an animator: enables it exactly when UseAnimation is set.
  virtual void Initialization();

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool _isTransition = false;
  ButtonClickLinks _buttonLinks;
};

}  // namespace kestrova
