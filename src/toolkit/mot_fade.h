// Timed tasks that fade one interface element: a picture, a text or a group.
// Each returns a task for the caller to start on some component:
//
//   runner.StartTask(MotFade::FadeImage(&image, 0.5f, glm::vec4(1, 1, 1, 0)));
//
// Targets are weak references: a task whose target is missing at the start,
// or destroyed (or marked for destruction) while it runs, ends quietly.
#pragma once

#include <glm/vec4.hpp>

#include "platform/scene3d.h"
#include "platform/task.h"
#include "platform/ui.h"
#include "platform/weak.h"

namespace kestrova {

class MotFade {
 public:
  MotFade() = delete;

  // Fades the image's colour to `color`: red, green and blue at once, the
  // opacity along a smoothstep from its current value, over `duration`
  // seconds of scaled time. Ends with exactly `color`.
  static platform::Task FadeImage(platform::Weak<platform::Image> target, float duration, glm::vec4 color);
  // The same on a text's colour.
  static platform::Task FadeText(platform::Weak<platform::Text> target, float duration, glm::vec4 color);
  // The same on a sprite renderer's colour.
  static platform::Task FadeSprite(platform::Weak<platform::SpriteRenderer> target, float duration, glm::vec4 color);
  // Fades the group's opacity to `targetAlpha` along a smoothstep, over scaled
  // time, or unscaled time when `unscaled`. Ends with exactly `targetAlpha`.
  static platform::Task FadeCanvasGroup(platform::Weak<platform::CanvasGroup> target, float duration,
                                        float targetAlpha, bool unscaled);

  // 3t² − 2t³ with t clamped to [0, 1].
  static float SmoothStep01(float t);
};

}  // namespace kestrova
