/*
 * Turns pointer input into strokes on a DrawingSurface and keeps the tool buttons in step with
 * that surface. Start links the buttons and the slider to this component; a press on a linked
 * button raises isButtonPressed, which Update reads so that the press doesn't also draw. Update
 * then takes the frame's pointer events: Down opens a stroke, Move and Up extend it and Up closes
 * it, each point being converted from screen to texture coordinates. Undo, Redo and Clear act on
 * the same surface and refresh which buttons are usable. The surface is created on first need, so
 * code that can run earlier tests for it or calls EnsureSurface.
 */
#include "aids/drawing_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/ui_input.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(DrawingManager)

namespace {

// The primary pointer: the mouse (0) or the first finger on the screen (the
// window numbers fingers from 1, the first one down taking 1).
bool IsPrimaryPointer(int pointerId) { return pointerId == 0 || pointerId == 1; }

// Clamping comes first so that out-of-range channels saturate instead of wrapping: 1.2 gives 255,
// and 0.5 gives 127.5, rounded to 128.
std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// How an unusable tool shows: its picture faded.
constexpr float kUnusableAlpha = 0.35f;

void SetUsable(platform::Button* button, bool usable) {
  if (button == nullptr) return;
  button->SetInteractable(usable);
  if (platform::Image* image = button->GetGameObject().GetComponent<platform::Image>()) {
    image->color.a = usable ? 1.0f : kUnusableAlpha;
  }
}

}  // namespace

DrawingManager::DrawingManager() = default;
DrawingManager::~DrawingManager() = default;

// Repeated calls are harmless. The drawing area receives the texture only in the call that creates
// the surface.
void DrawingManager::EnsureSurface() {
  if (_surface) return;
  _surface = std::make_unique<DrawingSurface>();
  if (platform::RawImage* area = drawingArea.Get()) area->texture = _surface->Texture();
}

void DrawingManager::Start() {
  EnsureSurface();
  // The listeners hold a weak reference, so one that fires after this component is gone does
  // nothing.
  const platform::Weak<DrawingManager> self = this;
  const auto act = [self](void (DrawingManager::*f)()) {
    return [self, f] {
      if (DrawingManager* m = self.Get()) (m->*f)();
    };
  };
  const auto pen = [self](glm::vec4 color, DrawingButtonIndex index) {
    return [self, color, index] {
      if (DrawingManager* m = self.Get()) m->SelectPen(color, index);
    };
  };
  // The page and close buttons are only marked: their work is the memo's.
  for (const auto* page : {&PageButton1, &PageButton2, &PageButton3, &PageButton4, &PageButton5}) {
    MarkToolButton(*page, nullptr, nullptr);
  }
  // Pens and the eraser take effect on press; undo, redo and clear wait for the click.
  MarkToolButton(blackButton, pen(kBlack, DrawingButtonIndex::DRAWING_PEN_BLACK), nullptr);
  MarkToolButton(redButton, pen(kRed, DrawingButtonIndex::DRAWING_PEN_RED), nullptr);
  MarkToolButton(blueButton, pen(kBlue, DrawingButtonIndex::DRAWING_PEN_BLUE), nullptr);
  MarkToolButton(yellowButton, pen(kYellow, DrawingButtonIndex::DRAWING_PEN_YELLOW), nullptr);
  MarkToolButton(eraserButton, act(&DrawingManager::SelectEraser), nullptr);
  MarkToolButton(undoButton, nullptr, act(&DrawingManager::Undo));
  MarkToolButton(redoButton, nullptr, act(&DrawingManager::Redo));
  MarkToolButton(clearButton, nullptr, act(&DrawingManager::Clear));
  MarkToolButton(closeButton, nullptr, nullptr);
  if (platform::Slider* slider = thicknessSlider.Get()) {
    // Halves round to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    // The value holds until a pen or the eraser is picked, which sets its own thickness.
    _sliderListener = slider->onValueChanged.AddListener([self](float value) {
      if (DrawingManager* m = self.Get()) m->penThickness = static_cast<int>(std::nearbyint(value));
    });
  }
  UpdateButtonStates();
}

