/*
 * Queues pointer events and, in ProcessEvents, turns them into calls on handler components. A
 * press is hit-tested, interface first and scene second, and kept per pointer id in _pressed until
 * its release. Moving far enough hands the press to a scrolling container, which ends it for the
 * pressed object without a click. Handlers may destroy objects or change the presses, so weak
 * references are held across the calls and resolved again before use.
 */
#include "platform/ui_input.h"

#include <utility>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene3d.h"
#include "platform/ui.h"

namespace kestrova::platform {

namespace {

bool IsLiveHandler(const Component& c) {
  return c.IsActiveAndEnabled() && dynamic_cast<const PointerHandler*>(&c) != nullptr;
}

// Null both when the component is not a ScrollHandler and when it is one but inactive or disabled.
ScrollHandler* LiveScrollHandler(Component& c) {
  return c.IsActiveAndEnabled() ? dynamic_cast<ScrollHandler*>(&c) : nullptr;
}

bool HasScrollHandlerAbove(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (LiveScrollHandler(*c)) return true;
    }
  }
  return false;
}

// The nearest scrolling container from `hit` upwards that takes a drag of
// `totalDelta`; when none does, the nearest one (a drag inside a container
// is never a tap).
Component* FindDragTaker(GameObject* hit, glm::vec2 totalDelta) {
  Component* nearest = nullptr;
  for (GameObject* o = hit; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      ScrollHandler* s = LiveScrollHandler(*c);
      if (!s) continue;
      // The first container to accept wins, even past a nearer one that refused: a sideways drag
      // turned down by an inner list can go to a pager around it.
      if (s->AcceptsDrag(totalDelta)) return c.get();
      if (!nearest) nearest = c.get();
    }
  }
  return nearest;
}

bool KeepsDrag(GameObject& target) {
  for (const auto& c : target.Components()) {
    const auto* h = dynamic_cast<const PointerHandler*>(c.get());
    if (h && c->IsActiveAndEnabled() && h->KeepsDrag()) return true;
  }
  return false;
}

// Calls `deliver` on each active, enabled handler of `target`, in component
// order. Handlers may change the scene while this runs: each one is checked
// again just before its call.
template <class F>
void Deliver(GameObject& target, F deliver) {
  // The handlers are gathered before the first call, because a handler may add or remove
  // components on `target`. One added meanwhile does not get this event.
  std::vector<Weak<Component>> handlers;
  for (const auto& c : target.Components()) {
    if (IsLiveHandler(*c)) handlers.emplace_back(c.get());
  }
  for (const auto& weak : handlers) {
    Component* c = weak.Get();
    if (!c || !IsLiveHandler(*c)) continue;
    deliver(*dynamic_cast<PointerHandler*>(c));
  }
}

const char* NameOf(const GameObject* o) { return o ? o->Name().c_str() : "nothing"; }

}  // namespace

// Climbs from what was hit, so a press on a label inside a button reaches the button. A null `hit`
// gives null.
GameObject* FindPointerHandlerObject(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (IsLiveHandler(*c)) return o;
    }
  }
  return nullptr;
}

void UiInput::Push(const PointerEvent& event) {
  PointerEvent queued = event;
  const auto last = _lastPosition.find(event.pointerId);
  // Fills in the delta only for a move that came without one and whose pointer has been seen
  // before: from (10, 10) to (13, 10) it becomes (3, 0).
  if (event.type == PointerEventType::Move && queued.delta == glm::vec2(0.0f) && last != _lastPosition.end()) {
    queued.delta = event.position - last->second;
  }
  // Must follow the delta above, which needs the previous position.
  _lastPosition[event.pointerId] = event.position;
  _queue.push_back(queued);
}

void UiInput::Tap(glm::vec2 point, int pointerId) {
  // Only queues the pair; nothing reaches a handler until ProcessEvents runs. With no move between
  // them, the tap cannot turn into a drag.
  Push(PointerEvent{PointerEventType::Down, point, pointerId});
  Push(PointerEvent{PointerEventType::Up, point, pointerId});
}

std::optional<glm::vec2> UiInput::TapPointFor(const GameObject& object) const {
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (!rect) return std::nullopt;
  return rect->ScreenCenter();
}

