/*
 * Draws a scene in two passes with one shader program: solid meshes first, then see-through
 * meshes, sprites and texts. Draw stores the view matrix, lets Collect walk the object tree into
 * the opaque, blended and light lists, sorts the first two, uploads the lights and hands each item
 * to DrawItem. DrawItem picks mesh, texture and colour for the item, going through TextTexture for
 * cached text pictures. Initialize must have succeeded first, as Draw and WarmUp do nothing until
 * then. Both end in EndPass, which undoes the GL state they set.
 */
#include "desktop/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <vector>

#include "desktop/text_renderer.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene3d.h"
#include "platform/text_layout.h"

namespace kestrova::desktop {
namespace {

// Must equal the size of the three light arrays in the fragment shader, which spells out its own
// 8. A larger value here would upload and loop past the end of those arrays.
constexpr int kMaxLights = 8;
// Light everything gets: with no light in the scene the colours show as they
// are; with lights, this much comes from all around.
constexpr float kAmbientUnlit = 1.0f;
constexpr float kAmbientLit = 0.35f;
// Text meshes are drawn at this pixel size when theirs is the font's own (0).
constexpr int kDefaultTextPixels = 48;
// Bounds the text textures kept (changing texts, such as a timer, make new ones).
constexpr std::size_t kMaxTextTextures = 256;

// The attribute locations 0, 1 and 2 are the ones Mesh::Build fills with position, normal and
// texture coordinates, so a change to either side must be made to both.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

// Lights: uLightPosition.w is 0 for a directional light (xyz unused) and 1
// for a point light; uLightDirection is the direction the rays travel;
// uLightColor is colour times intensity, its w the point light's range.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform float uAmbient;
uniform vec3 uCameraPosition;
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec3 uLightDirection[8];
uniform vec4 uLightColor[8];
out vec4 fragColor;
void main() {
  vec4 albedo = uColor * texture(uTexture, vUv);
  vec3 light = vec3(1.0);
  if (uLit != 0) {
    vec3 n = normalize(vNormal);
    // Flat meshes are lit on whichever side faces the camera.
    if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
    light = vec3(uAmbient);
    for (int i = 0; i < uLightCount; ++i) {
      vec3 toLight;
      float attenuation = 1.0;
      if (uLightPosition[i].w < 0.5) {
        toLight = -uLightDirection[i];
      } else {
        vec3 offset = uLightPosition[i].xyz - vWorld;
        float distance = length(offset);
        toLight = distance > 0.0 ? offset / distance : n;
        float t = clamp(distance / max(uLightColor[i].w, 1e-4), 0.0, 1.0);
        attenuation = (1.0 - t * t) * (1.0 - t * t);
      }
      light += uLightColor[i].rgb * max(dot(n, toLight), 0.0) * attenuation;
    }
  }
  fragColor = vec4(albedo.rgb * light + uEmission, albedo.a);
}
)";

// One corner as it lies in the vertex buffer: eight floats, 32 bytes, with the normal at byte 12
// and the texture coordinates at byte 24. Mesh::Build takes stride and offsets from this struct,
// so fields can be moved, but their float counts are repeated in its attribute calls.
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
};

// Adds a square face: `origin` is its bottom-left corner as seen from the
// side `normal` points to, `right` and `up` its edges; texture coordinates
// run with them, so the picture reads unmirrored from that side.
void AddFace(std::vector<Vertex>& vertices, std::vector<std::uint16_t>& indices, glm::vec3 origin, glm::vec3 right,
             glm::vec3 up, glm::vec3 normal) {
  // Indices are relative to the whole mesh, so the face starts at the number of vertices already
  // there. The 16-bit type limits a mesh to 65536 vertices; a box uses 24.
  const auto base = static_cast<std::uint16_t>(vertices.size());
  const std::array<glm::vec2, 4> corners{glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)};
  for (const glm::vec2& c : corners) {
    const glm::vec3 p = origin + right * c.x + up * c.y;
    vertices.push_back(Vertex{{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, {c.x, c.y}});
  }
  // Two triangles share the diagonal from corner 0 to corner 2. For the second face of a box, base
  // is 4 and the indices are 4, 5, 6 and 4, 6, 7.
  for (const std::uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + i));
}