// Either action may be empty; the button still raises isButtonPressed and is still found by
// IsOnToolButton. The stored link keeps the listener handles that OnDestroy needs to detach them.
void DrawingManager::MarkToolButton(const platform::ComponentRef<platform::Button>& ref, std::function<void()> onPress,
                                    std::function<void()> onClick) {
  platform::Button* button = ref.Get();
  if (button == nullptr) {
    KLOG_WARN("memo", "Button is not assigned.");
    return;
  }
  const platform::Weak<DrawingManager> self = this;
  Link link;
  link.button = button;
  link.pressed = button->onPressed.AddListener([self, onPress = std::move(onPress)] {
    DrawingManager* m = self.Get();
    if (m == nullptr) return;
    m->isButtonPressed = true;
    if (onPress) onPress();
  });
  link.released = button->onReleased.AddListener([self] {
    if (DrawingManager* m = self.Get()) m->isButtonPressed = false;
  });
  if (onClick) link.clicked = button->onClick.AddListener(std::move(onClick));
  _links.push_back(link);
}

// A button may already be gone by now, so each one is looked up again before its listeners are
// removed.
void DrawingManager::OnDestroy() {
  for (const Link& link : _links) {
    platform::Button* button = link.button.Get();
    if (button == nullptr) continue;
    button->onPressed.RemoveListener(link.pressed);
    button->onReleased.RemoveListener(link.released);
    if (link.clicked) button->onClick.RemoveListener(link.clicked);
  }
  _links.clear();
  if (platform::Slider* slider = thicknessSlider.Get(); slider && _sliderListener) {
    slider->onValueChanged.RemoveListener(_sliderListener);
  }
}

void DrawingManager::OnDisable() {
  // A stroke cut short by the page going away is kept as it was drawn.
  if (isDrawing) EndStroke();
}

// Picking the current pen again still resets the thickness, though its highlight needs no change.
void DrawingManager::SelectPen(glm::vec4 color, DrawingButtonIndex index) {
  currentColor = color;
  penThickness = kPenThickness;
  isEraser = false;
  ChangeSelectedButton(index);
}

void DrawingManager::SelectEraser() {
  isEraser = true;
  penThickness = kEraserThickness;
  ChangeSelectedButton(DrawingButtonIndex::DRAWING_ERASER);
}

// The order of the highlights must match the enum's values: an index of 2 shows blueSelectedImage
// and hides the other four.
void DrawingManager::ChangeSelectedButton(DrawingButtonIndex index) {
  if (index == _lastSelectedButtonIndex) return;
  _lastSelectedButtonIndex = index;
  const std::array<const platform::ObjectRef*, 5> highlights = {&blackSelectedImage, &redSelectedImage,
                                                                &blueSelectedImage, &yellowSelectedImage,
                                                                &eraserSelectedImage};
  for (std::size_t i = 0; i < highlights.size(); ++i) {
    if (platform::GameObject* o = highlights[i]->Get()) o->SetActive(static_cast<int>(i) == static_cast<int>(index));
  }
}

// Clear stays usable while there is only something to redo, as after every stroke has been undone.
// Without a surface all three are off.
void DrawingManager::UpdateButtonStates() {
  const bool canUndo = _surface && _surface->CanUndo();
  const bool canRedo = _surface && _surface->CanRedo();
  SetUsable(undoButton.Get(), canUndo);
  SetUsable(redoButton.Get(), canRedo);
  SetUsable(clearButton.Get(), canUndo || canRedo);
}

// Maps the area's rectangle onto the square texture: in a 300-wide area, a point 75 left of the
// centre gives (-75 + 150) / 300, a quarter of the texture's width. Points outside the area are
// not clamped. With no area, or one of zero size, the result lies far off the texture, which also
// avoids dividing by zero.
glm::vec2 DrawingManager::ToTexturePoint(glm::vec2 screenPoint) const {
  const platform::RawImage* area = drawingArea.Get();
  const platform::RectTransform* rect = area ? area->GetGameObject().GetComponent<platform::RectTransform>() : nullptr;
  if (rect == nullptr) return glm::vec2(-1.0e9f);
  const platform::UiRect r = rect->ScreenRect();
  if (r.width <= 0.0f || r.height <= 0.0f) return glm::vec2(-1.0e9f);
  const glm::vec2 local = screenPoint - r.Center();
  const float size = static_cast<float>(DrawingSurface::kTextureSize);
  return {(local.x + r.width / 2.0f) / r.width * size, (local.y + r.height / 2.0f) / r.height * size};
}

