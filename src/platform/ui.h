// User-interface components of the engine: groups with an opacity, images
// and texts. Drawing belongs to the back ends; these hold what is shown.
#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/game_object.h"

namespace kestrova::platform {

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
    v("color", color);
    v("sprite", sprite);
    v("raycastTarget", raycastTarget);
  }
};

class Text : public Component {
  KESTROVA_COMPONENT("Text")
 public:
  std::string text;
  glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
  int fontSize = 24;

  template <class V>
  void Fields(V& v) {
    v("text", text);
    v("color", color);
    v("fontSize", fontSize);
  }
};

}  // namespace kestrova::platform