// Every shape is one unit in size and centred on the origin, so an object's scale is its size.
// Each face is passed with cross(right, up) equal to minus its normal, which gives all six box
// sides the same winding. A side that broke this would be culled when seen from outside. Sides
// share no vertices, since each needs its own normal and texture coordinates.
void BuildMesh(platform::MeshKind kind, std::vector<Vertex>& vertices, std::vector<std::uint16_t>& indices) {
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  switch (kind) {
    case platform::MeshKind::Quad:
      AddFace(vertices, indices, glm::vec3(-0.5f, -0.5f, 0.0f), x, y, -z);
      break;
    case platform::MeshKind::Plane:
      // Seen from above with +Z up the picture.
      AddFace(vertices, indices, glm::vec3(-0.5f, 0.0f, -0.5f), x, z, y);
      break;
    case platform::MeshKind::Box:
      AddFace(vertices, indices, glm::vec3(-0.5f, -0.5f, -0.5f), x, y, -z);  // front
      AddFace(vertices, indices, glm::vec3(0.5f, -0.5f, 0.5f), -x, y, z);    // back
      AddFace(vertices, indices, glm::vec3(0.5f, -0.5f, -0.5f), z, y, x);    // right
      AddFace(vertices, indices, glm::vec3(-0.5f, -0.5f, 0.5f), -z, y, -x);  // left
      AddFace(vertices, indices, glm::vec3(-0.5f, 0.5f, -0.5f), x, z, y);    // top
      AddFace(vertices, indices, glm::vec3(-0.5f, -0.5f, 0.5f), x, -z, -y);  // bottom
      break;
  }
}

// Makes a colour comparable for the text cache key, with red in the highest byte and alpha in the
// lowest. Channels are clamped and rounded to 8 bits: (1, 0.5, 0, 1) gives 255, 128, 0, 255, so
// 0xFF8000FF. Colours that round to the same bytes share one text texture.
std::uint32_t PackColor(const glm::vec4& color) {
  std::uint32_t packed = 0;
  for (int i = 0; i < 4; ++i) {
    const auto channel = static_cast<std::uint32_t>(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 255.0f));
    packed = (packed << 8) | channel;
  }
  return packed;
}

}  // namespace

// Owns one vertex array and its two buffers. Copying is off because two copies would delete the
// same GL names, and the destructor needs the GL context still current.
struct SceneRenderer::Mesh {
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ibo = 0;
  GLsizei indexCount = 0;

  Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh() {
    if (ibo != 0) glDeleteBuffers(1, &ibo);
    if (vbo != 0) glDeleteBuffers(1, &vbo);
    if (vao != 0) glDeleteVertexArrays(1, &vao);
  }

  // Meant for one call on a fresh Mesh: a second call would overwrite the GL names without
  // deleting the old ones.
  void Build(platform::MeshKind kind) {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    BuildMesh(kind, vertices, indices);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    // The vertex array records this binding, so it has to be made while the array is bound; Draw
    // then needs to bind only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
    indexCount = static_cast<GLsizei>(indices.size());
  }

  // Expects the program, uniforms and texture to be set already, and leaves the vertex array bound
  // for EndPass to release.
  void Draw() const {
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
  }
};

// The shader and its uniform locations, looked up once.
struct SceneRenderer::Program {
  GlShader shader;
  GLint model = -1, viewProjection = -1, normalMatrix = -1;
  GLint texture = -1, color = -1, emission = -1, lit = -1, ambient = -1, cameraPosition = -1;
  GLint lightCount = -1, lightPosition = -1, lightDirection = -1, lightColor = -1;
};

struct SceneRenderer::TextEntry {
  GlTexture texture;  // invalid for a text that draws nothing
  int pixelSize = 0;  // the font size it was drawn at
};

// Only keeps the reference, so the texture cache must outlive the renderer. All GL work waits for
// Initialize.
SceneRenderer::SceneRenderer(TextureCache& textures) : _textures(textures) {}