// Taps the centre of the object's screen rectangle, so whatever lies on top there receives it,
// which need not be `object`. True means the tap was queued, not that it was handled.
bool UiInput::TapObject(const GameObject& object, int pointerId) {
  const auto point = TapPointFor(object);
  if (!point) {
    KLOG_WARN("ui", "cannot tap \"{}\": it has no RectTransform", object.Path());
    return false;
  }
  Tap(*point, pointerId);
  return true;
}

PointerHit UiInput::Raycast(glm::vec2 point) const {
  // The interface wins over the scene however near the scene object is.
  if (GameObject* graphic = HitTestInterface(point)) return PointerHit{graphic};
  return HitTestScene(point);
}

PointerHit UiInput::HitTestScene(glm::vec2 point) const {
  // A screen camera's picture covers the whole logical screen.
  const glm::vec2 viewport = point / glm::vec2(kLogicalScreenWidth, kLogicalScreenHeight);
  if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f) return {};
  std::vector<PhysicsRaycaster*> raycasters;
  for (const auto& root : _engine.Roots()) root->GetComponentsInChildren(raycasters);
  PointerHit best;
  for (const PhysicsRaycaster* raycaster : raycasters) {
    if (!raycaster->IsActiveAndEnabled()) continue;
    const Camera* camera = raycaster->GetComponent<Camera>();
    // A camera with a target texture is passed over, since its picture is not what lies under the
    // pointer.
    if (!camera || !camera->IsActiveAndEnabled() || !camera->targetTexture.empty()) continue;
    RaycastHit hit;
    if (!Physics::Raycast(_engine, camera->ViewportPointToRay(viewport), camera->farClipPlane, hit)) continue;
    // Each distance is measured along its own camera's ray; on a tie the earlier raycaster keeps
    // the hit.
    if (!best.object || hit.distance < best.distance) best = PointerHit{hit.gameObject, camera, hit.distance};
  }
  return best;
}

GameObject* UiInput::HitTestInterface(glm::vec2 point) const {
  const std::vector<UiGraphic> graphics = CollectUiGraphics(_engine);
  // Backwards through the drawing order, so the topmost graphic is tried first.
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    const Component& graphic = *it->graphic;
    if (!IsRaycastTarget(graphic)) continue;
    GameObject& object = graphic.GetGameObject();
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (!rect || !rect->Contains(point)) continue;
    // A group that does not block lets the search go on to whatever lies beneath.
    if (!GroupsBlockRaycasts(object)) continue;
    return &object;
  }
  return nullptr;
}

// Null once a drag has taken over the press; from then on DraggingObject answers for the pointer.
GameObject* UiInput::PressedObject(int pointerId) const {
  const auto it = _pressed.find(pointerId);
  if (it == _pressed.end() || it->second.dragging) return nullptr;
  GameObject* o = it->second.handler.Get();
  return o && !o->IsDestroying() ? o : nullptr;
}

GameObject* UiInput::DraggingObject(int pointerId) const {
  const auto it = _pressed.find(pointerId);
  if (it == _pressed.end() || !it->second.dragging) return nullptr;
  Component* c = it->second.dragger.Get();
  return c && !c->IsDestroying() ? &c->GetGameObject() : nullptr;
}

void UiInput::ProcessEvents() {
  _frameEvents.clear();
  // Takes the whole queue at once, so events pushed by handlers wait for the next call and cannot
  // disturb this loop.
  std::vector<PointerEvent> events = std::exchange(_queue, {});
  for (const auto& event : events) {
    _frameEvents.push_back(event);
    switch (event.type) {
      case PointerEventType::Down:
        HandleDown(event);
        break;
      case PointerEventType::Up:
        HandleUp(event);
        break;
      case PointerEventType::Move:
        HandleMove(event);
        break;
    }
  }
}

void UiInput::HandleDown(const PointerEvent& event) {
  // A second press of a pointer still down (its release was lost) first
  // releases the old one, so press and release stay paired.
  if (_pressed.count(event.pointerId)) HandleUp(PointerEvent{PointerEventType::Up, {-1e9f, -1e9f}, event.pointerId});

  GameObject* hit = HitTest(event.position);
  GameObject* target = FindPointerHandlerObject(hit);
  KLOG_DEBUG("ui", "pointer {} down at ({}, {}): hit {}, handled by {}", event.pointerId, event.position.x,
             event.position.y, NameOf(hit), NameOf(target));
  // A press with no handler is still kept inside a scrolling container, so that a list can be
  // dragged by its empty parts.
  if (!target && !HasScrollHandlerAbove(hit)) return;
  // Recorded before the handlers run, so PressedObject already answers during OnPointerDown.
  _pressed[event.pointerId] = Press{target, hit, event.position};
  if (target) Deliver(*target, [&](PointerHandler& h) { h.OnPointerDown(event); });
}

