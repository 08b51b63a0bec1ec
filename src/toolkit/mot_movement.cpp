/*
 * Moves and turns scene objects along a tween curve over a set time, optionally after a delay. The
 * functions ending in Co build small closures that place the target for a given elapsed time, and
 * hand them to RunMotion, the one coroutine that waits, counts time and calls them. The functions
 * without that ending start the resulting task on a component and return its id. Objects are held
 * by weak reference and looked up again at each use, so a motion stops quietly when something it
 * needs has gone.
 */
#include "toolkit/mot_movement.h"

#include <cmath>
#include <functional>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/weak.h"

namespace kestrova {
namespace {

using platform::GameObject;
using platform::Task;
using platform::Weak;

// An object marked for destruction can still be reached through its weak reference, so it is
// treated as gone already.
GameObject* Alive(const Weak<GameObject>& object) {
  GameObject* o = object.Get();
  return o && !o->IsDestroying() ? o : nullptr;
}

// A missing curve would send the target to the origin of the world; move
// linearly instead.
std::shared_ptr<MotTweenType> OrLinear(std::shared_ptr<MotTweenType> curve) {
  // The fallback is settled before the closures are built, so they can use the curve without
  // testing it for null.
  return curve ? std::move(curve) : std::make_shared<MotTweenType>(MotTweenCurve::LinearTween);
}

// The frame loop shared by every movement: the delay, then `step` at the time
// run so far (0 ≤ t < duration) once per frame, then `finish`. `begin` runs
// once after the delay. `begin` and `step` return false when something they
// move or read is gone, which ends the task quietly.
Task RunMotion(float duration, float delayDuration, bool ignoreTimescale, std::function<bool()> begin,
               std::function<bool(float)> step, std::function<void()> finish) {
  if (delayDuration > 0.0f) {
    if (ignoreTimescale) {
      co_await platform::WaitForSecondsRealtime{delayDuration};
    } else {
      co_await platform::WaitForSeconds{delayDuration};
    }
  }
  // An empty `begin` is allowed: the plain moves pass nullptr because they have no starting state
  // to record.
  if (begin && !begin()) co_return;
  float remaining = duration;
  // With a duration of 1 and frames of 0.25, `step` runs at 0, 0.25, 0.5 and 0.75, then `finish`
  // sets the end state in the frame where nothing remains. With a duration of zero or less `step`
  // is not called and `finish` follows directly, so the tween is not given an empty time span.
  while (remaining > 0.0f) {
    if (!step(duration - remaining)) co_return;
    const platform::FrameTime& time = co_await platform::NextFrame{};
    remaining -= ignoreTimescale ? time.unscaledDeltaTime : time.deltaTime;
  }
  finish();
}

}  // namespace

Task MotMovement::MoveTransformCo(platform::Transform& targetTransform, glm::vec3 origin, glm::vec3 destination,
                                  float duration, float delayDuration, std::shared_ptr<MotTweenType> curve,
                                  bool ignoreTimescale) {
  // This function is not a coroutine itself: it runs to its end when called, and the Transform
  // reference is used only here to reach the owner. The task keeps the weak reference, so it does
  // not depend on the Transform still existing in a later frame.
  const Weak<GameObject> target(&targetTransform.Owner());
  curve = OrLinear(std::move(curve));
  auto step = [target, origin, destination, duration, curve](float currentTime) {
    GameObject* t = Alive(target);
    if (!t) return false;
    // The first step runs at time 0 and puts the target at the curve's start value between
    // `origin` and `destination`, wherever it stood during the delay.
    t->GetTransform().SetPosition(MotTween::Tween(currentTime, 0.0f, duration, origin, destination, curve));
    return true;
  };
  auto finish = [target, destination] {
    if (GameObject* t = Alive(target)) t->GetTransform().SetPosition(destination);
  };
  return RunMotion(duration, delayDuration, ignoreTimescale, nullptr, step, finish);
}

Task MotMovement::MoveTransformCo(platform::Transform& targetTransform, const platform::Transform& origin,
                                  const platform::Transform& destination, float duration, float delayDuration,
                                  std::shared_ptr<MotTweenType> curve, bool updatePosition, bool updateRotation,
                                  bool ignoreTimescale) {
  const Weak<GameObject> target(&targetTransform.Owner());
  const Weak<GameObject> from(&origin.Owner());
  const Weak<GameObject> to(&destination.Owner());
  curve = OrLinear(std::move(curve));
  auto step = [=](float currentTime) {
    GameObject* t = Alive(target);
    GameObject* a = Alive(from);
    GameObject* b = Alive(to);
    // Both ends are looked up and read anew in each step, so the path follows them if they move,
    // and losing either one ends the motion as losing the target does.
    if (!t || !a || !b) return false;
    platform::Transform& tt = t->GetTransform();
    const platform::Transform& at = a->GetTransform();
    const platform::Transform& bt = b->GetTransform();
    if (updatePosition) {
      tt.SetPosition(MotTween::Tween(currentTime, 0.0f, duration, at.Position(), bt.Position(), curve));
    }
    if (updateRotation) {
      tt.SetRotation(MotTween::Tween(currentTime, 0.0f, duration, at.Rotation(), bt.Rotation(), curve));
    }
    return true;
  };
  auto finish = [=] {
    GameObject* t = Alive(target);
    GameObject* b = Alive(to);
    // The origin no longer matters at this point, so the target still arrives if the origin
    // disappeared after the last step.
    if (!t || !b) return;
    if (updatePosition) t->GetTransform().SetPosition(b->GetTransform().Position());
    if (updateRotation) t->GetTransform().SetLocalEulerAngles(b->GetTransform().LocalEulerAngles());
  };
  return RunMotion(duration, delayDuration, ignoreTimescale, nullptr, step, finish);
}

Task MotMovement::MoveRectTransformCo(platform::Transform& targetTransform, glm::vec3 origin, glm::vec3 destination,
                                      float duration, float delayDuration, std::shared_ptr<MotTweenType> curve,
                                      bool ignoreTimescale) {
  const Weak<GameObject> target(&targetTransform.Owner());
  curve = OrLinear(std::move(curve));
  auto step = [target, origin, destination, duration, curve](float currentTime) {
    GameObject* t = Alive(target);
    if (!t) return false;
    // Works like the first MoveTransformCo, but `origin` and `destination` are local positions, so
    // the motion goes along with the parent.
    t->GetTransform().SetLocalPosition(MotTween::Tween(currentTime, 0.0f, duration, origin, destination, curve));
    return true;
  };
  auto finish = [target, destination] {
    if (GameObject* t = Alive(target)) t->GetTransform().SetLocalPosition(destination);
  };
  return RunMotion(duration, delayDuration, ignoreTimescale, nullptr, step, finish);
}

Task MotMovement::RotateTransformAroundCo(platform::Transform& targetTransform, const platform::Transform& center,
                                          const platform::Transform& destination, float angle, float duration,
                                          float delayDuration, std::shared_ptr<MotTweenType> curve,
                                          bool ignoreTimescale) {
  // Where the turn starts, taken when it begins (after the delay).
  struct Start {
    glm::vec3 offset{0.0f};  // target position relative to the centre
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
  };
  // The closures capture by copy and are copied again into RunMotion's std::function parameters.
  // Sharing one Start through a pointer lets `place` see what `begin` wrote; a Start captured by
  // value would leave it with the defaults.
  auto start = std::make_shared<Start>();
  const Weak<GameObject> target(&targetTransform.Owner());
  const Weak<GameObject> pivot(&center.Owner());
  const Weak<GameObject> towards(&destination.Owner());
  curve = OrLinear(std::move(curve));

  auto begin = [=] {
    GameObject* t = Alive(target);
    GameObject* c = Alive(pivot);
    GameObject* d = Alive(towards);
    if (!t || !c || !d) return false;
    const glm::vec3 centre = c->GetTransform().Position();
    start->offset = t->GetTransform().Position() - centre;
    start->rotation = t->GetTransform().Rotation();
    // The cross product gives an axis at right angles to both directions, so a positive angle
    // turns the target towards the destination. With an offset of (1, 0, 0) and the destination at
    // (0, 1, 0) from the centre, the axis is (0, 0, 1), and 90 degrees leads to (0, 1, 0).
    const glm::vec3 normal = glm::cross(start->offset, d->GetTransform().Position() - centre);
    const float length = glm::length(normal);
    // When the two directions lie on one line, or either has no length, the cross product is
    // practically zero and cannot be normalised; the centre's own up direction serves as the axis
    // instead.
    start->axis = length > 1e-6f ? normal / length : c->GetTransform().Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    return true;
  };
  // Places the target `degrees` into the turn about the centre's current position.
  auto place = [=](float degrees) {
    GameObject* t = Alive(target);
    GameObject* c = Alive(pivot);
    if (!t || !c) return false;
    // The turn is measured from the recorded start and not from the previous frame, so rounding
    // errors do not build up and frame length does not affect the path. glm::angleAxis takes
    // radians, hence the conversion.
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), start->axis);
    t->GetTransform().SetPosition(c->GetTransform().Position() + turn * start->offset);
    // The orientation gets the same turn as the offset, so the target keeps the same side towards
    // the centre throughout.
    t->GetTransform().SetRotation(turn * start->rotation);
    return true;
  };
  auto step = [=](float currentTime) {
    // The curve shapes the angle and not the position, which keeps the target at its starting
    // distance from the centre. The destination only helped to choose the axis: the turn ends
    // after `angle` degrees, even if that is short of the destination or past it.
    return place(MotTween::Tween(currentTime, 0.0f, duration, 0.0f, angle, curve));
  };
  // The result of `place` can be dropped, as no further step follows; if the target or centre is
  // gone, nothing is moved.
  auto finish = [=] { place(angle); };
  return RunMotion(duration, delayDuration, ignoreTimescale, begin, step, finish);
}