// Defined here rather than in the header because the unique_ptr members can only delete Mesh,
// Program and TextEntry where those types are complete.
SceneRenderer::~SceneRenderer() = default;

// Sets _initialized last, so after a failure Draw and WarmUp stay without effect and a later call
// tries again from the start. Once it has succeeded, further calls return true at once.
bool SceneRenderer::Initialize(std::string& error) {
  error.clear();
  if (_initialized) return true;
  auto program = std::make_unique<Program>();
  if (!program->shader.Build(kVertexShader, kFragmentShader, error)) {
    error = "scene shader: " + error;
    return false;
  }
  const GlShader& s = program->shader;
  program->model = s.Uniform("uModel");
  program->viewProjection = s.Uniform("uViewProjection");
  program->normalMatrix = s.Uniform("uNormalMatrix");
  program->texture = s.Uniform("uTexture");
  program->color = s.Uniform("uColor");
  program->emission = s.Uniform("uEmission");
  program->lit = s.Uniform("uLit");
  program->ambient = s.Uniform("uAmbient");
  program->cameraPosition = s.Uniform("uCameraPosition");
  program->lightCount = s.Uniform("uLightCount");
  program->lightPosition = s.Uniform("uLightPosition");
  program->lightDirection = s.Uniform("uLightDirection");
  program->lightColor = s.Uniform("uLightColor");

  const std::uint8_t white[4] = {255, 255, 255, 255};
  if (!_white.Upload(1, 1, white)) {
    error = "scene renderer: cannot make the white texture";
    return false;
  }
  _meshes.clear();
  // The order must follow the numeric values of MeshKind, because DrawItem uses the kind itself as
  // the index into _meshes.
  for (const platform::MeshKind kind : {platform::MeshKind::Box, platform::MeshKind::Plane, platform::MeshKind::Quad}) {
    auto mesh = std::make_unique<Mesh>();
    mesh->Build(kind);
    _meshes.push_back(std::move(mesh));
  }
  _program = std::move(program);
  // Starting capacities, not limits: the two item lists grow when a scene needs more. Only the
  // lights are capped, in Collect.
  _opaque.reserve(256);
  _blended.reserve(64);
  _lights.reserve(kMaxLights);
  _initialized = true;
  return true;
}

// Goes down the tree depth first, multiplying each local matrix onto its parent's. An inactive or
// dying object ends the walk there, so its children are left out as well. Draw must set _view
// before calling, since the depths come from it. The lists hold plain pointers into the scene,
// which therefore must not change until the frame is drawn.
void SceneRenderer::Collect(const platform::GameObject& object, const glm::mat4& parentWorld) {
  if (!object.ActiveSelf() || object.IsDestroying()) return;
  const glm::mat4 world = parentWorld * object.GetTransform().LocalMatrix();
  for (const auto& component : object.Components()) {
    if (!component->IsEnabled() || component->IsDestroying()) continue;
    const platform::Component* c = component.get();
    Item item;
    item.component = c;
    item.world = world;
    // The fourth column of the world matrix is the object's origin, so an item is sorted by its
    // centre, not by its nearest point. Larger values count as farther away.
    item.depth = (_view * world[3]).z;
    // Only the material's own alpha picks the list. A mesh with a partly clear texture but a
    // colour alpha of 1 goes to the opaque pass, where blending is off.
    if (const auto* mesh = dynamic_cast<const platform::MeshRenderer*>(c)) {
      item.kind = Item::Kind::Mesh;
      (mesh->material.color.a < 1.0f ? _blended : _opaque).push_back(item);
    } else if (const auto* sprite = dynamic_cast<const platform::SpriteRenderer*>(c)) {
      if (sprite->sprite.empty()) continue;
      item.kind = Item::Kind::Sprite;
      _blended.push_back(item);
    } else if (const auto* text = dynamic_cast<const platform::TextMesh*>(c)) {
      if (text->text.empty() || _text == nullptr) continue;
      item.kind = Item::Kind::Text;
      _blended.push_back(item);
    } else if (const auto* light = dynamic_cast<const platform::Light*>(c)) {
      // Lights past the eighth in tree order are dropped, which keeps Draw's fixed arrays and the
      // shader's within bounds.
      if (_lights.size() < static_cast<std::size_t>(kMaxLights)) _lights.push_back(LightItem{light, world});
    }
  }
  for (const auto& child : object.Children()) Collect(*child, world);
}

