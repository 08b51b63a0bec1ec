// The full-screen fader: a component on an overlay that covers the whole
// screen and animates the overlay's opacity when it hears a fade command on
// the event bus. Code that wants to hide or reveal the screen never touches
// the overlay; it raises one of the fade events below, and the fader with the
// matching id carries the fade out frame by frame.
//
// A fade in covers the screen (the overlay goes to ActiveAlpha); a fade out
// reveals it (the overlay goes to InactiveAlpha and then switches its image
// off, so a revealed screen costs nothing to draw).
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include <glm/vec3.hpp>

#include "platform/fields_fwd.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "platform/weak.h"
#include "toolkit/mot_event_manager.h"
#include "toolkit/mot_tween.h"

namespace kestrova {

// ---- fade commands ---------------------------------------------------------
//
// Small value records raised through MotEventManager. Each type keeps one
// shared instance `e` that its Trigger fills in and raises, so raising a fade
// allocates nothing beyond the caller's curve.

// Fades to any opacity. TargetAlpha -1 stands for the fader's ActiveAlpha.
struct MotFadeEvent {
  std::int32_t ID = 0;
  float Duration = 0.0f;  // seconds
  float TargetAlpha = 0.0f;
  std::shared_ptr<MotTweenType> Curve;
  bool IgnoreTimeScale = false;
  glm::vec3 WorldPosition{0.0f};  // carried along; no fader reads it

  MotFadeEvent() = default;
  MotFadeEvent(float duration, float targetAlpha, std::shared_ptr<MotTweenType> tween, std::int32_t id = 0,
               bool ignoreTimeScale = true, const glm::vec3& worldPosition = glm::vec3(0.0f));

  static MotFadeEvent e;

  static void Trigger(float duration, float targetAlpha, std::shared_ptr<MotTweenType> tween, std::int32_t id = 0,
                      bool ignoreTimeScale = true, const glm::vec3& worldPosition = glm::vec3(0.0f));
  // Short form: an EaseInCubic curve, id 0, ignoring the time scale.
  static void Trigger(float duration, float targetAlpha);
};

// Covers the screen: from InactiveAlpha to ActiveAlpha.
struct MotFadeInEvent {
  std::int32_t ID = 0;
  float Duration = 0.0f;
  std::shared_ptr<MotTweenType> Curve;
  bool IgnoreTimeScale = false;
  glm::vec3 WorldPosition{0.0f};

  MotFadeInEvent() = default;
  MotFadeInEvent(float duration, std::shared_ptr<MotTweenType> tween, std::int32_t id = 0, bool ignoreTimeScale = true,
                 const glm::vec3& worldPosition = glm::vec3(0.0f));

  static MotFadeInEvent e;

  static void Trigger(float duration, std::shared_ptr<MotTweenType> tween, std::int32_t id = 0,
                      bool ignoreTimeScale = true, const glm::vec3& worldPosition = glm::vec3(0.0f));
};

// Reveals the screen: from ActiveAlpha to InactiveAlpha.
struct MotFadeOutEvent {
  std::int32_t ID = 0;
  float Duration = 0.0f;
  std::shared_ptr<MotTweenType> Curve;
  bool IgnoreTimeScale = false;
  glm::vec3 WorldPosition{0.0f};

  MotFadeOutEvent() = default;
  MotFadeOutEvent(float duration, std::shared_ptr<MotTweenType> tween, std::int32_t id = 0,
                  bool ignoreTimeScale = true, const glm::vec3& worldPosition = glm::vec3(0.0f));

  static MotFadeOutEvent e;

  static void Trigger(float duration, std::shared_ptr<MotTweenType> tween, std::int32_t id = 0,
                      bool ignoreTimeScale = true, const glm::vec3& worldPosition = glm::vec3(0.0f));
};

// Freezes the running fade of the fader with this id where it is.
struct MotFadeStopEvent {
  std::int32_t ID = 0;

  explicit MotFadeStopEvent(std::int32_t id = 0) : ID(id) {}

  static MotFadeStopEvent e;

