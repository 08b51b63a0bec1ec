/*
 * Works out where interface elements lie, which of them are shown and in what order they draw.
 * Layout is not cached: each question about a rectangle climbs the parents again through Place, so
 * changes to anchors or transforms show at once. CanvasGroup settings are likewise combined up the
 * ancestors on demand, and Button and Slider consult them before reacting to a pointer. Slider
 * changes made through its methods pass through Set, which stores the value, moves the pictures
 * and only then notifies. CollectUiGraphics flattens the scene into one list, last drawn on top.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine.h"
#include "platform/fields.h"

namespace kestrova::platform {

KESTROVA_COMPONENT_FIELDS(Canvas)
KESTROVA_COMPONENT_FIELDS(RectTransform)
KESTROVA_COMPONENT_FIELDS(CanvasGroup)
KESTROVA_COMPONENT_FIELDS(Image)
KESTROVA_COMPONENT_FIELDS(Text)
KESTROVA_COMPONENT_FIELDS(RawImage)
KESTROVA_COMPONENT_FIELDS(Button)
KESTROVA_COMPONENT_FIELDS(Slider)

namespace {

template <class T>
void ForEachEnabled(const GameObject& object, const std::function<void(T&)>& f) {
  for (const auto& c : object.Components()) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsEnabled() && !t->IsDestroying()) f(*t);
  }
}

// The top canvas above (or on) an object: the screen its elements lay out in.
Canvas* RootCanvasOf(const GameObject& object) {
  Canvas* found = nullptr;
  for (const GameObject* o = &object; o; o = o->Parent()) {
    // There is no early exit: a canvas found further up replaces the one below it, so the topmost
    // wins, whereas CanvasOf stops at the nearest.
    if (Canvas* c = o->GetComponent<Canvas>()) found = c;
  }
  return found;
}

}  // namespace

// ---- Canvas ----------------------------------------------------------------

bool Canvas::IsRootCanvas() const {
  for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
    if (o->GetComponent<Canvas>()) return false;
  }
  return true;
}

bool Canvas::IsShown() const {
  if (!IsActiveAndEnabled()) return false;
  for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      // One disabled canvas anywhere above is enough to hide this one, even when a nearer canvas
      // is enabled.
      if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && !canvas->IsDestroying() && !canvas->IsEnabled()) {
        return false;
      }
    }
  }
  return true;
}

// ---- RectTransform -----------------------------------------------------------

void RectTransform::SetOffsetMin(glm::vec2 v) {
  // The change must be taken before either field is written, since OffsetMin reads both. With
  // pivot 0.5, size 100 and position 0, moving the low offset from -50 to -30 gives size 80 and
  // position 10, so the high offset stays at 50.
  const glm::vec2 change = v - OffsetMin();
  sizeDelta -= change;
  anchoredPosition += change * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
  const glm::vec2 change = v - OffsetMax();
  sizeDelta += change;
  // The pivot moves by its own share of the growth, which cancels out in OffsetMin and leaves the
  // low corner still.
  anchoredPosition += change * pivot;
}

RectTransform* RectTransform::ParentRectTransform() const {
  for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
    if (RectTransform* r = o->GetComponent<RectTransform>()) return r;
  }
  return nullptr;
}

// Recursive: the parent's Placement is found first and this one is built inside it. `rect` stays
// unscaled while scales gather in `scale` and `offset`, so a child's anchors measure the parent's
// unscaled size.
RectTransform::Placement RectTransform::Place() const {
  const GameObject& self = GetGameObject();
  // Ends the climb. The anchors, size, position and scale set on a root canvas's own object have
  // no effect here.
  if (const Canvas* canvas = self.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
    return Placement{canvas->ScreenRect(), glm::vec2(1.0f), glm::vec2(0.0f)};
  }
  Placement parent;
  if (const RectTransform* p = ParentRectTransform()) {
    parent = p->Place();
  } else if (const Canvas* canvas = RootCanvasOf(self)) {
    parent.rect = canvas->ScreenRect();
  } else {
    parent.rect = UiRect{0.0f, 0.0f, kLogicalScreenWidth, kLogicalScreenHeight};
  }

  const glm::vec2 parentMin = parent.rect.Min();
  const glm::vec2 parentSize = parent.rect.Size();
  const glm::vec2 anchorLow = parentMin + anchorMin * parentSize;
  const glm::vec2 anchorHigh = parentMin + anchorMax * parentSize;
  // In a parent from 0 to 480 with anchors 0 and 1, pivot 0.5 and sizeDelta -40, the size is 440,
  // the reference point 240 and the low edge 20, a margin of 20 on both sides.
  const glm::vec2 size = (anchorHigh - anchorLow) + sizeDelta;
  const glm::vec2 reference = anchorLow + (anchorHigh - anchorLow) * pivot;
  const glm::vec3& local = GetTransform().LocalPosition();
  const glm::vec2 pivotPoint = reference + anchoredPosition + glm::vec2(local.x, local.y);
  const glm::vec2 min = pivotPoint - size * pivot;

  // Own scale about the pivot, then the parent's mapping to the screen.
  const glm::vec3& s3 = GetTransform().LocalScale();
  const glm::vec2 s(s3.x, s3.y);
  Placement out;
  out.rect = UiRect{min.x, min.y, size.x, size.y};
  out.scale = parent.scale * s;
  // Scaling by s about the pivot sends p to s * p + pivot * (1 - s), and the parent's mapping is
  // applied to that. With the pivot at 100, s = 2 and an unscaled parent, the offset is -100:
  // point 100 stays put and 150 goes to 200.
  out.offset = parent.offset + parent.scale * (pivotPoint * (glm::vec2(1.0f) - s));
  return out;
}

glm::vec2 RectTransform::Size() const { return Place().rect.Size(); }

UiRect RectTransform::ScreenRect() const {
  const Placement p = Place();
  const glm::vec2 a = p.offset + p.scale * p.rect.Min();
  const glm::vec2 b = p.offset + p.scale * p.rect.Max();
  // A negative scale swaps the corners. Sorting them keeps width and height from going negative,
  // which Contains relies on.
  const glm::vec2 low = glm::min(a, b);
  const glm::vec2 high = glm::max(a, b);
  return UiRect{low.x, low.y, high.x - low.x, high.y - low.y};
}

// ---- Button ------------------------------------------------------------------

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(GetGameObject());
}

void Button::OnPointerDown(const PointerEvent&) {
  if (IsInteractable()) onPressed.Invoke();
}

void Button::OnPointerUp(const PointerEvent&) {
  // Interactability is tested at each event, so a button turned off during a press fires neither
  // onReleased nor onClick.
  if (IsInteractable()) onReleased.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) onClick.Invoke();
}

// ---- Texture2D ---------------------------------------------------------------

Texture2D::Texture2D(int width, int height)
    : _width(std::max(0, width)),
      _height(std::max(0, height)),
      _pixels(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4, 0) {}

std::uint8_t* Texture2D::PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return nullptr;
  // Four bytes per pixel, row after row: in a picture 10 wide, (3, 2) starts at byte (2 * 10 + 3)
  // * 4 = 92. The casts widen before multiplying, so a large picture does not overflow int.
  return _pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
}

const std::uint8_t* Texture2D::PixelAt(int x, int y) const {
  // Dropping const is harmless here because the other overload only computes an address.
  return const_cast<Texture2D*>(this)->PixelAt(x, y);
}

void Texture2D::Fill(std::uint32_t rgba) {
  // The top byte is red and the lowest is alpha, whatever the machine's byte order: 0xFF0000FF is
  // opaque red. _version is left alone, so a fill still needs Apply().
  const std::uint8_t c[4] = {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                             static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
  for (std::size_t i = 0; i < _pixels.size(); i += 4) std::copy(c, c + 4, _pixels.begin() + static_cast<std::ptrdiff_t>(i));
}

// ---- Slider ------------------------------------------------------------------

float Slider::Constrain(float v) const {
  // The limits may be given in reverse, but std::clamp requires low <= high.
  const float low = std::min(minValue, maxValue);
  const float high = std::max(minValue, maxValue);
  v = std::clamp(v, low, high);
  return wholeNumbers ? std::nearbyint(v) : v;  // the default rounding: halves to even
}

bool Slider::Set(float v, bool notify) {
  // NaN would pass through the clamp, and since it compares unequal to everything it would count
  // as a change on each call.
  if (std::isnan(v)) return false;
  const float next = Constrain(v);
  // Compares with the constrained value, not the stored one. If _value is 8 and maxValue drops to
  // 5, Value() is already 5, so setting 5 notifies nobody.
  const bool changed = next != Value();
  _value = next;
  // Runs even when the value is unchanged, because the limits may have moved its fraction, and
  // before the signal, so listeners find the pictures up to date.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(next);
  return changed;
}

void Slider::UpdateVisuals() {
  const float fraction = NormalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    // Only the horizontal anchors are driven; the vertical ones keep what the layout gave them.
    fill->SetAnchors({0.0f, fill->anchorMin.y}, {fraction, fill->anchorMax.y});
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->SetAnchors({fraction, handle->anchorMin.y}, {fraction, handle->anchorMax.y});
  }
}

void Slider::SetValue(float v) { Set(v, true); }

void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
  const float range = maxValue - minValue;
  if (range == 0.0f || std::isnan(range)) return 0.0f;
  // Reversed limits work too: from 10 down to 0, a value of 10 gives 0 / -10, the left end.
  return std::clamp((Value() - minValue) / range, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
  if (std::isnan(fraction)) return;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  SetValue(minValue + (maxValue - minValue) * fraction);
}

bool Slider::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(GetGameObject());
}

void Slider::OnPointerDown(const PointerEvent& event) {
  if (!IsInteractable()) return;
  const RectTransform* rect = GetComponent<RectTransform>();
  if (!rect) return;
  const UiRect r = rect->ScreenRect();
  if (r.width <= 0.0f) return;
  // With the left edge at 100 and a width of 200, a press at 150 gives 0.25. Points beyond either
  // edge are clamped by SetNormalizedValue, so a drag past the end holds the limit.
  SetNormalizedValue((event.position.x - r.x) / r.width);
}

// ---- shared rules ------------------------------------------------------------

float GroupAlpha(const GameObject& object) {
  float alpha = 1.0f;
  for (const GameObject* o = &object; o; o = o->Parent()) {
    // Opacities multiply: a group at 0.5 inside another at 0.5 shows its content at 0.25.
    ForEachEnabled<CanvasGroup>(*o, [&](CanvasGroup& g) { alpha *= g.alpha; });
  }
  return alpha;
}

bool GroupsAllowInteraction(const GameObject& object) {
  bool allowed = true;
  // The walk stops at the first refusal, so an inner group cannot turn back on what an outer one
  // turns off.
  for (const GameObject* o = &object; o && allowed; o = o->Parent()) {
    ForEachEnabled<CanvasGroup>(*o, [&](CanvasGroup& g) { allowed = allowed && g.interactable; });
  }
  return allowed;
}

bool GroupsBlockRaycasts(const GameObject& object) {
  bool blocks = true;
  for (const GameObject* o = &object; o && blocks; o = o->Parent()) {
    ForEachEnabled<CanvasGroup>(*o, [&](CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
  }
  return blocks;
}

Canvas* CanvasOf(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->Parent()) {
    if (Canvas* c = o->GetComponent<Canvas>()) return c;
  }
  return nullptr;
}

// Each graphic class declares its own raycastTarget, so a new one has to be added here and in
// CollectUiGraphics, or it is neither hit nor drawn.
bool IsRaycastTarget(const Component& graphic) {
  if (const auto* image = dynamic_cast<const Image*>(&graphic)) return image->raycastTarget;
  if (const auto* text = dynamic_cast<const Text*>(&graphic)) return text->raycastTarget;
  if (const auto* raw = dynamic_cast<const RawImage*>(&graphic)) return raw->raycastTarget;
  return false;
}

std::vector<UiGraphic> CollectUiGraphics(const Engine& engine) {
  struct Layer {
    Canvas* canvas;
    std::vector<Component*> graphics;
  };
  std::vector<Layer> layers;  // in scene order until sorted
  // `layer` is the index of the layer being filled, -1 outside any canvas.
  std::function<void(const GameObject&, int)> walk = [&](const GameObject& o, int layer) {
    if (!o.ActiveSelf() || o.IsDestroying()) return;
    if (Canvas* canvas = o.GetComponent<Canvas>()) {
      if (!canvas->IsEnabled()) return;  // hides everything under it, nested canvases too
      if (layer < 0 || canvas->overrideSorting) {
        layers.push_back(Layer{canvas, {}});
        // An index, not a pointer, because a later push_back may move the layers. `layer` is this
        // call's own copy, so the siblings of a nested canvas still go to the outer layer.
        layer = static_cast<int>(layers.size()) - 1;
      }
    }
    if (layer >= 0) {
      for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (dynamic_cast<const Image*>(c.get()) || dynamic_cast<const Text*>(c.get()) ||
            dynamic_cast<const RawImage*>(c.get())) {
          layers[static_cast<std::size_t>(layer)].graphics.push_back(c.get());
        }
      }
    }
    for (const auto& child : o.Children()) walk(*child, layer);
  };
  for (const auto& root : engine.Roots()) walk(*root, -1);

  // The sort must be stable: a plain one could reorder layers of equal sortingOrder.
  std::stable_sort(layers.begin(), layers.end(),
                   [](const Layer& a, const Layer& b) { return a.canvas->sortingOrder < b.canvas->sortingOrder; });
  std::vector<UiGraphic> out;
  for (const auto& layer : layers) {
    for (Component* g : layer.graphics) out.push_back(UiGraphic{g, layer.canvas});
  }
  return out;
}

}  // namespace kestrova::platform
