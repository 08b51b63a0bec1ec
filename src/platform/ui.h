// User-interface components of the engine: canvases, rectangles laid out on
// the screen, groups with an opacity, images, texts, buttons and sliders.
// Drawing belongs to the back ends; these hold what is shown, where, and in
// which order (CollectUiGraphics).
//
// Screen coordinates are the game's logical pixels: a portrait screen of
// 480 x 800 with the origin at the bottom-left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/text_layout.h"
#include "platform/ui_input.h"

namespace kestrova::platform {

// The game's logical screen.
inline constexpr float kLogicalScreenWidth = 480.0f;
inline constexpr float kLogicalScreenHeight = 800.0f;

// An axis-aligned rectangle on the screen: lower-left corner and size.
struct UiRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  glm::vec2 Min() const { return {x, y}; }
  glm::vec2 Max() const { return {x + width, y + height}; }
  glm::vec2 Size() const { return {width, height}; }
  glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included.
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const UiRect&) const = default;
};

// A layer of interface drawn over the scene. Everything under a disabled
// canvas is hidden and catches no pointer. Canvases draw by sortingOrder
// (higher on top), equal orders in scene order. A canvas inside another
// draws as part of it, in hierarchy order, unless it has overrideSorting:
// then it is a layer of its own with its own sortingOrder.
class Canvas : public Component {
  KESTROVA_COMPONENT("Canvas")
 public:
  int sortingOrder = 0;
  bool overrideSorting = false;
  // The size of the screen the canvas covers, in logical pixels.
  glm::vec2 referenceResolution{kLogicalScreenWidth, kLogicalScreenHeight};

  // The whole screen the canvas covers.
  UiRect ScreenRect() const { return {0.0f, 0.0f, referenceResolution.x, referenceResolution.y}; }
  // No canvas above it.
  bool IsRootCanvas() const;
  // Enabled on an active object, and every canvas above it enabled too.
  bool IsShown() const;

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("sortingOrder", sortingOrder);
    v("overrideSorting", overrideSorting);
    v("referenceResolution", referenceResolution);
  }
};

// The rectangle of an interface element, laid out in its parent's: the
// parent is the nearest ancestor with a RectTransform, else the canvas the
// element is in (else the logical screen). A root canvas's own rectangle is
// always its whole screen.
//
// The anchors pick a region of the parent (as fractions of its size: equal
// anchors a point, different ones a stretched area); sizeDelta is added to
// that region's size; the pivot (a fraction of the element's own size) is
// placed at anchoredPosition from the anchors' reference point (the point of
// the anchor region at the pivot's fractions). The object's local position
// (x, y) adds to anchoredPosition, so transform moves and tweens move the
// element too, and its local scale (x, y) scales it, and everything under it,
// about the pivot. Rotation is not applied.
class RectTransform : public Component {
  KESTROVA_COMPONENT("RectTransform")
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};

  void SetAnchorMin(glm::vec2 v) { anchorMin = v; }
  void SetAnchorMax(glm::vec2 v) { anchorMax = v; }
  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  void SetPivot(glm::vec2 v) { pivot = v; }
  void SetAnchoredPosition(glm::vec2 v) { anchoredPosition = v; }
  void SetSizeDelta(glm::vec2 v) { sizeDelta = v; }

  // The lower-left and upper-right corners relative to their anchors
  // (anchorMin's and anchorMax's points). Setting one moves that corner
  // only, keeping the other where it is.
  glm::vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  glm::vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
  void SetOffsetMin(glm::vec2 v);
  void SetOffsetMax(glm::vec2 v);

  // The element's size before any scale.
  glm::vec2 Size() const;
  // The element on the screen, every scale on the way applied.
  UiRect ScreenRect() const;
  glm::vec2 ScreenCenter() const { return ScreenRect().Center(); }
  bool Contains(glm::vec2 screenPoint) const { return ScreenRect().Contains(screenPoint); }

  // The rectangle this one is laid out in: null for the canvas's screen.
  RectTransform* ParentRectTransform() const;

  template <class V>
  void Fields(V& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
  }

  // Where the element lies: its unscaled rectangle in the space it is laid
  // out in, and how that space maps to the screen (screen = offset + scale * p).
  struct Placement {
    UiRect rect;
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};
  };
  Placement Place() const;
};

// Opacity and touch catching shared by everything under one object.
class CanvasGroup : public Component {
  KESTROVA_COMPONENT("CanvasGroup")
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  template <class V>
  void Fields(V& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
  }
};

// A picture (by sprite name) tinted with a colour; no sprite = a flat colour.
class Image : public Component {
  KESTROVA_COMPONENT("Image")
 public:
  glm::vec4 color{1.0f};
  std::string sprite;
  bool raycastTarget = true;

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("color", color);
    v("sprite", sprite);
    v("raycastTarget", raycastTarget);
  }
};

// A picture the game draws into on the CPU: RGBA8, straight alpha, rows
// from the bottom (row 0 is the lowest). Code that changes pixels calls
// Apply() once it is done; the back ends upload the picture again only when
// Version() has moved.
class Texture2D {
 public:
  Texture2D(int width, int height);

