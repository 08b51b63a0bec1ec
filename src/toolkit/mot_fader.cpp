/*
 * Turns fade commands from the event bus into opacity changes on an overlay's canvas group. A
 * Trigger fills its event type's shared instance and raises it; the fader's handlers map a start
 * command to a start and end opacity and pass them to StartFading, which records the fade. Update
 * then advances it until Fade finds the duration used up and StopFading settles it. Awake has to
 * look up the group and image first, since without a group the opacity can be neither read nor
 * written.
 */
#include "toolkit/mot_fader.h"

#include <utility>

#include "platform/fields.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(MotFader)

// ---- fade commands ----

MotFadeEvent::MotFadeEvent(float duration, float targetAlpha, std::shared_ptr<MotTweenType> tween, std::int32_t id,
                           bool ignoreTimeScale, const glm::vec3& worldPosition)
    : ID(id),
      Duration(duration),
      TargetAlpha(targetAlpha),
      Curve(std::move(tween)),
      IgnoreTimeScale(ignoreTimeScale),
      WorldPosition(worldPosition) {}

void MotFadeEvent::Trigger(float duration, float targetAlpha, std::shared_ptr<MotTweenType> tween, std::int32_t id,
                           bool ignoreTimeScale, const glm::vec3& worldPosition) {
  // The shared instance still holds the previous command's values, so each field must be
  // overwritten before raising. It also keeps the curve alive until the next Trigger replaces it.
  e.ID = id;
  e.Duration = duration;
  e.TargetAlpha = targetAlpha;
  e.Curve = std::move(tween);
  e.IgnoreTimeScale = ignoreTimeScale;
  e.WorldPosition = worldPosition;
  MotEventManager::TriggerEvent(e);
}

void MotFadeEvent::Trigger(float duration, float targetAlpha) {
  Trigger(duration, targetAlpha, std::make_shared<MotTweenType>(MotTweenCurve::EaseInCubic), 0, true,
          glm::vec3(0.0f));
}

MotFadeInEvent::MotFadeInEvent(float duration, std::shared_ptr<MotTweenType> tween, std::int32_t id,
                               bool ignoreTimeScale, const glm::vec3& worldPosition)
    : ID(id),
      Duration(duration),
      Curve(std::move(tween)),
      IgnoreTimeScale(ignoreTimeScale),
      WorldPosition(worldPosition) {}

void MotFadeInEvent::Trigger(float duration, std::shared_ptr<MotTweenType> tween, std::int32_t id,
                             bool ignoreTimeScale, const glm::vec3& worldPosition) {
  e.ID = id;
  e.Duration = duration;
  e.Curve = std::move(tween);
  e.IgnoreTimeScale = ignoreTimeScale;
  e.WorldPosition = worldPosition;
  MotEventManager::TriggerEvent(e);
}

MotFadeOutEvent::MotFadeOutEvent(float duration, std::shared_ptr<MotTweenType> tween, std::int32_t id,
                                 bool ignoreTimeScale, const glm::vec3& worldPosition)
    : ID(id),
      Duration(duration),
      Curve(std::move(tween)),
      IgnoreTimeScale(ignoreTimeScale),
      WorldPosition(worldPosition) {}

void MotFadeOutEvent::Trigger(float duration, std::shared_ptr<MotTweenType> tween, std::int32_t id,
                              bool ignoreTimeScale, const glm::vec3& worldPosition) {
  e.ID = id;
  e.Duration = duration;
  e.Curve = std::move(tween);
  e.IgnoreTimeScale = ignoreTimeScale;
  e.WorldPosition = worldPosition;
  MotEventManager::TriggerEvent(e);
}

void MotFadeStopEvent::Trigger(std::int32_t id) {
  e.ID = id;
  MotEventManager::TriggerEvent(e);
}

// ---- MotFader ----

MotFader::~MotFader() {
  // OnDisable has normally unregistered already; this keeps the process-wide
  // bus from ever holding a freed fader.
  StopListening();
}

void MotFader::ResetFader() { SetAlpha(InactiveAlpha); }

void MotFader::DefaultFade() {
  // Goes over the bus rather than straight to StartFading, so other listening faders with the same
  // ID fade too.
  MotFadeEvent::Trigger(DefaultDuration, ActiveAlpha, DefaultTween, ID, true, glm::vec3(0.0f));
}

void MotFader::FadeIn1Second() {
  MotFadeInEvent::Trigger(1.0f, std::make_shared<MotTweenType>(MotTweenCurve::LinearTween), 0, true,
                          glm::vec3(0.0f));
}

void MotFader::FadeOut1Second() {
  MotFadeOutEvent::Trigger(1.0f, std::make_shared<MotTweenType>(MotTweenCurve::LinearTween), 0, true,
                           glm::vec3(0.0f));
}

void MotFader::Awake() { Initialization(); }

void MotFader::Initialization() {
  _canvasGroup = GetComponent<platform::CanvasGroup>();
  _image = GetComponent<platform::Image>();
}

void MotFader::Update() {
  if (_canvasGroup && _fading) Fade();
}

