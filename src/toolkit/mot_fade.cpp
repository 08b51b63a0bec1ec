/*
 * Fades colours and opacities over time as coroutines that advance once per frame. The image, text
 * and sprite entry points hand over to one shared template, while the canvas group version runs
 * its own loop because it writes a plain opacity and can choose its clock. Both loops keep only a
 * weak reference across a wait, look the target up again afterwards, and write the exact end value
 * once the loop is over.
 */
#include "toolkit/mot_fade.h"

#include <algorithm>
#include <utility>

namespace kestrova {
namespace {

template <class T>
T* Alive(const platform::Weak<T>& target) {
  T* t = target.Get();
  return t && !t->IsDestroying() ? t : nullptr;
}

// How far one frame moves a fade of `duration`; a fade of no length ends
// after its first frame.
float Progress(float frameSeconds, float duration) { return duration > 0.0f ? frameSeconds / duration : 1.0f; }

// Shared by the picture, text and sprite fades: each tints a `color` field.
template <class T>
platform::Task FadeColor(platform::Weak<T> target, float duration, glm::vec4 color) {
  T* first = Alive(target);
  if (!first) co_return;
  // Only the opacity is remembered: red, green and blue take their end values on the first write.
  const float startAlpha = first->color.a;
  float t = 0.0f;
  while (t < 1.0f) {
    T* current = Alive(target);
    if (!current) co_return;
    const float s = MotFade::SmoothStep01(t);
    // With a duration of 0.5 and frames of 0.125, t runs 0, 0.25, 0.5, 0.75; at 0.25 the
    // smoothstep is 0.15625, so a fade from 1 to 0 shows 0.84375.
    current->color = glm::vec4(color.r, color.g, color.b, s * color.a + (1.0f - s) * startAlpha);
    const platform::FrameTime& time = co_await platform::NextFrame{};
    t += Progress(time.deltaTime, duration);
  }
  if (T* last = Alive(target)) last->color = color;
}

}  // namespace

float MotFade::SmoothStep01(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

platform::Task MotFade::FadeImage(platform::Weak<platform::Image> target, float duration, glm::vec4 color) {
  return FadeColor(std::move(target), duration, color);
}

platform::Task MotFade::FadeText(platform::Weak<platform::Text> target, float duration, glm::vec4 color) {
  return FadeColor(std::move(target), duration, color);
}

platform::Task MotFade::FadeSprite(platform::Weak<platform::SpriteRenderer> target, float duration,
                                   glm::vec4 color) {
  return FadeColor(std::move(target), duration, color);
}

platform::Task MotFade::FadeCanvasGroup(platform::Weak<platform::CanvasGroup> target, float duration,
                                        float targetAlpha, bool unscaled) {
  platform::CanvasGroup* first = Alive(target);
  if (!first) co_return;
  const float startAlpha = first->alpha;
  float t = 0.0f;
  // A duration of zero or less still writes the starting opacity once and waits one frame before
  // the end value.
  while (t < 1.0f) {
    platform::CanvasGroup* current = Alive(target);
    if (!current) co_return;
    const float s = SmoothStep01(t);
    current->alpha = s * targetAlpha + (1.0f - s) * startAlpha;
    const platform::FrameTime& time = co_await platform::NextFrame{};
    t += Progress(unscaled ? time.unscaledDeltaTime : time.deltaTime, duration);
  }
  if (platform::CanvasGroup* last = Alive(target)) last->alpha = targetAlpha;
}

}  // namespace kestrova
