/*
 * Shows and hides a loading canvas and turns its circle while it is shown. The canvas's enabled
 * flag decides whether a call has work to do, so repeated calls to show or hide change nothing.
 * Showing enables the canvas before starting the tween; hiding stops the tween before disabling
 * the canvas.
 */
#include "ui/loading_animation_controller.h"

#include "platform/fields.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(LoadingAnimationController)

bool LoadingAnimationController::IsShown() const {
  const platform::Canvas* canvas = _loadingAnimationCanvas.Get();
  return canvas && canvas->IsEnabled();
}

void LoadingAnimationController::ShowLoadingAnimation() {
  platform::Canvas* canvas = _loadingAnimationCanvas.Get();
  if (!canvas) {
    KLOG_WARN("ui", "loading animation \"{}\" has no canvas", GetGameObject().Path());
    return;
  }
  if (canvas->IsEnabled()) return;
  canvas->SetEnabled(true);
  StartAnimation();
}

void LoadingAnimationController::HideLoadingAnimation() {
  platform::Canvas* canvas = _loadingAnimationCanvas.Get();
  if (!canvas || !canvas->IsEnabled()) return;
  StopAnimation();
  canvas->SetEnabled(false);
}

void LoadingAnimationController::StartAnimation() {
  platform::Transform* circle = _loadingCircle.GetTransform();
  // Without a circle the canvas is still shown, only with nothing turning. The second test keeps
  // two tweens from turning the same circle.
  if (!circle || _rotationTween.IsActive()) return;
  // A turn of -360 degrees about the screen's axis, over and over.
  _rotationTween = GetEngine()
                       .Tweens()
                       .LocalRotate(*circle, {0.0f, 0.0f, -360.0f}, rotationDuration, platform::RotateMode::LocalAxisAdd)
                       .SetEase(platform::Ease::Linear)
                       .SetLoops(-1, platform::LoopType::Restart)
                       .SetLink(*this);
}

void LoadingAnimationController::StopAnimation() {
  // The tween loops without end, so it has to be killed here.
  if (_rotationTween.IsActive()) _rotationTween.Kill();
  _rotationTween = {};
}

}  // namespace kestrova
