/*
 * Turns pointer events and state numbers into changes of pictures, opacity, scale and an on/off
 * state. The two image controls choose a sprite at each call and keep no state of their own. The
 * buttons answer a press and a release with short tweens, then fire their events. The switch also
 * hands its movement to an animation controller and follows it in a task, with _isTransition
 * blocking new requests until that task ends.
 */
#include "presentation/interface_controls.h"

#include <optional>
#include <utility>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "progress/global_records.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(SwitchImage)
KESTROVA_COMPONENT_FIELDS(SelectImage)
KESTROVA_COMPONENT_FIELDS(SwitchButton)
KESTROVA_COMPONENT_FIELDS(CustomButton)

namespace {

// Press feedback of the controls.
constexpr float kFeedbackTime = 0.24f;
constexpr float kPressedAlpha = 0.8f;
constexpr float kPressedScale = 0.95f;

// Writes only on a change, so asking for the picture already shown leaves the image untouched.
void AssignSprite(platform::Image& image, const std::string& sprite) {
  if (image.sprite != sprite) image.sprite = sprite;
}

}  // namespace

// ---- SwitchImage ----

void SwitchImage::ChangeImage(int imageState) {
  // Read at each call, so a changed language shows at the next ChangeImage and not before.
  const std::optional<SaveConfig> config = LoadConfig(GetEngine().Saves());
  platform::Image* image = _image.Get();
  if (!config || image == nullptr) return;
  const bool on = imageState != 0;
  if (config->configLanguage == LanguageValue::EN) {
    AssignSprite(*image, on ? _spriteOnEN : _spriteOffEN);
  } else {
    AssignSprite(*image, on ? _spriteOnJP : _spriteOffJP);
  }
}

// ---- SelectImage ----

void SelectImage::ChangeImage(int imageIndex) {
  platform::Image* image = _image.Get();
  if (image == nullptr) return;
  switch (imageIndex) {
    case 2:
      AssignSprite(*image, _sprite3);
      break;
    case 1:
      AssignSprite(*image, _sprite2);
      break;
    // Takes 0 as well as negative numbers and those above 2.
    default:
      AssignSprite(*image, _sprite1);
      break;
  }
}

// ---- SwitchButton ----

void SwitchButton::FadeTo(float alpha) {
  platform::CanvasGroup* group = _canvasGroup.Get();
  if (group == nullptr) return;
  // A quick release can come before the 0.24 dim has ended; without the kill, the dim and the
  // restore would both drive the same alpha.
  _fadeTween.Kill();
  _fadeTween = GetEngine().Tweens().Fade(*group, alpha, kFeedbackTime).SetEase(platform::Ease::OutCubic).SetLink(*this);
}

void SwitchButton::OnPointerDown(const platform::PointerEvent&) {
  platform::log::Trace("SwitchButton", "OnPointerDown");
  FadeTo(kPressedAlpha);
  ButtonPressed.Invoke();
}

void SwitchButton::OnPointerUp(const platform::PointerEvent&) {
  platform::log::Trace("SwitchButton", "OnPointerUp");
  FadeTo(1.0f);
  // While the switch is moving, both calls below return without effect, yet ButtonReleased still
  // fires. Its listeners see the old IsSwitchOn, because the new value is set a frame later at the
  // earliest.
  if (IsSwitchOn) {
    SwitchOff();
  } else {
    SwitchOn();
  }
  ButtonReleased.Invoke();
}

// The release has already toggled the switch, so acting here as well would toggle it twice.
void SwitchButton::OnPointerClick(const platform::PointerEvent&) {
  platform::log::Trace("SwitchButton", "OnPointerClick");
}

void SwitchButton::SwitchOn() {
  platform::log::Trace("SwitchButton", "SwitchOn");
  // Turning away requests in transition keeps a second waiting task from running beside the first.
  if (IsSwitchOn || _isTransition) return;
  StartSwitch(true, "SwitchOn");
}

void SwitchButton::SwitchOff() {
  platform::log::Trace("SwitchButton", "SwitchOff");
  if (!IsSwitchOn || _isTransition) return;
  StartSwitch(false, "SwitchOff");
}

void SwitchButton::StartSwitch(bool on, std::string_view stateName) {
  if (platform::Animator* animator = _animator.Get()) animator->SetBool(ParamIsSwitchOn, on);
  // The name is copied into a string because the task goes on after this call returns, when a view
  // might no longer be valid.
  StartTask(WaitForSwitch(on, std::string(stateName)));
}

platform::Task SwitchButton::WaitForSwitch(bool on, std::string stateName) {
  _isTransition = true;
  // The controller takes up the new parameter value when it next advances,
  // so the wait begins in the next frame; the switch is then in transition
  // for at least one frame. Without a controller there is nothing to wait
  // for: it arrives in that frame.
  co_await platform::NextFrame{};
  // The name must match the controller's state exactly, as the wait ends on it. Checking the time
  // as well matters: at 0.4 the state is already current, but its movement is not over until 1.
  co_await platform::WaitUntil{[this, &stateName] {
    const platform::Animator* animator = _animator.Get();
    return animator == nullptr ||
           (animator->CurrentStateName(_layer) == stateName && animator->NormalizedTime(_layer) >= 1.0f);
  }};
  _isTransition = false;
  // No wait separates this from clearing _isTransition, so other code on this thread does not see
  // an idle switch with the old value.
  IsSwitchOn = on;
}

// ---- CustomButton ----

void CustomButton::Feedback(float scale, float alpha) {
  platform::CanvasGroup* group = _canvasGroup.Get();
  // The group decides about both effects: without one the control does not shrink either, although
  // the scale is applied to the control's own transform.
  if (group == nullptr) return;
  platform::TweenManager& tweens = GetEngine().Tweens();
  _scaleTween.Kill();
  _fadeTween.Kill();
  _scaleTween = tweens.Scale(GetTransform(), scale, kFeedbackTime).SetEase(platform::Ease::OutCubic).SetLink(*this);
  _fadeTween = tweens.Fade(*group, alpha, kFeedbackTime).SetEase(platform::Ease::OutCubic).SetLink(*this);
}

void CustomButton::OnPointerClick(const platform::PointerEvent&) {
  platform::log::Trace("CustomButton", "OnPointerClick");
  OnClick.Invoke();
}

void CustomButton::OnPointerDown(const platform::PointerEvent&) {
  platform::log::Trace("CustomButton", "OnPointerDown");
  Feedback(kPressedScale, kPressedAlpha);
  ButtonPressed.Invoke();
}

void CustomButton::OnPointerUp(const platform::PointerEvent&) {
  platform::log::Trace("CustomButton", "OnPointerUp");
  Feedback(1.0f, 1.0f);
  ButtonReleased.Invoke();
}

}  // namespace kestrova
