// Small interface controls of the stage and home screens: an on/off image per
// language, a three-state image, an animated on/off switch and a button that
// dims and shrinks while it is held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_input.h"

namespace kestrova {

// An image showing an on or an off picture, each in Japanese and English
// (settings toggles, the hint page). The language comes from the settings
// record each time.
class SwitchImage : public platform::Component {
  KESTROVA_COMPONENT("SwitchImage")
 public:
  platform::ComponentRef<platform::Image> _image;
  std::string _spriteOffJP;
  std::string _spriteOnJP;
  std::string _spriteOffEN;
  std::string _spriteOnEN;

  template <class V>
  void Fields(V& v) {
    v("_image", _image);
    v("_spriteOffJP", _spriteOffJP);
    v("_spriteOnJP", _spriteOnJP);
    v("_spriteOffEN", _spriteOffEN);
    v("_spriteOnEN", _spriteOnEN);
  }

  // 0 shows the off picture, anything else the on picture, in the language
  // of the settings record. Nothing when that record cannot be read or no
  // image is set.
  void ChangeImage(int imageState);
};

// An image with three pictures (the memo page buttons).
class SelectImage : public platform::Component {
  KESTROVA_COMPONENT("SelectImage")
 public:
  platform::ComponentRef<platform::Image> _image;
  std::string _sprite1;
  std::string _sprite2;
  std::string _sprite3;

  template <class V>
  void Fields(V& v) {
    v("_image", _image);
    v("_sprite1", _sprite1);
    v("_sprite2", _sprite2);
    v("_sprite3", _sprite3);
  }

  // 2 shows _sprite3, 1 _sprite2, anything else _sprite1.
  void ChangeImage(int imageIndex);
};

// An on/off switch whose movement is an authored animation controller with
// the bool parameter "IsSwitchOn" and the states "SwitchOn" and "SwitchOff".
// A release toggles it; while it moves (IsTransition) further requests are
// ignored, and IsSwitchOn changes only once the controller has arrived.
class SwitchButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("SwitchButton")
 public:
  // The controller parameter that drives the switch.
  static constexpr std::string_view ParamIsSwitchOn = "IsSwitchOn";

  platform::Event<> ButtonPressed;
  platform::Event<> ButtonReleased;  // at the release, before the switch has moved
  platform::ComponentRef<platform::CanvasGroup> _canvasGroup;
  platform::ComponentRef<platform::Animator> _animator;
  std::int32_t _layer = 0;  // the controller layer whose state is watched
  bool IsSwitchOn = false;

  template <class V>
  void Fields(V& v) {
    v("_canvasGroup", _canvasGroup);
    v("_animator", _animator);
    v("_layer", _layer);
    v("IsSwitchOn", IsSwitchOn);
  }

  // Moving between off and on; set only by the switch itself.
  bool IsTransition() const { return _isTransition; }

  // Ignored when already on or moving.
  void SwitchOn();
  // Ignored unless on and not moving.
  void SwitchOff();

  // Dims the control and fires ButtonPressed.
  void OnPointerDown(const platform::PointerEvent& event) override;
  // Restores it, toggles the switch and fires ButtonReleased.
  void OnPointerUp(const platform::PointerEvent& event) override;
  void OnPointerClick(const platform::PointerEvent& event) override;

 private:
  // Sets the controller parameter, then waits in transition until the
  // controller has played `stateName` to its end.
  void StartSwitch(bool on, std::string_view stateName);
  platform::Task WaitForSwitch(bool on, std::string stateName);
  void FadeTo(float alpha);

  bool _isTransition = false;
  platform::Tween _fadeTween;  // the running dim or restore
};

// A pressable control that dims and shrinks a little while held.
class CustomButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("CustomButton")
 public:
  platform::Event<> OnClick;
  platform::Event<> ButtonPressed;
  platform::Event<> ButtonReleased;
  platform::ComponentRef<platform::CanvasGroup> _canvasGroup;

  template <class V>
  void Fields(V& v) {
    v("_canvasGroup", _canvasGroup);
  }

  // Shrinks and dims the control (when it has a group), fires ButtonPressed.
  void OnPointerDown(const platform::PointerEvent& event) override;
  // Brings it back (when it has a group), fires ButtonReleased.
  void OnPointerUp(const platform::PointerEvent& event) override;
  // Fires OnClick.
  void OnPointerClick(const platform::PointerEvent& event) override;

 private:
  void Feedback(float scale, float alpha);

  // The running feedback tweens: a new press or release replaces them.
  platform::Tween _scaleTween;
  platform::Tween _fadeTween;
};

}  // namespace kestrova
