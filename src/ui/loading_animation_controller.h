// The spinning "busy" circle shown over a screen while it waits (the hint
// screen while a video or purchase is on its way). Showing turns the canvas
// on and starts the circle turning once round, clockwise, every
// `rotationDuration` seconds, for as long as it is shown; hiding stops it
// and turns the canvas off.
#pragma once

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace kestrova {

class LoadingAnimationController : public platform::Component {
  KESTROVA_COMPONENT("LoadingAnimationController")
 public:
  float rotationDuration = 1.0f;

  template <class V>
  void Fields(V& v) {
    v("_loadingAnimationCanvas", _loadingAnimationCanvas);
    v("loadingCircle", _loadingCircle);
    v("rotationDuration", rotationDuration);
  }

  // Nothing when already shown.
  void ShowLoadingAnimation();
  // Nothing when already hidden.
  void HideLoadingAnimation();
  // The two halves: the circle starts turning (from where it is) / stops.
  void StartAnimation();
  void StopAnimation();

  bool IsShown() const;
  bool IsTurning() const { return _rotationTween.IsActive(); }

 protected:
  void OnDestroy() override { StopAnimation(); }

 private:
  platform::ComponentRef<platform::Canvas> _loadingAnimationCanvas;
  platform::ObjectRef _loadingCircle;
  platform::Tween _rotationTween;
};

}  // namespace kestrova
