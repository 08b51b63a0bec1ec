// One page of the memo pad: its drawing surface shown on a raw image, the
// pens, the eraser, the thickness slider, undo, redo and clear.
//
// Drawing reads the primary pointer (the mouse, or the first finger) from
// the engine's input: the
// events the frame delivered, in order, so a fast move that arrived as
// several moves in one frame is drawn through each of them, and the page's
// texture is marked changed at most once a frame.
//
// A press on a tool button never starts a stroke: the buttons' press
// handlers run while the engine delivers the frame's pointer events, before
// Update reads them, and a press whose point lies on a tool button is
// refused as well (a tap delivers its press and release in one frame).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "aids/drawing_surface.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/ui.h"

namespace kestrova {

enum class DrawingButtonIndex {
  DRAWING_PEN_BLACK = 0,
  DRAWING_PEN_RED = 1,
  DRAWING_PEN_BLUE = 2,
  DRAWING_PEN_YELLOW = 3,
  DRAWING_ERASER = 4,
};

class DrawingManager : public platform::Component {
  KESTROVA_COMPONENT("DrawingManager")
 public:
  static constexpr int kPenThickness = 5;
  static constexpr int kEraserThickness = 20;
  static constexpr glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
  static constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};
  static constexpr glm::vec4 kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};

  platform::ComponentRef<platform::Button> PageButton1;
  platform::ComponentRef<platform::Button> PageButton2;
  platform::ComponentRef<platform::Button> PageButton3;
  platform::ComponentRef<platform::Button> PageButton4;
  platform::ComponentRef<platform::Button> PageButton5;
  platform::ComponentRef<platform::RawImage> drawingArea;
  platform::ComponentRef<platform::Slider> thicknessSlider;
  platform::ComponentRef<platform::Button> undoButton;
  platform::ComponentRef<platform::Button> redoButton;
  platform::ComponentRef<platform::Button> eraserButton;
  platform::ComponentRef<platform::Button> clearButton;
  platform::ComponentRef<platform::Button> blackButton;
  platform::ComponentRef<platform::Button> redButton;
  platform::ComponentRef<platform::Button> blueButton;
  platform::ComponentRef<platform::Button> yellowButton;
  platform::ComponentRef<platform::Button> closeButton;
  platform::ObjectRef blackSelectedImage;
  platform::ObjectRef redSelectedImage;
  platform::ObjectRef blueSelectedImage;
  platform::ObjectRef yellowSelectedImage;
  platform::ObjectRef eraserSelectedImage;

  glm::vec4 currentColor = kBlack;
  int penThickness = kPenThickness;
  bool isDrawing = false;
  glm::vec2 lastMousePosition{0.0f};
  bool isButtonPressed = false;
  bool isShowing = false;
  bool isEraser = false;

  DrawingManager();
  ~DrawingManager() override;

  template <class V>
  void Fields(V& v) {
    platform::EnabledField(v, *this);
    v("PageButton1", PageButton1);
    v("PageButton2", PageButton2);
    v("PageButton3", PageButton3);
    v("PageButton4", PageButton4);
    v("PageButton5", PageButton5);
    v("drawingArea", drawingArea);
    v("thicknessSlider", thicknessSlider);
    v("undoButton", undoButton);
    v("redoButton", redoButton);
    v("eraserButton", eraserButton);
    v("clearButton", clearButton);
    v("blackButton", blackButton);
    v("redButton", redButton);
    v("blueButton", blueButton);
    v("yellowButton", yellowButton);
    v("closeButton", closeButton);
    v("blackSelectedImage", blackSelectedImage);
    v("redSelectedImage", redSelectedImage);
    v("blueSelectedImage", blueSelectedImage);
    v("yellowSelectedImage", yellowSelectedImage);
    v("eraserSelectedImage", eraserSelectedImage);
  }

  void Undo();
  void Redo();
  void Clear();
  // Undo usable with an undo history, redo with a redo history, clear with
  // either; an unusable one is greyed out (its picture faded).
  void UpdateButtonStates();

  // The page's picture and history; null before the page first started.
  const DrawingSurface* Surface() const { return _surface.get(); }
  DrawingSurface* Surface() { return _surface.get(); }
  DrawingButtonIndex LastSelectedButtonIndex() const { return _lastSelectedButtonIndex; }
  // A screen point in texture pixels, by drawingArea's rectangle.
  glm::vec2 ToTexturePoint(glm::vec2 screenPoint) const;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Link {
    platform::Weak<platform::Button> button;
    platform::ListenerId pressed = 0;
    platform::ListenerId released = 0;
    platform::ListenerId clicked = 0;
  };

  void EnsureSurface();
  void MarkToolButton(const platform::ComponentRef<platform::Button>& ref, std::function<void()> onPress,
                      std::function<void()> onClick);
  void SelectPen(glm::vec4 color, DrawingButtonIndex index);
  void SelectEraser();
  void ChangeSelectedButton(DrawingButtonIndex index);
  bool IsOnToolButton(glm::vec2 screenPoint) const;
  void StartStroke(glm::vec2 screenPoint);
  void DrawTo(glm::vec2 screenPoint);
  void EndStroke();
  std::uint32_t BrushColor() const;
  std::int64_t _lastShownFrame = -1;  // the last frame this page ran on screen

  std::unique_ptr<DrawingSurface> _surface;
  std::vector<Link> _links;
  platform::ListenerId _sliderListener = 0;
  int _strokePointer = 0;  // the pointer drawing the stroke in progress
  DrawingButtonIndex _lastSelectedButtonIndex = DrawingButtonIndex::DRAWING_PEN_BLACK;
};

}  // namespace kestrova