void MotFader::Fade() {
  const float now = Now();
  if (_frameCountOne) {
    // A fade started while the application starts up holds its initial
    // opacity through the second frame and is timed from the third.
    if (Time().frameCount <= 2) {
      SetAlpha(_initialAlpha);
      return;
    }
    // Restarting the clock here keeps the held start-up frames from using up part of the duration.
    _fadeStartedAt = now;
    _frameCountOne = false;
  }
  // Started at 10 with a duration of 0.5, a linear fade from 0 to 1 shows 0.5 at 10.25 and goes to
  // StopFading from 10.5 on. A zero duration fails this test at once, so the curve is not
  // evaluated over an empty span.
  if (now - _fadeStartedAt < _currentDuration) {
    SetAlpha(MotTween::Tween(now, _fadeStartedAt, _fadeStartedAt + _currentDuration, _initialAlpha,
                             _currentTargetAlpha, _currentCurve));
  } else {
    StopFading();
  }
}

void MotFader::StopFading() {
  SetAlpha(_currentTargetAlpha);
  _fading = false;
  // SetAlpha has just stored the target, so this exact comparison holds whenever the target equals
  // InactiveAlpha, whichever command started the fade.
  if (CurrentAlpha() == InactiveAlpha) DisableFader();
}

bool MotFader::CoversScreen() const {
  const platform::Image* image = _image.Get();
  // After a fade that ended at a non-zero InactiveAlpha this is still false, because DisableFader
  // has switched the image off.
  return image && image->IsActiveAndEnabled() && CurrentAlpha() > 0.0f;
}

void MotFader::DisableFader() {
  if (auto* image = _image.Get()) image->SetEnabled(false);
  // With ShouldBlockRaycasts off, the group's own blocksRaycasts setting is left as it was.
  if (ShouldBlockRaycasts) {
    if (auto* group = _canvasGroup.Get()) group->blocksRaycasts = false;
  }
}

void MotFader::EnableFader() {
  if (auto* image = _image.Get()) image->SetEnabled(true);
  if (ShouldBlockRaycasts) {
    if (auto* group = _canvasGroup.Get()) group->blocksRaycasts = true;
  }
}

void MotFader::StartFading(float initialAlpha, float endAlpha, float duration, std::shared_ptr<MotTweenType> curve,
                           std::int32_t id, bool ignoreTimeScale) {
  if (id != ID) return;
  if (!CanFadeToCurrentAlpha && CurrentAlpha() == endAlpha) return;
  // The clock choice has to be stored before Now() is read below; otherwise the start time would
  // come from the previous fade's clock.
  IgnoreTimescale = ignoreTimeScale;
  EnableFader();
  _fading = true;
  _initialAlpha = initialAlpha;
  _currentTargetAlpha = endAlpha;
  _fadeStartedAt = Now();
  _currentCurve = std::move(curve);
  _currentDuration = duration;
  if (Time().frameCount == 1) _frameCountOne = true;
}

void MotFader::OnMotEvent(MotFadeEvent eventValue) {
  // The target is taken before StartFading checks the id, so a MotFadeEvent
  // for another fader still retargets this one's running fade.
  _currentTargetAlpha = eventValue.TargetAlpha == -1.0f ? ActiveAlpha : eventValue.TargetAlpha;
  // Starts from the opacity on show, so interrupting a fade at 0.4 with a fade to 1 runs on from
  // 0.4 without a jump. The fade-in and fade-out handlers below start from a fixed end instead.
  StartFading(CurrentAlpha(), _currentTargetAlpha, eventValue.Duration, std::move(eventValue.Curve), eventValue.ID,
              eventValue.IgnoreTimeScale);
}

void MotFader::OnMotEvent(MotFadeInEvent eventValue) {
  StartFading(InactiveAlpha, ActiveAlpha, eventValue.Duration, std::move(eventValue.Curve), eventValue.ID,
              eventValue.IgnoreTimeScale);
}

void MotFader::OnMotEvent(MotFadeOutEvent eventValue) {
  StartFading(ActiveAlpha, InactiveAlpha, eventValue.Duration, std::move(eventValue.Curve), eventValue.ID,
              eventValue.IgnoreTimeScale);
}

void MotFader::OnMotEvent(MotFadeStopEvent eventValue) {
  // Only the flag is cleared: the opacity, the image and the touch blocking stay as they are, and
  // the target is not applied.
  if (eventValue.ID == ID) _fading = false;
}

void MotFader::OnEnable() {
  // An event type registered here needs its counterpart in StopListening, or the bus would go on
  // holding a disabled fader.
  EventRegister::MotEventStartListening<MotFadeEvent>(this);
  EventRegister::MotEventStartListening<MotFadeStopEvent>(this);
  EventRegister::MotEventStartListening<MotFadeInEvent>(this);
  EventRegister::MotEventStartListening<MotFadeOutEvent>(this);
}

void MotFader::OnDisable() { StopListening(); }

void MotFader::StopListening() {
  EventRegister::MotEventStopListening<MotFadeEvent>(this);
  EventRegister::MotEventStopListening<MotFadeStopEvent>(this);
  EventRegister::MotEventStopListening<MotFadeInEvent>(this);
  EventRegister::MotEventStopListening<MotFadeOutEvent>(this);
}

float MotFader::Now() const {
  // _fadeStartedAt can be compared only with the clock it was read from, so IgnoreTimescale must
  // not change in the middle of a fade.
  return IgnoreTimescale ? Time().unscaledTime : Time().time;
}

float MotFader::CurrentAlpha() const {
  const auto* group = _canvasGroup.Get();
  return group ? group->alpha : InactiveAlpha;
}

void MotFader::SetAlpha(float alpha) {
  if (auto* group = _canvasGroup.Get()) group->alpha = alpha;
}

}  // namespace kestrova
