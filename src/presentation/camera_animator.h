// Moves or cuts the room camera along a list of poses while another animator
// plays (a drawer that opens while the view leans in), then puts the camera
// back where it was unless told to keep the last pose.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene3d.h"
#include "platform/scene_refs.h"
#include "platform/tween.h"
#include "presentation/base_animator.h"
#include "stage/stage_records.h"

namespace kestrova {

class CameraAnimator : public platform::Component, public CameraAnimatorHook {
  KESTROVA_COMPONENT("CameraAnimator")
 public:
  platform::ComponentRef<platform::Camera> _targetCamera;
  // World pose saved before a move.
  glm::vec3 _defaultPosition{0.0f};
  glm::vec3 _defaultRotation{0.0f};
  bool _isAnimating = false;
  // Glide between poses (true, local coordinates) or cut to them (false,
  // world coordinates).
  bool _useCameraStream = false;
  // Lead-in wait when gliding, trailing wait when cutting.
  float _delayTimeForCameraStream = 0.0f;
  std::vector<ChangeCameraItem> _changeCameraList;
  bool _dontResetCameraAtEnd = false;
  // The running camera sequence (run-time only).
  platform::Sequence _sequence;

  template <class V>
  void Fields(V& v) {
    v("_targetCamera", _targetCamera);
    v("_defaultPosition", _defaultPosition);
    v("_defaultRotation", _defaultRotation);
    v("_isAnimating", _isAnimating);
    v("_useCameraStream", _useCameraStream);
    v("_delayTimeForCameraStream", _delayTimeForCameraStream);
    v("_changeCameraList", _changeCameraList);
    v("_dontResetCameraAtEnd", _dontResetCameraAtEnd);
  }

  bool IsAnimating() const override { return _isAnimating; }
  // Stores the camera's world position and angles.
  void SaveDefaultTransform();
  // Puts the camera back at the stored world pose.
  void LoadDefaultTransform();
  // Saves the pose, then runs the camera path.
  void StartAnimation() override;
  // Runs the camera path; ignored without a camera or steps, or while a path
  // runs.
  void ChangeCameraAnimation();
  // The lead-in or trailing wait plus every step's time, in seconds.
  float GetTotalAnimationTime() const;
  // Restores the saved pose (unless _dontResetCameraAtEnd) and ends the run.
  void FinishAnimation();
  // Stops a path where it is, without completing it, and finishes.
  void CancelAnimation() override;
};

}  // namespace kestrova
