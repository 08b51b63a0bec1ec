/*
 * Builds one tween sequence that takes the target camera through the listed poses, gliding in
 * local coordinates or cutting in world coordinates. StartAnimation stores the current world pose
 * and then launches the path. Completion of the sequence and CancelAnimation both end in
 * FinishAnimation, which can restore that pose and clears _isAnimating. Calling
 * ChangeCameraAnimation directly skips the storing, so the finish then restores whatever pose was
 * stored earlier.
 */
#include "presentation/camera_animator.h"

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/transform.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(CameraAnimator)

void CameraAnimator::SaveDefaultTransform() {
  platform::Camera* camera = _targetCamera.Get();
  if (camera == nullptr) return;
  const platform::Transform& t = camera->GetGameObject().GetTransform();
  _defaultPosition = t.Position();
  _defaultRotation = t.EulerAngles();
}

void CameraAnimator::LoadDefaultTransform() {
  platform::Camera* camera = _targetCamera.Get();
  if (camera == nullptr) return;
  platform::Transform& t = camera->GetGameObject().GetTransform();
  t.SetPosition(_defaultPosition);
  t.SetRotation(platform::EulerToQuat(_defaultRotation));
}

void CameraAnimator::StartAnimation() {
  platform::log::Trace("CameraAnimator", "StartAnimation");
  SaveDefaultTransform();
  ChangeCameraAnimation();
}

void CameraAnimator::ChangeCameraAnimation() {
  platform::log::Trace("CameraAnimator", "ChangeCameraAnimation");
  platform::Camera* camera = _targetCamera.Get();
  if (camera == nullptr || _sequence.IsActive() || _changeCameraList.empty()) return;
  _isAnimating = true;

  platform::TweenManager& tweens = GetEngine().Tweens();
  platform::Transform& t = camera->GetGameObject().GetTransform();
  // Each step's switch looks the camera up again: it may be gone by then.
  auto switchCamera = [this](bool off) {
    // A later step with the flag false turns the camera on again; finishing leaves it as the last
    // step set it.
    if (platform::Camera* c = _targetCamera.Get()) c->SetEnabled(!off);
  };

  _sequence = tweens.CreateSequence();
  _sequence.Pause().SetUpdate(true).SetLink(*this);
  _sequence.OnStart([] { KLOG_DEBUG("stage", "Start"); });
  _sequence.OnComplete([this] {
    KLOG_DEBUG("stage", "Complete");
    FinishAnimation();
  });

  if (_useCameraStream) {
    _sequence.AppendInterval(_delayTimeForCameraStream);
    for (const ChangeCameraItem& step : _changeCameraList) {
      _sequence.Append(tweens.LocalMove(t, step.cameraChangePosition, step.cameraChangeTime));
      // Joined to the move, so both share one cameraChangeTime and the switch below comes after
      // arrival.
      _sequence.Join(tweens.LocalRotate(t, step.cameraChangeRotation, step.cameraChangeTime, platform::RotateMode::Fast));
      _sequence.AppendCallback([switchCamera, off = step.turnOffTargetCamera] { switchCamera(off); });
    }
  } else {
    for (const ChangeCameraItem& step : _changeCameraList) {
      // The wait comes before the cut, so a step's time is how long the previous view holds. With
      // times 1 and 2 and a delay of 0.5, the cuts fall at 1 and 3 seconds and the path ends at
      // 3.5.
      _sequence.AppendInterval(step.cameraChangeTime);
      _sequence.AppendCallback([this, switchCamera, step] {
        if (platform::Camera* c = _targetCamera.Get()) {
          platform::Transform& ct = c->GetGameObject().GetTransform();
          ct.SetPosition(step.cameraChangePosition);
          ct.SetRotation(platform::EulerToQuat(step.cameraChangeRotation));
        }
        switchCamera(step.turnOffTargetCamera);
      });
    }
    _sequence.AppendInterval(_delayTimeForCameraStream);
  }

  _sequence.Play();
}

float CameraAnimator::GetTotalAnimationTime() const {
  float total = _delayTimeForCameraStream;
  // An empty list still yields the delay, although no path would run.
  for (const ChangeCameraItem& step : _changeCameraList) total += step.cameraChangeTime;
  return total;
}

void CameraAnimator::FinishAnimation() {
  platform::log::Trace("CameraAnimator", "FinishAnimation");
  if (!_dontResetCameraAtEnd) LoadDefaultTransform();
  _isAnimating = false;
}

void CameraAnimator::CancelAnimation() {
  platform::log::Trace("CameraAnimator", "CancelAnimation");
  if (!_sequence.IsActive()) return;
  _sequence.Kill();
  // Called directly because the killed path does not complete, and _isAnimating would otherwise
  // stay true.
  FinishAnimation();
}

}  // namespace kestrova