  static void Trigger(std::int32_t id = 0);
};

inline MotFadeEvent MotFadeEvent::e{};
inline MotFadeInEvent MotFadeInEvent::e{};
inline MotFadeOutEvent MotFadeOutEvent::e{};
inline MotFadeStopEvent MotFadeStopEvent::e{};

// Stored in scene files; no behaviour reads it.
enum class ForcedInitStates : std::int32_t {
  None = 0,
  Active = 1,
  Inactive = 2,
};

// ---- the fader -------------------------------------------------------------

// Sits on the overlay object next to its CanvasGroup (the opacity) and Image
// (the picture that is switched off when revealed). Listens only while
// enabled, so the process-wide bus never keeps a fader of an unloaded scene.
class MotFader : public platform::Component,
                 public MotEventListener<MotFadeEvent>,
                 public MotEventListener<MotFadeInEvent>,
                 public MotEventListener<MotFadeOutEvent>,
                 public MotEventListener<MotFadeStopEvent> {
  KESTROVA_COMPONENT("MotFader")

 public:
  MotFader() = default;
  ~MotFader() override;

  // ---- settings ----
  std::int32_t ID = 0;  // only commands with this id are obeyed
  float InactiveAlpha = 0.0f;
  float ActiveAlpha = 1.0f;
  ForcedInitStates ForcedInitState = ForcedInitStates::Inactive;
  float DefaultDuration = 0.2f;
  std::shared_ptr<MotTweenType> DefaultTween = std::make_shared<MotTweenType>(MotTweenCurve::LinearTween);
  // Every command overwrites this with its own IgnoreTimeScale.
  bool IgnoreTimescale = true;
  bool CanFadeToCurrentAlpha = true;
  bool ShouldBlockRaycasts = false;
  // Editor switches exposing the test operations; nothing reads them.
  bool FadeIn1SecondButton = false;
  bool FadeOut1SecondButton = false;
  bool DefaultFadeButton = false;
  bool ResetFaderButton = false;

  template <class V>
  void Fields(V& v) {
    v("ID", ID);
    v("InactiveAlpha", InactiveAlpha);
    v("ActiveAlpha", ActiveAlpha);
    v("ForcedInitState", ForcedInitState);
    v("DefaultDuration", DefaultDuration);
    if (!DefaultTween) DefaultTween = std::make_shared<MotTweenType>(MotTweenCurve::LinearTween);
    if constexpr (std::is_same_v<V, platform::JsonReader>) {
      // Read into a curve of our own: the current one may be shared with a
      // running fade or with the code that set it.
      DefaultTween = std::make_shared<MotTweenType>(*DefaultTween);
    }
    v("DefaultTween", *DefaultTween);
    v("IgnoreTimescale", IgnoreTimescale);
    v("CanFadeToCurrentAlpha", CanFadeToCurrentAlpha);
    v("ShouldBlockRaycasts", ShouldBlockRaycasts);
    v("FadeIn1SecondButton", FadeIn1SecondButton);
    v("FadeOut1SecondButton", FadeOut1SecondButton);
    v("DefaultFadeButton", DefaultFadeButton);
    v("ResetFaderButton", ResetFaderButton);
  }

  // ---- test operations (editor buttons) ----
  // Sets the overlay opacity to InactiveAlpha at once.
  virtual void ResetFader();
  // Raises a MotFadeEvent to ActiveAlpha with DefaultDuration and DefaultTween.
  virtual void DefaultFade();
  // Raise a one-second linear fade in / fade out for id 0.
  virtual void FadeIn1Second();
  virtual void FadeOut1Second();

  // Finds the overlay group and image on this object.
  virtual void Initialization();
  // Advances the running fade by one frame.
  virtual void Fade();
  // Ends the running fade at its target; switches the overlay off when that
  // target is InactiveAlpha.
  virtual void StopFading();
  // Switch the overlay image (and, with ShouldBlockRaycasts, its touch
  // catching) off or on.
  virtual void DisableFader();
  virtual void EnableFader();
  // Starts a fade; the opacity first changes at the next every-frame step.
  // Ignored when `id` is not ours, or when CanFadeToCurrentAlpha is false and
  // the overlay already shows `endAlpha`.
  virtual void StartFading(float initialAlpha, float endAlpha, float duration, std::shared_ptr<MotTweenType> curve,
                           std::int32_t id, bool ignoreTimeScale);

  void OnMotEvent(MotFadeEvent eventValue) override;
  void OnMotEvent(MotFadeInEvent eventValue) override;
  void OnMotEvent(MotFadeOutEvent eventValue) override;
  void OnMotEvent(MotFadeStopEvent eventValue) override;

  // ---- state, for scene code and tests ----
  bool IsFading() const { return _fading; }
  // Whether the overlay is shown with some opacity: the screen under it is
  // at least partly hidden.
  bool CoversScreen() const;
  float CurrentTargetAlpha() const { return _currentTargetAlpha; }
  float CurrentDuration() const { return _currentDuration; }
  const std::shared_ptr<MotTweenType>& CurrentCurve() const { return _currentCurve; }

 protected:
  void Awake() override;
  void Update() override;
  bool NeedsFrameTime() const override { return _fading; }
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The clock the running fade follows.
  float Now() const;
  // The overlay's opacity; InactiveAlpha when there is no overlay group.
  float CurrentAlpha() const;
  void SetAlpha(float alpha);
  void StopListening();

  platform::Weak<platform::CanvasGroup> _canvasGroup;
  platform::Weak<platform::Image> _image;
  float _initialAlpha = 0.0f;
  float _currentTargetAlpha = 0.0f;
  float _currentDuration = 0.0f;
  std::shared_ptr<MotTweenType> _currentCurve;
  bool _fading = false;
  float _fadeStartedAt = 0.0f;
  bool _frameCountOne = false;  // the fade was started in the application's first frame
};

}  // namespace kestrova
