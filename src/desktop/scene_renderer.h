// Draws the engine's 3D scene as one camera sees it: meshes lit by the
// scene's lights, then sprites and 3D texts blended over them back to front.
//
// Meshes: material colour times its texture, plus the emission colour while
// emission is on; lit by up to eight enabled lights (directional and point)
// over an ambient term, or shown in their own colours when the scene has no
// enabled light. A mesh whose colour is see-through (alpha below 1) is drawn
// with the sprites. Sprites are one-unit textured squares tinted by their
// colour, unlit. A text mesh's text is placed about its object by its
// alignment (UpperLeft: the object is the text's top-left corner), one line
// `characterSize` high, in its colour.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gl_util.h"

namespace kestrova::platform {
class Camera;
class Component;
class Engine;
class GameObject;
class Light;
class TextMesh;
}  // namespace kestrova::platform

namespace kestrova::desktop {

class TextRenderer;

class SceneRenderer {
 public:
  explicit SceneRenderer(TextureCache& textures);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Builds the shaders and the shared meshes; needs a current GL context.
  // False with `error` saying what failed.
  bool Initialize(std::string& error);

  // Text meshes are drawn through this renderer; null (the default) skips them.
  void SetTextRenderer(TextRenderer* text) { _text = text; }

  // Draws every object active in the hierarchy as `camera` sees it, into the
  // currently bound framebuffer and viewport of `width` x `height` pixels
  // (the camera's own aspect is replaced by width / height). Clears nothing:
  // the caller clears colour and depth as the camera needs. Leaves depth
  // testing, face culling and blending off and no program, mesh or texture bound.
  void Draw(platform::Engine& engine, const platform::Camera& camera, int width, int height);
  // Draws each mesh in a state Draw uses (opaque, or blended) into the
  // bound framebuffer, with its white texture and with `other` (drivers
  // build code for each kind of texture: one whose sides are powers of two,
  // and one whose are not), so the driver builds its code for them now
  // instead of on the first frame. Leaves the state as Draw does.
  void WarmUp(const GlTexture& other, bool blended);

 private:
  struct Mesh;
  struct Program;
  struct TextKey {
    std::string text;
    int fontSize = 0;
    std::uint32_t color = 0;
    int alignment = 0;  // lines of a text of several are placed by it
    auto operator<=>(const TextKey&) const = default;
  };
  struct TextEntry;
  // One thing to draw this frame.
  struct Item {
    enum class Kind { Mesh, Sprite, Text };
    Kind kind = Kind::Mesh;
    const platform::Component* component = nullptr;
    glm::mat4 world{1.0f};
    float depth = 0.0f;  // view-space distance, for back-to-front sorting
  };
  struct LightItem {
    const platform::Light* light = nullptr;
    glm::mat4 world{1.0f};
  };

  void Collect(const platform::GameObject& object, const glm::mat4& parentWorld);
  void DrawItem(const Item& item);
  void EndPass();
  TextEntry* TextTexture(const platform::TextMesh& mesh);

  TextureCache& _textures;
  TextRenderer* _text = nullptr;
  std::unique_ptr<Program> _program;
  std::vector<std::unique_ptr<Mesh>> _meshes;  // by platform::MeshKind
  GlTexture _white;                            // 1x1 white for untextured draws
  std::map<TextKey, std::unique_ptr<TextEntry>> _textCache;
  bool _initialized = false;

  // Per-frame lists, kept between frames so drawing allocates nothing.
  std::vector<Item> _opaque;
  std::vector<Item> _blended;
  std::vector<LightItem> _lights;
  glm::mat4 _view{1.0f};
};

}  // namespace kestrova::desktop