// The hit object may be a child of the button, such as its picture, so the search climbs through
// the parents.
bool DrawingManager::IsOnToolButton(glm::vec2 screenPoint) const {
  const platform::GameObject* hit = GetEngine().Input().HitTestInterface(screenPoint);
  for (const platform::GameObject* o = hit; o; o = o->Parent()) {
    for (const Link& link : _links) {
      if (const platform::Button* b = link.button.Get(); b && &b->GetGameObject() == o) return true;
    }
  }
  return false;
}

// Packs red in the highest byte and alpha in the lowest, so pure red is 0xFF0000FF. Pens are
// always opaque; the eraser's 0 is fully transparent.
std::uint32_t DrawingManager::BrushColor() const {
  if (isEraser) return 0;
  return static_cast<std::uint32_t>(ToByte(currentColor.r)) << 24 | static_cast<std::uint32_t>(ToByte(currentColor.g)) << 16 |
         static_cast<std::uint32_t>(ToByte(currentColor.b)) << 8 | 0xFFu;
}

void DrawingManager::StartStroke(glm::vec2 screenPoint) {
  EnsureSurface();
  // Erasing a page with nothing drawn since it was last cleared does nothing.
  if (isEraser && !_surface->CanUndo()) return;
  isDrawing = true;
  lastMousePosition = ToTexturePoint(screenPoint);
  _surface->BeginStroke();
}

// Needs a stroke begun by StartStroke, which supplies both the surface and the previous point.
void DrawingManager::DrawTo(glm::vec2 screenPoint) {
  const glm::vec2 point = ToTexturePoint(screenPoint);
  _surface->DrawLine(lastMousePosition, point, penThickness, BrushColor());
  lastMousePosition = point;
}

void DrawingManager::EndStroke() {
  isDrawing = false;
  if (_surface) _surface->EndStroke();
  UpdateButtonStates();
}

void DrawingManager::Update() {
  // A press in the frame the page came on screen belongs to what was shown
  // before it (the OK of the dialog that covered it), never to a stroke.
  const std::int64_t frame = GetEngine().Time().frameCount;
  // Shown in frames 10 and 11, the page isn't new in 11. Hidden in 12, it stores -1, so it counts
  // as just shown in 13. The store must therefore come before the early return.
  const bool justShown = _lastShownFrame != frame - 1;
  _lastShownFrame = isShowing ? frame : -1;
  if (!isShowing) return;
  for (const platform::PointerEvent& event : GetEngine().Input().FrameEvents()) {
    if (!IsPrimaryPointer(event.pointerId)) continue;
    // While a stroke runs, only its own pointer moves it on.
    if (isDrawing && event.pointerId != _strokePointer) continue;
    switch (event.type) {
      case platform::PointerEventType::Down:
        // A second Down from the same pointer means its Up never came, so the old stroke is closed
        // first.
        if (isDrawing) EndStroke();
        // The hit test catches a press on a tool even if that button's own listener has not run
        // yet.
        if (!justShown && !isButtonPressed && !IsOnToolButton(event.position)) {
          _strokePointer = event.pointerId;
          StartStroke(event.position);
          // StartStroke may refuse to erase, hence the second test. Drawing to the starting point
          // lets a tap leave a mark.
          if (isDrawing) DrawTo(event.position);
        }
        break;
      case platform::PointerEventType::Move:
        if (isDrawing) DrawTo(event.position);
        break;
      case platform::PointerEventType::Up:
        if (isDrawing) {
          DrawTo(event.position);
          EndStroke();
        }
        break;
    }
  }
}

// An open stroke is closed first, so the surface doesn't step through its history in mid-stroke.
void DrawingManager::Undo() {
  if (!isShowing || !_surface || !_surface->CanUndo()) return;
  if (isDrawing) EndStroke();
  _surface->Undo();
  UpdateButtonStates();
}

void DrawingManager::Redo() {
  if (!isShowing || !_surface || !_surface->CanRedo()) return;
  if (isDrawing) EndStroke();
  _surface->Redo();
  UpdateButtonStates();
}

void DrawingManager::Clear() {
  if (!isShowing) return;
  EnsureSurface();
  // The running stroke is dropped, not ended: later Move and Up events draw nothing until the next
  // Down.
  isDrawing = false;
  _surface->Clear();
  UpdateButtonStates();
}

}  // namespace kestrova
