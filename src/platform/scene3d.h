// The 3D scene components: cameras, lights, renderers, 3D texts and box
// colliders. They hold what a renderer draws and what ray casts hit; the
// headless build only keeps the data and the camera maths.
//
// Conventions (those of the common game engines): world and view space are
// left-handed, +X right, +Y up, +Z forward. A camera looks along its local +Z
// with its local +Y up, its rotation being the transform's (Euler angles
// applied Z, then X, then Y), so a positive X angle pitches it down and a
// positive Y angle turns it to the right.
#pragma once

#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/game_object.h"
#include "platform/text_layout.h"

namespace kestrova::platform {

// A half-line in world space; `direction` is of unit length.
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};

  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};


// A view into the scene. Pictures go to the screen, or to the render texture
// named by `targetTexture`.
class Camera : public Component {
  KESTROVA_COMPONENT("Camera")
 public:
  float fieldOfView = 60.0f;  // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;     // half the view's height in world units
  float aspect = 480.0f / 800.0f;    // width / height of the picture
  std::string targetTexture;         // "" = the screen

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("aspect", aspect);
    v("targetTexture", targetTexture);
  }

  // World to view space: the inverse of the camera's world position and
  // rotation (its scale is ignored). View space is left-handed, looking
  // along +Z.
  glm::mat4 ViewMatrix() const;
  // View to clip space, OpenGL depth range: the near plane maps to -1 and the
  // far plane to +1, and w is the view-space depth.
  glm::mat4 ProjectionMatrix() const;

  // A ray from the near plane through a viewport point: (0, 0) is the
  // bottom-left corner of the picture, (1, 1) the top-right one.
  Ray ViewportPointToRay(glm::vec2 viewport) const;
  // The viewport point of a world point: x and y as above, z its depth in
  // world units in front of the camera (negative behind it).
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
};

// Light numbers in scene files.
enum class LightType : std::int32_t {
  Directional = 0,  // parallel rays along the light's local +Z
  Point = 1,        // from the light's position, out to `range`
};

class Light : public Component {
  KESTROVA_COMPONENT("Light")
 public:
  LightType type = LightType::Directional;
  glm::vec4 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;  // world units; point lights only

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("lightType", type);  // "type" in a scene file names the component
    v("color", color);
    v("intensity", intensity);
    v("range", range);
  }
};

// The built-in meshes, by their numbers in scene files. Each is one unit
// across, centred on its object.
enum class MeshKind : std::int32_t {
  Box = 0,    // a cube
  Plane = 1,  // flat in X and Z, facing +Y
  Quad = 2,   // flat in X and Y, facing -Z (towards a camera looking along +Z)
};

// How a mesh's surface looks.
struct Material {
  glm::vec4 color{1.0f};
  std::string texture;  // texture asset name; "" = the colour alone
  bool emissionEnabled = false;
  glm::vec4 emissionColor{0.0f, 0.0f, 0.0f, 1.0f};  // the glow while emission is on

  template <class V>
  void Fields(V& v) {
    v("color", color);
    v("texture", texture);
    v("emissionEnabled", emissionEnabled);
    v("emissionColor", emissionColor);
  }
};

class MeshRenderer : public Component {
  KESTROVA_COMPONENT("MeshRenderer")
 public:
  MeshKind mesh = MeshKind::Box;
  Material material;

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("mesh", mesh);
    v("material", material);
  }
};

// A flat picture in the scene, one unit per side, facing -Z.
class SpriteRenderer : public Component {
  KESTROVA_COMPONENT("SpriteRenderer")
 public:
  std::string sprite;  // sprite asset name; "" draws nothing
  glm::vec4 color{1.0f};

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("sprite", sprite);
    v("color", color);
  }
};

// Text placed in the scene (a dial's digits, a label on a box).
class TextMesh : public Component {
  KESTROVA_COMPONENT("TextMesh")
 public:
  std::string text;
  glm::vec4 color{1.0f};
  int fontSize = 0;            // 0 = the font's own size
  float characterSize = 1.0f;  // world size of one character, before the object's scale
  TextAlignment alignment = TextAlignment::MiddleCenter;  // about the object's position

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("text", text);
    v("color", color);
    v("fontSize", fontSize);
    v("characterSize", characterSize);
    v("alignment", alignment);
  }
};

// A box that ray casts hit, in the object's local space: it turns, scales and
// moves with the object and its parents.
class BoxCollider : public Component {
  KESTROVA_COMPONENT("BoxCollider")
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("center", center);
    v("size", size);
  }
};

}  // namespace kestrova::platform