platform::TaskId MotMovement::MoveTransform(platform::Component& runner, platform::Transform& targetTransform,
                                            glm::vec3 origin, glm::vec3 destination, float duration,
                                            float delayDuration, std::shared_ptr<MotTweenType> curve,
                                            bool ignoreTimescale) {
  // The closures are complete before StartTask receives the task, so the Transform arguments need
  // to be valid only for the duration of this call.
  return runner.StartTask(MoveTransformCo(targetTransform, origin, destination, duration, delayDuration,
                                          std::move(curve), ignoreTimescale));
}

platform::TaskId MotMovement::MoveTransform(platform::Component& runner, platform::Transform& targetTransform,
                                            const platform::Transform& origin, const platform::Transform& destination,
                                            float duration, float delayDuration, std::shared_ptr<MotTweenType> curve,
                                            bool updatePosition, bool updateRotation, bool ignoreTimescale) {
  return runner.StartTask(MoveTransformCo(targetTransform, origin, destination, duration, delayDuration,
                                          std::move(curve), updatePosition, updateRotation, ignoreTimescale));
}

platform::TaskId MotMovement::MoveRectTransform(platform::Component& runner, platform::Transform& targetTransform,
                                                glm::vec3 origin, glm::vec3 destination, float duration,
                                                float delayDuration, std::shared_ptr<MotTweenType> curve,
                                                bool ignoreTimescale) {
  return runner.StartTask(MoveRectTransformCo(targetTransform, origin, destination, duration, delayDuration,
                                              std::move(curve), ignoreTimescale));
}

platform::TaskId MotMovement::RotateTransformAround(platform::Component& runner, platform::Transform& targetTransform,
                                                    const platform::Transform& center,
                                                    const platform::Transform& destination, float angle,
                                                    float duration, float delayDuration,
                                                    std::shared_ptr<MotTweenType> curve, bool ignoreTimescale) {
  // The starting offset and axis are not taken here but in `begin`, so anything that moves during
  // the delay is still taken into account.
  return runner.StartTask(RotateTransformAroundCo(targetTransform, center, destination, angle, duration,
                                                  delayDuration, std::move(curve), ignoreTimescale));
}

}  // namespace kestrova
