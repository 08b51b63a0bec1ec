// Pointer input: drivers (the window, a walkthrough script, a test) queue
// presses, moves and releases in screen coordinates; at the start of each
// frame the engine hands them to the components under the pointer. What a
// press hits is found as on a phone: the interface's graphics first, then a
// ray cast into the scene through each screen camera that carries a
// PhysicsRaycaster, the nearest box winning.
//
// Screen coordinates are the game's logical pixels (portrait 480 x 800),
// origin at the bottom-left.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/weak.h"

namespace kestrova::platform {

class Camera;
class Component;
class Engine;
class GameObject;

enum class PointerEventType { Down, Up, Move };

struct PointerEvent {
  PointerEventType type = PointerEventType::Down;
  glm::vec2 position{0.0f};
  int pointerId = 0;
  // For a move: how far the pointer went since its last event. The queue
  // fills it in when a driver leaves it zero.
  glm::vec2 delta{0.0f};
};

// What lies under a screen point.
struct PointerHit {
  GameObject* object = nullptr;  // the graphic or box hit; null for nothing
  const Camera* camera = nullptr;  // for a box: the camera whose ray hit it
  float distance = 0.0f;           // for a box: along that ray, in world units
};

// Implemented by components that react to the pointer, next to Component:
//
//   class Knob : public Component, public PointerHandler { ... };
//
// A press goes to the handlers of the nearest object, from the one hit
// upwards through its parents, that has an active and enabled handler.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  // The release of a press this handler received, wherever the pointer is.
  virtual void OnPointerUp(const PointerEvent&) {}
  // After OnPointerUp, when the release is over the object pressed.
  virtual void OnPointerClick(const PointerEvent&) {}
  // The pointer moved while this handler holds its press (a drag).
  virtual void OnPointerDrag(const PointerEvent&) {}
  // True for controls that follow a drag themselves (a slider): a scrolling
  // container around them then leaves their press alone.
  virtual bool KeepsDrag() const { return false; }
};

// How far (logical pixels) a press must move before a scrolling container
// takes it over.
inline constexpr float kDragThreshold = 10.0f;

// Implemented by scrolling containers (lists, paged views). A press on
// anything inside one, or on the container itself, still goes to the
// pressed object's handlers; once the pointer has moved more than
// kDragThreshold from where it went down, the nearest container around the
// pressed point that accepts the movement (else simply the nearest) takes
// the press over: the pressed
// handlers get OnPointerUp (no click follows), and the container gets
// OnBeginDrag (delta = the whole movement so far), OnDrag for every later
// move and OnEndDrag at the release.
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  // Whether a drag that has moved `totalDelta` so far is this container's
  // (a vertical list takes mostly vertical movements).
  virtual bool AcceptsDrag(glm::vec2 totalDelta) const = 0;
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
};

// The engine's pointer service (Engine::Input()).
class UiInput {
 public:
  explicit UiInput(Engine& engine) : _engine(engine) {}
  UiInput(const UiInput&) = delete;
  UiInput& operator=(const UiInput&) = delete;

  // Queues an event for the start of the next frame.
  void Push(const PointerEvent& event);
  // Queues a press and its release at `point`: a click when they hit the
  // same object.
  void Tap(glm::vec2 point, int pointerId = 0);
  // The centre of the object's screen rectangle; nothing when the object has
  // no RectTransform.
  std::optional<glm::vec2> TapPointFor(const GameObject& object) const;
  // Taps the centre of the object; false (nothing queued) when it has no
  // screen rectangle.
  bool TapObject(const GameObject& object, int pointerId = 0);

  // What a press at `point` hits: the interface graphic drawn on top among
  // those that catch the pointer, else the nearest box that a screen
  // camera's PhysicsRaycaster casts to (HitTestScene).
  PointerHit Raycast(glm::vec2 point) const;
  GameObject* HitTest(glm::vec2 point) const { return Raycast(point).object; }
  // The interface alone: the graphic on top at `point`; null when none.
  GameObject* HitTestInterface(glm::vec2 point) const;
  // The scene alone: the nearest box under `point` among the rays of the
  // enabled cameras that draw to the screen and carry an enabled
  // PhysicsRaycaster; an empty hit when there is none.
  PointerHit HitTestScene(glm::vec2 point) const;

  // Delivers the queued events, oldest first. The engine calls this at the
  // start of each frame; events queued meanwhile wait for the next call.
  void ProcessEvents();

  std::size_t PendingCount() const { return _queue.size(); }
  // The events the last ProcessEvents delivered: what went down or up in
  // this frame, for code that polls the pointer.
  const std::vector<PointerEvent>& FrameEvents() const { return _frameEvents; }
  // The object that took the press of this pointer and waits for its
  // release; null when the pointer is up or the object is gone.
  GameObject* PressedObject(int pointerId = 0) const;
  // The scrolling container that took over this pointer's press; null when
  // none did (or it is gone).
  GameObject* DraggingObject(int pointerId = 0) const;

 private:
  void HandleDown(const PointerEvent& event);
  void HandleUp(const PointerEvent& event);
  void HandleMove(const PointerEvent& event);

  Engine& _engine;
  std::vector<PointerEvent> _queue;
  std::vector<PointerEvent> _frameEvents;
  // A pointer that is down: what took its press, and whether a scrolling
  // container has taken it over.
  struct Press {
    Weak<GameObject> handler;  // null when only containers lie under it
    Weak<GameObject> hit;      // what the press hit, where containers are looked for
    glm::vec2 start{0.0f};
    Weak<Component> dragger;   // the ScrollHandler that took the press over
    bool dragging = false;
  };
  void BeginDragIfMoved(Press& press, const PointerEvent& event);

  std::map<int, Press> _pressed;             // by pointer id
  std::map<int, glm::vec2> _lastPosition;    // by pointer id, for move deltas
};

// The nearest object, from `hit` up through its parents, with an active and
// enabled PointerHandler component; null when there is none.
GameObject* FindPointerHandlerObject(GameObject* hit);

}  // namespace kestrova::platform