  int Width() const { return _width; }
  int Height() const { return _height; }
  // width * height * 4 bytes.
  std::vector<std::uint8_t>& Pixels() { return _pixels; }
  const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
  // The pixel at (x, y); null outside the picture.
  std::uint8_t* PixelAt(int x, int y);
  const std::uint8_t* PixelAt(int x, int y) const;
  // Every pixel set to `rgba`.
  void Fill(std::uint32_t rgba);
  // Marks the pixels changed.
  void Apply() { ++_version; }
  std::uint64_t Version() const { return _version; }

 private:
  int _width;
  int _height;
  std::vector<std::uint8_t> _pixels;
  std::uint64_t _version = 1;
};

// A Texture2D shown in the element's rectangle, stretched to fill it and
// tinted with `color`. Without a texture it draws nothing.
class RawImage : public Component {
  KESTROVA_COMPONENT("RawImage")
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;
  std::shared_ptr<Texture2D> texture;  // set by code

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("color", color);
    v("raycastTarget", raycastTarget);
  }
};

class Text : public Component {
  KESTROVA_COMPONENT("Text")
 public:
  std::string text;
  glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
  int fontSize = 24;
  bool raycastTarget = true;
  TextAlignment alignment = TextAlignment::UpperLeft;  // in the element's rectangle

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("text", text);
    v("color", color);
    v("fontSize", fontSize);
    v("raycastTarget", raycastTarget);
    v("alignment", alignment);
  }
};

// A pressable control. Press and release fire onPressed and onReleased, a
// release over the button after a press on it fires onClick; all of them only
// while the button is interactable (below).
class Button : public Component, public PointerHandler {
  KESTROVA_COMPONENT("Button")
 public:
  bool interactable = true;

  Event<> onClick;
  Event<> onPressed;
  Event<> onReleased;

  void SetInteractable(bool on) { interactable = on; }
  // `interactable`, active and enabled, and no enclosing CanvasGroup turns
  // interaction off.
  bool IsInteractable() const;

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnPointerClick(const PointerEvent& event) override;

  template <class V>
  void Fields(V& v) {
    v("interactable", interactable);
  }
};

// A value between minValue and maxValue, set by code or, while interactable,
// by pressing the slider: the value jumps to the pressed point along its
// rectangle (minimum at the left edge, maximum at the right).
//
// Optional pictures show the value: the fill rectangle's right anchor and the
// handle's horizontal anchors sit at the value's fraction of the slider's
// width, kept there on every change and when the slider wakes.
class Slider : public Component, public PointerHandler {
  KESTROVA_COMPONENT("Slider")
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;  // values are rounded to whole numbers (halves to even)
  bool interactable = true;
  ComponentRef<RectTransform> fillRect;
  ComponentRef<RectTransform> handleRect;

  // The new value, after each change made by SetValue or the pointer.
  Signal<float> onValueChanged;

  // Clamped to the range, then rounded when wholeNumbers; also after the
  // limits changed.
  float Value() const { return Constrain(_value); }
  // Constrains `v`; notifies when the value changes. Not-a-number is ignored.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // The value as a fraction of the range, 0 for an empty range.
  float NormalizedValue() const;
  void SetNormalizedValue(float fraction);
  void SetInteractable(bool on) { interactable = on; }
  // As for Button.
  bool IsInteractable() const;

  // A press sets the value under the pointer; a drag keeps following it.
  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerDrag(const PointerEvent& event) override { OnPointerDown(event); }
  // A slider inside a scrolling list keeps its own drags.
  bool KeepsDrag() const override { return true; }

  template <class V>
  void Fields(V& v) {
    v("minValue", minValue);
    v("maxValue", maxValue);
    v("wholeNumbers", wholeNumbers);
    v("value", _value);
    v("interactable", interactable);
    v("fillRect", fillRect);
    v("handleRect", handleRect);
  }

 protected:
  void Awake() override { UpdateVisuals(); }

 private:
  float Constrain(float v) const;
  bool Set(float v, bool notify);
  void UpdateVisuals();

  float _value = 0.0f;
};

// ---- shared rules ----------------------------------------------------------

// Effective CanvasGroup settings of an object: the enabled groups on it and
// on its ancestors, combined.
float GroupAlpha(const GameObject& object);
bool GroupsAllowInteraction(const GameObject& object);
bool GroupsBlockRaycasts(const GameObject& object);

// The canvas an object is drawn in: the nearest Canvas on it or above it.
Canvas* CanvasOf(const GameObject& object);

// An Image, RawImage or Text whose raycastTarget is on.
bool IsRaycastTarget(const Component& graphic);

// A shown graphic (Image, RawImage or Text) and the canvas layer it is drawn in.
struct UiGraphic {
  Component* graphic = nullptr;
  Canvas* canvas = nullptr;  // the canvas whose sortingOrder places it
};

// Every shown graphic, in drawing order (the last drawn is on top): layers
// by sortingOrder, equal orders in scene order; within a layer depth-first
// in hierarchy order, an object before its children, components in order.
// Shown = active and enabled, under canvases that are all enabled.
std::vector<UiGraphic> CollectUiGraphics(const Engine& engine);

}  // namespace kestrova::platform
