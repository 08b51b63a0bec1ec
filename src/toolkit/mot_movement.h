// Timed tasks that move or turn a scene object along a tween curve.
//
// Every task first waits `delayDuration` seconds (when > 0), then each frame
// sets the target to the curve's value at the time run so far, and at the end
// sets the exact destination. Time is scaled game time, or unscaled real time
// with `ignoreTimescale` (the delay follows the same clock). A task ends
// quietly when its target or one of its reference objects is destroyed.
//
// The ...Co forms return the task for the caller to start; the short forms
// start it on `runner` (which owns it: the task stops with its runner) and
// return its id.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "platform/game_object.h"
#include "platform/task.h"
#include "platform/transform.h"
#include "toolkit/mot_tween.h"

namespace kestrova {

class MotMovement {
 public:
  MotMovement() = delete;

  // World position from `origin` to `destination` over `duration` seconds.
  static platform::Task MoveTransformCo(platform::Transform& targetTransform, glm::vec3 origin,
                                        glm::vec3 destination, float duration, float delayDuration,
                                        std::shared_ptr<MotTweenType> curve, bool ignoreTimescale = false);
  // World position and/or rotation between two reference objects, read every
  // frame (they may move). Ends on the destination's world position and its
  // local Euler angles (each only when its update flag is set).
  static platform::Task MoveTransformCo(platform::Transform& targetTransform, const platform::Transform& origin,
                                        const platform::Transform& destination, float duration, float delayDuration,
                                        std::shared_ptr<MotTweenType> curve, bool updatePosition = true,
                                        bool updateRotation = true, bool ignoreTimescale = false);
  // Local position of an interface element from `origin` to `destination`.
  static platform::Task MoveRectTransformCo(platform::Transform& targetTransform, glm::vec3 origin,
                                            glm::vec3 destination, float duration, float delayDuration,
                                            std::shared_ptr<MotTweenType> curve, bool ignoreTimescale = false);
  // Turns the target about `center` by `angle` degrees along the curve,
  // position and orientation together, starting from where the target is
  // when the turn begins. The turn lies in the plane through the target,
  // the centre and `destination` (positive angles head towards
  // `destination`); when the three are in line it turns about the centre's
  // up axis.
  static platform::Task RotateTransformAroundCo(platform::Transform& targetTransform, const platform::Transform& center,
                                                const platform::Transform& destination, float angle, float duration,
                                                float delayDuration, std::shared_ptr<MotTweenType> curve,
                                                bool ignoreTimescale = false);

  static platform::TaskId MoveTransform(platform::Component& runner, platform::Transform& targetTransform,
                                        glm::vec3 origin, glm::vec3 destination, float duration, float delayDuration,
                                        std::shared_ptr<MotTweenType> curve, bool ignoreTimescale = false);
  static platform::TaskId MoveTransform(platform::Component& runner, platform::Transform& targetTransform,
                                        const platform::Transform& origin, const platform::Transform& destination,
                                        float duration, float delayDuration, std::shared_ptr<MotTweenType> curve,
                                        bool updatePosition = true, bool updateRotation = true,
                                        bool ignoreTimescale = false);
  static platform::TaskId MoveRectTransform(platform::Component& runner, platform::Transform& targetTransform,
                                            glm::vec3 origin, glm::vec3 destination, float duration,
                                            float delayDuration, std::shared_ptr<MotTweenType> curve,
                                            bool ignoreTimescale = false);
  static platform::TaskId RotateTransformAround(platform::Component& runner, platform::Transform& targetTransform,
                                                const platform::Transform& center,
                                                const platform::Transform& destination, float angle, float duration,
                                                float delayDuration, std::shared_ptr<MotTweenType> curve,
                                                bool ignoreTimescale = false);
};

}  // namespace kestrova