// Looks a text up by everything that changes its picture and renders it only on a miss. The
// returned pointer is good until the next call, which may empty the cache; DrawItem uses it for
// one draw and lets it go.
SceneRenderer::TextEntry* SceneRenderer::TextTexture(const platform::TextMesh& mesh) {
  const int pixels = mesh.fontSize > 0 ? mesh.fontSize : kDefaultTextPixels;
  TextKey key{mesh.text, pixels, PackColor(mesh.color), static_cast<int>(mesh.alignment)};
  if (auto it = _textCache.find(key); it != _textCache.end()) return it->second.get();
  // The whole cache goes at once when a new text meets 256 kept ones. Texts still on show are
  // simply rendered again when next drawn.
  if (_textCache.size() >= kMaxTextTextures) _textCache.clear();
  auto entry = std::make_unique<TextEntry>();
  entry->pixelSize = pixels;
  const TextBitmap bitmap = _text->Render(mesh.text, pixels, mesh.color, 0, mesh.alignment);
  // An empty or wrongly sized bitmap leaves the texture invalid, but the entry is still stored, so
  // a text that draws nothing isn't rendered anew on every frame.
  if (bitmap.width > 0 && bitmap.height > 0 &&
      bitmap.rgba.size() == static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 4) {
    entry->texture.Upload(bitmap.width, bitmap.height, bitmap.rgba.data());
  }
  TextEntry* result = entry.get();
  _textCache.emplace(std::move(key), std::move(entry));
  return result;
}