void UiInput::BeginDragIfMoved(Press& press, const PointerEvent& event) {
  // Measured from where the press began, not from the last move, so slow small steps add up to a
  // drag.
  const glm::vec2 moved = event.position - press.start;
  if (moved.x * moved.x + moved.y * moved.y <= kDragThreshold * kDragThreshold) return;
  GameObject* handler = press.handler.Get();
  if (handler && KeepsDrag(*handler)) return;
  GameObject* hit = press.hit.Get();
  // Starts from the graphic that was hit, because a container may lie between it and the handler;
  // the handler stands in when that graphic is gone.
  Component* taker = FindDragTaker(hit ? hit : handler, moved);
  if (!taker) return;
  press.dragger = Weak<Component>(taker);
  press.dragging = true;
  // A copy of its own, since the handlers called next may remove this press from the map and leave
  // `press` dangling. `press` must not be used after that call.
  const Weak<Component> dragger = press.dragger;
  KLOG_DEBUG("ui", "pointer {} drag taken by {}", event.pointerId, NameOf(&taker->GetGameObject()));
  // The press is cancelled for what held it: released, never clicked.
  if (handler && !handler->IsDestroying()) Deliver(*handler, [&](PointerHandler& h) { h.OnPointerUp(event); });
  if (Component* c = dragger.Get(); c && LiveScrollHandler(*c)) {
    PointerEvent begin = event;
    // The first delta is the whole way since the press, so the container can catch up with the
    // distance covered below the threshold.
    begin.delta = moved;
    dynamic_cast<ScrollHandler*>(c)->OnBeginDrag(begin);
  }
}

void UiInput::HandleMove(const PointerEvent& event) {
  // Moves matter only to what holds a press: a hovering pointer drags nothing.
  const auto it = _pressed.find(event.pointerId);
  if (it == _pressed.end()) return;
  if (it->second.dragging) {
    Component* c = it->second.dragger.Get();
    if (c && LiveScrollHandler(*c)) dynamic_cast<ScrollHandler*>(c)->OnDrag(event);
    return;
  }
  const Weak<GameObject> handler = it->second.handler;
  if (GameObject* target = handler.Get(); target && !target->IsDestroying()) {
    // The pressed object gets this move even if the same move then starts a container's drag.
    Deliver(*target, [&](PointerHandler& h) { h.OnPointerDrag(event); });
  }
  // The handlers may have changed the scene, or released this pointer.
  const auto again = _pressed.find(event.pointerId);
  if (again != _pressed.end() && !again->second.dragging) BeginDragIfMoved(again->second, event);
}

void UiInput::HandleUp(const PointerEvent& event) {
  const auto it = _pressed.find(event.pointerId);
  if (it == _pressed.end()) return;
  // Copied and erased before any handler runs, so they find the pointer already up and no iterator
  // is held across their calls.
  const Press press = it->second;
  _pressed.erase(it);
  if (press.dragging) {
    Component* c = press.dragger.Get();
    if (c && LiveScrollHandler(*c)) dynamic_cast<ScrollHandler*>(c)->OnEndDrag(event);
    // The pressed object had its OnPointerUp when the drag began, so only the container is told
    // here.
    return;
  }
  const Weak<GameObject> pressed = press.handler;
  GameObject* target = pressed.Get();
  if (!target || target->IsDestroying()) return;

  // What is under the release decides the click, as the scene was before
  // the release's own reactions.
  GameObject* releasedOn = FindPointerHandlerObject(HitTest(event.position));
  KLOG_DEBUG("ui", "pointer {} up at ({}, {}) over {}", event.pointerId, event.position.x, event.position.y,
             NameOf(releasedOn));
  Deliver(*target, [&](PointerHandler& h) { h.OnPointerUp(event); });
  target = pressed.Get();
  // OnPointerUp may have destroyed the target, hence the second Get(). `releasedOn` is only
  // compared, never followed, and being non-null it cannot match a target that is gone.
  if (releasedOn != nullptr && releasedOn == target && !target->IsDestroying()) {
    Deliver(*target, [&](PointerHandler& h) { h.OnPointerClick(event); });
  }
}

}  // namespace kestrova::platform
