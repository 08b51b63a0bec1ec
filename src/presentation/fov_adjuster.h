// Widens a camera's view on screens narrower than the authored 9 : 16, so
// that everything a 9 : 16 screen shows across stays in view; wider screens
// keep the authored view. Put it on the camera's object.
//
// The engine keeps no screen size of its own, so the screen's shape is taken
// from the camera's aspect (width / height of its picture).
#pragma once

#include "platform/game_object.h"
#include "platform/scene3d.h"
#include "platform/weak.h"

namespace kestrova {

class FovAdjuster : public platform::Component {
  KESTROVA_COMPONENT("FovAdjuster")
 public:
  float aspectThresholdV = 16.0f;  // the authored screen's height ...
  float aspectThresholdH = 9.0f;   // ... to width
  float baseFieldOfView = 60.0f;   // vertical, degrees; the camera's own when it starts

  template <class V>
  void Fields(V& v) {
    v("aspectThresholdV", aspectThresholdV);
    v("aspectThresholdH", aspectThresholdH);
    v("baseFieldOfView", baseFieldOfView);
  }

  // The vertical field of view (degrees) that keeps the authored screen's
  // width in view on a screen of `screenHeight` / `screenWidth`, from
  // `baseFieldOfView`: never narrower than the base. The base itself for a
  // screen without a size.
  float AdjustedFieldOfView(float screenHeight, float screenWidth) const;

  // The camera aspect last adjusted for (0 before the first adjustment).
  float LastAspect() const { return _lastAspect; }

 protected:
  // Once: takes the camera on this object and its view as the base, then
  // adjusts the view to the camera's aspect.
  void Start() override;

 private:
  platform::Weak<platform::Camera> _camera;
  float _lastAspect = 0.0f;
};

}  // namespace kestrova