// Starts from an unlit white quad with no emission, and each kind replaces what differs. The
// static casts below rely on Collect having set the kind from a matching dynamic_cast.
void SceneRenderer::DrawItem(const Item& item) {
  const Program& p = *_program;
  glm::mat4 model = item.world;
  glm::vec4 color(1.0f);
  glm::vec3 emission(0.0f);
  const GlTexture* texture = &_white;
  const Mesh* mesh = _meshes[static_cast<std::size_t>(platform::MeshKind::Quad)].get();
  bool lit = false;

  switch (item.kind) {
    case Item::Kind::Mesh: {
      const auto& renderer = static_cast<const platform::MeshRenderer&>(*item.component);
      const auto kind = static_cast<std::size_t>(renderer.mesh);
      if (kind >= _meshes.size()) return;
      mesh = _meshes[kind].get();
      color = renderer.material.color;
      if (renderer.material.emissionEnabled) emission = glm::vec3(renderer.material.emissionColor);
      // A mesh without a usable texture keeps the white one and shows its plain colour, whereas a
      // sprite without one isn't drawn at all.
      if (const GlTexture* t = _textures.Get(renderer.material.texture)) texture = t;
      lit = true;
      break;
    }
    case Item::Kind::Sprite: {
      const auto& renderer = static_cast<const platform::SpriteRenderer&>(*item.component);
      texture = _textures.Get(renderer.sprite);
      if (texture == nullptr) return;
      color = renderer.color;
      break;
    }
    case Item::Kind::Text: {
      const auto& renderer = static_cast<const platform::TextMesh&>(*item.component);
      const TextEntry* entry = TextTexture(renderer);
      // The colour stays white for texts, because TextTexture has already drawn the text colour
      // into the picture; tinting here would apply it twice.
      if (entry == nullptr || !entry->texture.IsValid()) return;
      texture = &entry->texture;
      // One line of text is `characterSize` high in the object's space; the
      // alignment says which point of the text sits on the object.
      const float unitsPerPixel = renderer.characterSize / static_cast<float>(entry->pixelSize);
      glm::vec2 anchor(0.0f);  // the text's centre from the object, in text sizes
      switch (platform::HorizontalOf(renderer.alignment)) {
        case platform::HorizontalAlignment::Left:
          anchor.x = 0.5f;
          break;
        case platform::HorizontalAlignment::Center:
          break;
        case platform::HorizontalAlignment::Right:
          anchor.x = -0.5f;
          break;
      }
      switch (platform::VerticalOf(renderer.alignment)) {
        case platform::VerticalAlignment::Upper:
          anchor.y = -0.5f;
          break;
        case platform::VerticalAlignment::Middle:
          break;
        case platform::VerticalAlignment::Lower:
          anchor.y = 0.5f;
          break;
      }
      // With characterSize 1 and a font of 48 pixels, one pixel is 1/48 unit, so a texture of 96
      // by 48 pixels becomes 2 units wide and 1 high.
      const float width = static_cast<float>(texture->Width()) * unitsPerPixel;
      const float height = static_cast<float>(texture->Height()) * unitsPerPixel;
      // Scales the unit quad to the text's size, then shifts it by the anchor, all in the object's
      // space. For a 2 by 1 text aligned upper left the shift is (1, -0.5), so the quad spans x
      // from 0 to 2 and y from -1 to 0, with its top-left corner on the object.
      model = model * glm::mat4(glm::vec4(width, 0, 0, 0), glm::vec4(0, height, 0, 0), glm::vec4(0, 0, 1, 0),
                                glm::vec4(anchor.x * width, anchor.y * height, 0, 1));
      break;
    }
  }

  // Boxes are closed: their inner faces are culled, so a see-through box
  // blends once. Faces wind counter-clockwise seen from outside; a mirroring
  // scale turns that round.
  if (mesh == _meshes[static_cast<std::size_t>(platform::MeshKind::Box)].get()) {
    glEnable(GL_CULL_FACE);
    glFrontFace(glm::determinant(glm::mat3(model)) < 0.0f ? GL_CW : GL_CCW);
  } else {
    // Quads and planes have no thickness and must show from both sides; the fragment shader turns
    // their normal towards the camera.
    glDisable(GL_CULL_FACE);
  }
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
  if (lit) {
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling:
    // with a scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0). Unlit items skip it, as
    // the shader doesn't read the normal for them.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  }
  glUniform1i(p.lit, lit ? 1 : 0);
  glUniform4fv(p.color, 1, glm::value_ptr(color));
  glUniform3fv(p.emission, 1, glm::value_ptr(emission));
  texture->Bind(0);
  mesh->Draw();
}

// Leaves the state the interface pass expects after a 3D pass.
void SceneRenderer::EndPass() {
  // Depth writes aren't restored here: both callers turn them back on before this call.
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // DrawItem may have left clockwise winding behind after a mirrored box.
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

// Runs the same program, blend and depth settings as Draw, but with identity matrices and no
// lights. Without blending it can write colour and depth to the framebuffer, so the caller should
// expect to clear it afterwards.
void SceneRenderer::WarmUp(const GlTexture& other, bool blended) {
  if (!_initialized) return;
  const Program& p = *_program;
  p.shader.Use();
  const glm::mat4 identity(1.0f);
  glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(identity));
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(glm::mat3(1.0f)));
  glUniform3f(p.cameraPosition, 0.0f, 0.0f, 0.0f);
  glUniform1i(p.texture, 0);
  glUniform1i(p.lightCount, 0);
  glUniform1f(p.ambient, kAmbientUnlit);
  glUniform1i(p.lit, 1);
  // With alpha 0 the blended draws leave the colours beneath as they were.
  glUniform4f(p.color, 1.0f, 1.0f, 1.0f, 0.0f);
  glUniform3f(p.emission, 0.0f, 0.0f, 0.0f);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  if (blended) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glDepthMask(blended ? GL_FALSE : GL_TRUE);
  // The cast gives both elements of the braced list one type; without it a plain and a const
  // pointer would stand side by side and the list's type could not be deduced.
  for (const GlTexture* texture : {static_cast<const GlTexture*>(&_white), &other}) {
    texture->Bind(0);
    for (const auto& mesh : _meshes) {
      if (mesh.get() == _meshes[static_cast<std::size_t>(platform::MeshKind::Box)].get()) {
        glEnable(GL_CULL_FACE);
      } else {
        glDisable(GL_CULL_FACE);
      }
      mesh->Draw();
    }
  }
  glDepthMask(GL_TRUE);
  EndPass();
}

