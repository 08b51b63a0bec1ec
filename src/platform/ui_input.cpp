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

// Calls `deliver` on each active, enabled handler of `target`, in component
// order. Handlers may change the scene while this runs: each one is checked
// again just before its call.
template <class F>
void Deliver(GameObject& target, F deliver) {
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
  if (event.type == PointerEventType::Move && queued.delta == glm::vec2(0.0f) && last != _lastPosition.end()) {
    queued.delta = event.position - last->second;
  }
  _lastPosition[event.pointerId] = event.position;
  _queue.push_back(queued);
}

void UiInput::Tap(glm::vec2 point, int pointerId) {
  Push(PointerEvent{PointerEventType::Down, point, pointerId});
  Push(PointerEvent{PointerEventType::Up, point, pointerId});
}

std::optional<glm::vec2> UiInput::TapPointFor(const GameObject& object) const {
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (!rect) return std::nullopt;
  return rect->ScreenCenter();
}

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
    if (!camera || !camera->IsActiveAndEnabled() || !camera->targetTexture.empty()) continue;
    RaycastHit hit;
    if (!Physics::Raycast(_engine, camera->ViewportPointToRay(viewport), camera->farClipPlane, hit)) continue;
    if (!best.object || hit.distance < best.distance) best = PointerHit{hit.gameObject, camera, hit.distance};
  }
  return best;
}

GameObject* UiInput::HitTestInterface(glm::vec2 point) const {
  const std::vector<UiGraphic> graphics = CollectUiGraphics(_engine);
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    const Component& graphic = *it->graphic;
    if (!IsRaycastTarget(graphic)) continue;
    GameObject& object = graphic.GetGameObject();
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (!rect || !rect->Contains(point)) continue;
    if (!GroupsBlockRaycasts(object)) continue;
    return &object;
  }
  return nullptr;
}

GameObject* UiInput::PressedObject(int pointerId) const {
  const auto it = _pressed.find(pointerId);
  if (it == _pressed.end()) return nullptr;
  GameObject* o = it->second.Get();
  return o && !o->IsDestroying() ? o : nullptr;
}

void UiInput::ProcessEvents() {
  _frameEvents.clear();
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
  if (!target) return;
  _pressed[event.pointerId] = Weak<GameObject>(target);
  Deliver(*target, [&](PointerHandler& h) { h.OnPointerDown(event); });
}

void UiInput::HandleMove(const PointerEvent& event) {
  // Moves matter only to what holds a press: a hovering pointer drags nothing.
  GameObject* target = PressedObject(event.pointerId);
  if (!target) return;
  Deliver(*target, [&](PointerHandler& h) { h.OnPointerDrag(event); });
}

void UiInput::HandleUp(const PointerEvent& event) {
  const auto it = _pressed.find(event.pointerId);
  if (it == _pressed.end()) return;
  const Weak<GameObject> pressed = it->second;
  _pressed.erase(it);
  GameObject* target = pressed.Get();
  if (!target || target->IsDestroying()) return;

  // What is under the release decides the click, as the scene was before
  // the release's own reactions.
  GameObject* releasedOn = FindPointerHandlerObject(HitTest(event.position));
  KLOG_DEBUG("ui", "pointer {} up at ({}, {}) over {}", event.pointerId, event.position.x, event.position.y,
             NameOf(releasedOn));
  Deliver(*target, [&](PointerHandler& h) { h.OnPointerUp(event); });
  target = pressed.Get();
  if (releasedOn != nullptr && releasedOn == target && !target->IsDestroying()) {
    Deliver(*target, [&](PointerHandler& h) { h.OnPointerClick(event); });
  }
}

}  // namespace kestrova::platform