void SceneRenderer::Draw(platform::Engine& engine, const platform::Camera& camera, int width, int height) {
  if (!_initialized || width <= 0 || height <= 0) return;

  // The camera's projection, with its width refitted to this picture's
  // aspect (only the first row depends on the aspect, in both projections).
  glm::mat4 projection = camera.ProjectionMatrix();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float refit = std::abs(camera.aspect) > 1e-6f ? camera.aspect / aspect : 1.0f;
  // glm stores columns first, so index 0 of each column is the first row. That row is divided by
  // the aspect: a camera set to 16:9 drawing a 4:3 picture gets 1.778 / 1.333 = 1.333 times the
  // horizontal scale, so shapes keep their proportions.
  for (int column = 0; column < 4; ++column) projection[column][0] *= refit;
  // Has to come before the Collect calls, which measure every item's depth with this matrix.
  _view = camera.ViewMatrix();
  const glm::mat4 viewProjection = projection * _view;
  const glm::vec3 cameraPosition = camera.GetTransform().Position();

  _opaque.clear();
  _blended.clear();
  _lights.clear();
  for (const auto& root : engine.Roots()) Collect(*root, glm::mat4(1.0f));
  // Opaque things nearest first, so the depth test skips what they hide
  // instead of shading it and painting over it (equal depths keep the
  // scene's order).
  std::stable_sort(_opaque.begin(), _opaque.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
  // Farthest first, so nearer see-through things cover farther ones.
  std::stable_sort(_blended.begin(), _blended.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });

  const Program& p = *_program;
  p.shader.Use();
  glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(p.cameraPosition, 1, glm::value_ptr(cameraPosition));
  glUniform1i(p.texture, 0);

  std::array<glm::vec4, kMaxLights> positions{};
  std::array<glm::vec3, kMaxLights> directions{};
  std::array<glm::vec4, kMaxLights> colors{};
  int count = 0;
  for (const LightItem& item : _lights) {
    const platform::Light& light = *item.light;
    const bool point = light.type == platform::LightType::Point;
    positions[static_cast<std::size_t>(count)] = glm::vec4(glm::vec3(item.world[3]), point ? 1.0f : 0.0f);
    // A w of 0 leaves the translation out, so this is the object's own +Z axis in the world. If
    // scaling has shrunk it to nothing, plain +Z stands in, as normalizing a zero vector would
    // give NaN.
    const glm::vec3 forward(item.world * glm::vec4(0, 0, 1, 0));
    directions[static_cast<std::size_t>(count)] =
        glm::length(forward) > 0.0f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    // The range travels in w for the shader's falloff, (1 - t²)² with t the distance over the
    // range: a point light of range 10 gives 0.75² = 0.5625 of its light at distance 5.
    colors[static_cast<std::size_t>(count)] = glm::vec4(glm::vec3(light.color) * light.intensity, light.range);
    ++count;
  }
  glUniform1i(p.lightCount, count);
  glUniform1f(p.ambient, count > 0 ? kAmbientLit : kAmbientUnlit);
  // Array entries beyond the count keep older values, which does no harm because the shader loops
  // only up to uLightCount.
  if (count > 0) {
    glUniform4fv(p.lightPosition, count, glm::value_ptr(positions[0]));
    glUniform3fv(p.lightDirection, count, glm::value_ptr(directions[0]));
    glUniform4fv(p.lightColor, count, glm::value_ptr(colors[0]));
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Item& item : _opaque) DrawItem(item);

  // See-through items are still tested against the opaque depths but write none themselves, so one
  // can't hide another drawn after it.
  if (!_blended.empty()) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& item : _blended) DrawItem(item);
    // Clearing the depth buffer obeys this mask too, so leaving it off would make the next depth
    // clear do nothing.
    glDepthMask(GL_TRUE);
  }

  EndPass();
}

}  // namespace kestrova::desktop
