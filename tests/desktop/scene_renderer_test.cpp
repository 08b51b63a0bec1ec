/*
 * Draws small scenes through SceneRenderer into an offscreen framebuffer and compares pixels with
 * colours worked out from the geometry. The fixture builds the engine, the texture cache over it
 * and the renderer over that, then a target and one camera, and takes them apart while the context
 * is still current. A test adds objects, sets the camera and calls Render, which clears, draws,
 * reads back and saves the picture. Cases within one test share the engine, so objects of one case
 * are destroyed or switched off before the next. An unturned camera looks along +z, so larger z is
 * farther.
 */
#include "desktop/scene_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gl_test_context.h"
#include "desktop/gl_util.h"
#include "desktop/text_renderer.h"
#include "platform/asset_package.h"
#include "platform/engine.h"
#include "platform/scene3d.h"
#include "support/test_support.h"

namespace kestrova::desktop {
namespace {

using platform::GameObject;
using platform::MeshKind;

const glm::u8vec4 kRed(255, 0, 0, 255);
const glm::u8vec4 kGreen(0, 255, 0, 255);
const glm::u8vec4 kBlue(0, 0, 255, 255);
const glm::u8vec4 kWhite(255, 255, 255, 255);
const glm::u8vec4 kBlack(0, 0, 0, 255);

::testing::AssertionResult Near(glm::u8vec4 actual, glm::u8vec4 expected, int tolerance = 3) {
  for (int i = 0; i < 4; ++i) {
    // Each channel is judged by itself, alpha included: with a tolerance of 3, 102 against 105
    // passes and 102 against 106 does not.
    if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) {
      return ::testing::AssertionFailure()
             << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", " << int(actual.a)
             << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ", "
             << int(expected.a) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// The colours are listed row by row from the top and must number width * height, which is not
// checked here. A 2x2 picture gives 4 colours and 16 bytes.
platform::Texture MakeTexture(int width, int height, const std::vector<glm::u8vec4>& topDown) {
  platform::Texture texture;
  texture.width = width;
  texture.height = height;
  for (const glm::u8vec4& p : topDown) texture.pixels.insert(texture.pixels.end(), {p.r, p.g, p.b, p.a});
  return texture;
}

// Parent folders are made on the way, so a test can write straight into a content folder that does
// not exist yet. Binary mode keeps the bytes of a PNG as they are.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// A scene with a camera, drawn into a small offscreen target and read back.
class SceneRendererTest : public test::GlTest {
 protected:
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 96;

  void SetUp() override {
    test::GlTest::SetUp();
    // A skip in the base SetUp returns from that function alone. Without this check the lines
    // below would call GL with no context.
    if (IsSkipped()) return;
    _engine =
        std::make_unique<platform::Engine>(platform::EngineSettings{_dir.Path() / "content", _dir.Path() / "save", {}});
    // The cache refers to the engine and the renderer to the cache, so they are made in this order
    // and released in the opposite one.
    _cache = std::make_unique<TextureCache>(*_engine);
    _renderer = std::make_unique<SceneRenderer>(*_cache);
    std::string error;
    ASSERT_TRUE(_renderer->Initialize(error)) << error;
    ASSERT_TRUE(_target.Create(kWidth, kHeight, error)) << error;
    GameObject& cameraObject = _engine->CreateObject("Camera");
    // The engine owns the camera; this is a borrowed pointer. Tests that clear the scene must
    // spare the camera's object, or the pointer dangles in the next Render.
    _camera = &cameraObject.AddComponent<platform::Camera>();
  }

  // Everything that holds GL objects goes before the base class drops the context. The target is a
  // plain member whose destructor would run only after TearDown, so it is emptied here by
  // assigning a fresh one.
  void TearDown() override {
    _renderer.reset();
    _cache.reset();
    _engine.reset();
    _target = GlFramebuffer();
    test::GlTest::TearDown();
  }

  // The position is local, so with a parent it counts from that parent. The returned object
  // belongs to the engine or the parent and is gone once it is destroyed and flushed. A colour
  // with alpha below 1 makes the mesh a see-through one.
  GameObject& AddMesh(const std::string& name, glm::vec3 position, glm::vec4 color, MeshKind kind = MeshKind::Box,
                      GameObject* parent = nullptr) {
    GameObject& object = parent ? parent->AddChild(name) : _engine->CreateObject(name);
    object.GetTransform().SetLocalPosition(position);
    auto& renderer = object.AddComponent<platform::MeshRenderer>();
    renderer.mesh = kind;
    renderer.material.color = color;
    return object;
  }

  // Draws the scene as the camera sees it onto black; rows top to bottom.
  std::vector<std::uint8_t> Render(const std::string& pngName, int width = kWidth, int height = kHeight) {
    // The target is made anew only when the size changes, and it keeps the new size for later
    // calls in the same test.
    if (width != _target.Width() || height != _target.Height()) {
      std::string error;
      EXPECT_TRUE(_target.Create(width, height, error)) << error;
    }
    _target.Bind();
    // The clear is opaque, so a pixel nothing was drawn on equals kBlack with its alpha of 255.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _renderer->Draw(*_engine, *_camera, width, height);
    std::vector<std::uint8_t> pixels = test::ReadPixels(width, height);
    GlFramebuffer::Unbind();
    // GL keeps an error until it is asked for, so this one check covers the calls since the last
    // query, the clear and the draw among them.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The result is not looked at: the saved picture is an aid for people, and failing to write it
    // does not fail the test.
    test::SaveTestPng("scene_" + pngName, width, height, pixels);
    return pixels;
  }

  // The row length comes from the target as it is now, so the pixels must stem from the latest
  // Render; a picture of another width would be indexed wrongly.
  glm::u8vec4 At(const std::vector<std::uint8_t>& pixels, int x, int y) const {
    return test::PixelAt(pixels, _target.Width(), x, y);
  }
  glm::u8vec4 Centre(const std::vector<std::uint8_t>& pixels) const {
    return At(pixels, _target.Width() / 2, _target.Height() / 2);
  }

  // Declared first and so destroyed last: the folder is still there while the members that may use
  // its files go away.
  kestrova::test::TempDir _dir;
  std::unique_ptr<platform::Engine> _engine;
  std::unique_ptr<TextureCache> _cache;
  std::unique_ptr<SceneRenderer> _renderer;
  GlFramebuffer _target;
  platform::Camera* _camera = nullptr;
};

// Whatever way the camera stands, what is to its right shows on the right of
// the picture and what is above it at the top: nothing mirrored or flipped.
TEST_F(SceneRendererTest, PictureIsNeitherMirroredNorFlipped) {
  struct Case {
    const char* name;
    glm::vec3 position;
    glm::vec3 euler;
  };
  const Case cases[] = {
      {"ahead", {0, 0, 0}, {0, 0, 0}},         {"turned_right", {0, 0, 0}, {0, 90, 0}},
      {"looking_down", {0, 0, 0}, {90, 0, 0}}, {"turned_back", {1, 2, 3}, {0, 180, 0}},
      {"oblique", {3, -2, -4}, {20, -30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& root = _engine->CreateObject(std::string("Boxes_") + c.name);
    platform::Transform& eye = _camera->GetGameObject().GetTransform();
    eye.SetLocalPosition(c.position);
    eye.SetLocalEulerAngles(c.euler);
    // The boxes are placed along the camera's own axes, turned into the world by its rotation. The
    // same three screen positions therefore hold for each pose, and only a wrong view matrix can
    // move them.
    const glm::quat rotation = eye.Rotation();
    const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
    const glm::vec3 ahead = c.position + rotation * glm::vec3(0, 0, 6);
    AddMesh("Red", ahead - right * 1.5f, {1, 0, 0, 1}, MeshKind::Box, &root);
    AddMesh("Blue", ahead + right * 1.5f, {0, 0, 1, 1}, MeshKind::Box, &root);
    AddMesh("Green", ahead + up * 1.5f, {0, 1, 0, 1}, MeshKind::Box, &root);

    const auto pixels = Render(std::string("orientation_") + c.name);
    // With a 60 degree view, distance 6 spans about 3.46 units from the middle to the edge, which
    // is 48 pixels. A box centre 1.5 units out lands about 21 pixels from the middle, so 19 is
    // well inside the box.
    const int left = kWidth / 2 - 19, rightX = kWidth / 2 + 19, top = kHeight / 2 - 19;
    EXPECT_TRUE(Near(At(pixels, left, kHeight / 2), kRed));
    EXPECT_TRUE(Near(At(pixels, rightX, kHeight / 2), kBlue));
    EXPECT_TRUE(Near(At(pixels, kWidth / 2, top), kGreen));
    // No box stands below the middle, so a picture flipped top to bottom would show green here, at
    // row 66, the mirror of row 29.
    EXPECT_TRUE(Near(At(pixels, kWidth / 2, kHeight - 1 - (top)), kBlack));
    EXPECT_TRUE(Near(Centre(pixels), kBlack));
    // The root is switched off rather than destroyed; its boxes stay in the engine but no longer
    // show in the pictures of the next poses.
    root.SetActive(false);
  }
}

// A unit box keeps its shape in a wide picture: the camera's projection is
// refitted to the target's aspect, whatever aspect the camera holds.
TEST_F(SceneRendererTest, ProjectionFollowsTheTargetAspect) {
  AddMesh("Box", {0, 0, 4}, {1, 0, 0, 1});
  // Set on purpose to something other than the target's 160 / 80 = 2, so that a renderer using the
  // camera's own value is caught.
  _camera->aspect = 0.6f;
  const int width = 160, height = 80;
  const auto pixels = Render("aspect", width, height);
  int across = 0, down = 0;
  // The front face is 3.5 away, where the 80 rows span about 4.04 units, so the box covers about
  // 20 pixels both ways. With the aspect of 0.6 it would be about 66 across.
  for (int x = 0; x < width; ++x) across += Near(At(pixels, x, height / 2), kRed) ? 1 : 0;
  for (int y = 0; y < height; ++y) down += Near(At(pixels, width / 2, y), kRed) ? 1 : 0;
  // Without this an empty picture would pass, as 0 across equals 0 down.
  EXPECT_GT(down, 10);
  EXPECT_NEAR(across, down, 2);
}

// Depth testing: the near box covers the far one whichever is drawn first.
TEST_F(SceneRendererTest, NearBoxHidesFarBox) {
  for (const bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near object made first" : "far object made first");
    GameObject& root = _engine->CreateObject("Boxes");
    auto addNear = [&] { AddMesh("Near", {0, 0, 3}, {1, 0, 0, 1}, MeshKind::Box, &root); };
    auto addFar = [&] {
      // Scaled by 4, the far box has its front face at z = 4 and reaches about 42 pixels from the
      // middle, while the near one reaches about 17. Column 8 is 40 pixels out and so shows the
      // far box alone.
      AddMesh("Far", {0, 0, 6}, {0, 0, 1, 1}, MeshKind::Box, &root).GetTransform().SetLocalScale(glm::vec3(4));
    };
    if (nearFirst) {
      addNear();
      addFar();
    } else {
      addFar();
      addNear();
    }
    const auto pixels = Render(nearFirst ? "depth_near_first" : "depth_far_first");
    EXPECT_TRUE(Near(Centre(pixels), kRed));
    EXPECT_TRUE(Near(At(pixels, 8, kHeight / 2), kBlue));
    // Destroy and FlushDestroyed go together: after the flush this pair is gone, and the other
    // order is tested without its boxes in the scene.
    root.Destroy();
    _engine->FlushDestroyed();
  }
}

// A 2x2 picture on each mesh kind, seen from its front, reads the right way
// round, multiplied by the material colour.
TEST_F(SceneRendererTest, TextureShowsTheRightWayRoundTimesTheColour) {
  // Four different colours, so a mirrored, flipped or turned picture puts a wrong one in at least
  // one corner.
  const platform::Texture checker = MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
  // The texture is asked for as "checker": the cache adds the folder and the .png ending when it
  // looks for a loose file.
  WriteFile(_engine->ContentFolder() / "textures" / "checker.png", platform::EncodePng(checker));

  struct Case {
    const char* name;
    MeshKind mesh;
    glm::vec3 position;
    glm::vec3 cameraEuler;
    glm::vec4 color;
    std::array<glm::u8vec4, 4> expected;  // top-left, top-right, bottom-left, bottom-right
    // The last two fields have defaults, so rows that need no scale and no moved camera leave them
    // out.
    glm::vec3 scale{1.0f};
    glm::vec3 cameraPosition{0.0f};
  };
  // The camera stands in front of the face under test, so the corners read as given apart from the
  // tinted and the mirrored row. The tint multiplies channel by channel: red times (1, 0, 0) stays
  // red, green and blue become black, and white becomes red.
  const Case cases[] = {
      {"quad", MeshKind::Quad, {0, 0, 2}, {0, 0, 0}, {1, 1, 1, 1}, {kRed, kGreen, kBlue, kWhite}},
      {"box_front", MeshKind::Box, {0, 0, 2.5f}, {0, 0, 0}, {1, 1, 1, 1}, {kRed, kGreen, kBlue, kWhite}},
      {"plane_from_above", MeshKind::Plane, {0, -2, 0}, {90, 0, 0}, {1, 1, 1, 1}, {kRed, kGreen, kBlue, kWhite}},
      {"quad_tinted_red", MeshKind::Quad, {0, 0, 2}, {0, 0, 0}, {1, 0, 0, 1}, {kRed, kBlack, kBlack, kRed}},
      {"box_back",
       MeshKind::Box,
       {0, 0, 2.5f},
       {0, 180, 0},
       {1, 1, 1, 1},
       {kRed, kGreen, kBlue, kWhite},
       glm::vec3(1),
       {0, 0, 5}},
      {"box_right_side",
       MeshKind::Box,
       {0, 0, 0},
       {0, -90, 0},
       {1, 1, 1, 1},
       {kRed, kGreen, kBlue, kWhite},
       glm::vec3(1),
       {2.5f, 0, 0}},
      {"box_top", MeshKind::Box, {0, -2.5f, 0}, {90, 0, 0}, {1, 1, 1, 1}, {kRed, kGreen, kBlue, kWhite}},
      // A mirroring scale mirrors the picture, and still shows the outside.
      {"box_mirrored", MeshKind::Box, {0, 0, 2.5f}, {0, 0, 0}, {1, 1, 1, 1}, {kGreen, kRed, kWhite, kBlue}, {-1, 1, 1}},
  };
  // An orthographic view exactly one unit across: each quarter of the
  // picture is one texel.
  _camera->orthographic = true;
  // This is half the height of the view, so 0.5 shows one unit and a unit mesh fills the picture
  // exactly.
  _camera->orthographicSize = 0.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _camera->GetGameObject().GetTransform().SetLocalEulerAngles(c.cameraEuler);
    _camera->GetGameObject().GetTransform().SetLocalPosition(c.cameraPosition);
    GameObject& object = AddMesh(c.name, c.position, c.color, c.mesh);
    object.GetTransform().SetLocalScale(c.scale);
    object.GetComponent<platform::MeshRenderer>()->material.texture = "checker";
    const auto pixels = Render(std::string("texture_") + c.name);
    // Quarter points fall half a pixel off the texel centres: a little of
    // the neighbour is filtered in.
    const int q = kWidth / 4;
    // Pixel 24 has its centre at 24.5, half a pixel from the texel centre at 24, and a texel is 48
    // pixels wide. About 1% of the neighbour is mixed in each way, which takes 255 down to about
    // 250, hence a tolerance of 8.
    EXPECT_TRUE(Near(At(pixels, q, q), c.expected[0], 8)) << "top-left";
    EXPECT_TRUE(Near(At(pixels, 3 * q, q), c.expected[1], 8)) << "top-right";
    EXPECT_TRUE(Near(At(pixels, q, 3 * q), c.expected[2], 8)) << "bottom-left";
    EXPECT_TRUE(Near(At(pixels, 3 * q, 3 * q), c.expected[3], 8)) << "bottom-right";
    object.SetActive(false);
  }
}

// The far clip plane cuts what lies beyond it (the stage clear sets it to 1
// to hide the room).
TEST_F(SceneRendererTest, FarClipPlaneHidesWhatLiesBeyond) {
  AddMesh("Box", {0, 0, 5}, {1, 0, 0, 1});
  struct Case {
    float farClipPlane;
    bool visible;
  };
  // The box at z = 5 has its front face at 4.5, so the limits 4.4 and 4.6 lie just either side of
  // it. At 4.6 most of the box is cut away, but the face the camera sees remains.
  for (const Case c : {Case{1.0f, false}, Case{4.4f, false}, Case{4.6f, true}, Case{1000.0f, true}}) {
    SCOPED_TRACE("far clip plane " + std::to_string(c.farClipPlane));
    _camera->farClipPlane = c.farClipPlane;
    const auto pixels = Render("far_clip_" + std::to_string(static_cast<int>(c.farClipPlane * 10)));
    EXPECT_TRUE(Near(Centre(pixels), c.visible ? kRed : kBlack));
  }
}

// Only what is active in the hierarchy, with its renderer enabled, is drawn.
TEST_F(SceneRendererTest, InactiveObjectsAreNotDrawn) {
  struct Case {
    const char* name;
    // Runs after the box is made and before the picture is drawn, so a row changes objects that
    // are already in the scene.
    std::function<void(GameObject& parent, GameObject& box)> change;
    bool visible;
  };
  const Case cases[] = {
      {"all_active", [](GameObject&, GameObject&) {}, true},
      {"object_inactive", [](GameObject&, GameObject& box) { box.SetActive(false); }, false},
      {"parent_inactive", [](GameObject& parent, GameObject&) { parent.SetActive(false); }, false},
      {"renderer_disabled",
       [](GameObject&, GameObject& box) { box.GetComponent<platform::MeshRenderer>()->SetEnabled(false); }, false},
      {"parent_reactivated",
       [](GameObject& parent, GameObject&) {
         // Switching the parent off and on must bring the child back, so the child's own active
         // state may not be lost on the way.
         parent.SetActive(false);
         parent.SetActive(true);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = _engine->CreateObject(std::string("Parent_") + c.name);
    GameObject& box = AddMesh("Box", {0, 0, 5}, {1, 0, 0, 1}, MeshKind::Box, &parent);
    c.change(parent, box);
    const auto pixels = Render(std::string("active_") + c.name);
    EXPECT_TRUE(Near(Centre(pixels), c.visible ? kRed : kBlack));
    parent.Destroy();
    _engine->FlushDestroyed();
  }
}

// Lights brighten the faces they reach; a scene without an enabled light
// shows its colours as they are; emission adds its colour.
TEST_F(SceneRendererTest, LightsAndEmissionShadeTheFrontFace) {
  // Returns a pointer to a light the engine owns, so that a row can disable it at once. The
  // pointer is good until the scene is cleared at the end of the row.
  auto light = [this](platform::LightType type, glm::vec3 position, glm::vec3 euler, float intensity, float range) {
    GameObject& object = _engine->CreateObject("Light");
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalEulerAngles(euler);
    auto& l = object.AddComponent<platform::Light>();
    l.type = type;
    l.intensity = intensity;
    l.range = range;
    return &l;
  };
  using platform::LightType;
  struct Case {
    const char* name;
    std::function<void()> setUp;
    glm::vec4 emission;  // w = 0: emission off
    // For a lit row this is (0.35 + light) * 0.4 * 255: 36 with ambient alone, 87 with a light of
    // 0.5 and 138 with one of 1. Without an enabled light it is 0.4 * 255 = 102, and emission adds
    // 0.5 to red, giving 0.9 * 255, about 230.
    glm::u8vec4 expected;
  };
  // The box is grey 0.4; lit scenes add an ambient 0.35.
  const Case cases[] = {
      {"no_light", [] {}, {0, 0, 0, 0}, {102, 102, 102, 255}},
      {"light_disabled",
       [&] { light(LightType::Directional, {}, {}, 1, 0)->SetEnabled(false); },
       {0, 0, 0, 0},
       {102, 102, 102, 255}},
      {"directional_onto_face",
       [&] { light(LightType::Directional, {}, {}, 0.5f, 0); },
       {0, 0, 0, 0},
       {87, 87, 87, 255}},
      {"directional_from_behind",
       [&] {
         // Turned by 180 degrees the light shines towards the camera and meets the back of the
         // box. The front face must get nothing from it, not a negative amount, and so keeps the
         // ambient 36.
         light(LightType::Directional, {}, {0, 180, 0}, 1, 0);
       },
       {0, 0, 0, 0},
       {36, 36, 36, 255}},
      {"point_in_range",
       [&] {
         // The light sits at the camera, 4.5 from the face. The range of 1000 makes the falloff
         // over that distance too small to show, while the range of 2 in the next point row does
         // not reach the face.
         light(LightType::Point, {0, 0, 0}, {}, 1, 1000);
       },
       {0, 0, 0, 0},
       {138, 138, 138, 255}},
      {"point_out_of_range",
       [&] {
         light(LightType::Point, {0, 0, 0}, {}, 1, 2);
       },
       {0, 0, 0, 0},
       {36, 36, 36, 255}},
      {"emission", [] {}, {0.5f, 0, 0, 1}, {230, 102, 102, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& box = AddMesh("Box", {0, 0, 5}, {0.4f, 0.4f, 0.4f, 1});
    auto& material = box.GetComponent<platform::MeshRenderer>()->material;
    // Here w is just a switch and is not passed on: the material gets the three colour channels
    // with an alpha of 1.
    material.emissionEnabled = c.emission.w > 0;
    material.emissionColor = glm::vec4(glm::vec3(c.emission), 1);
    c.setUp();
    const auto pixels = Render(std::string("light_") + c.name);
    EXPECT_TRUE(Near(Centre(pixels), c.expected, 4));
    // The camera's root is spared because _camera points into it. Lights are roots too, so they
    // have to go as well or they would shade the next row. The flush waits until the loop is done,
    // as it may change the list being walked.
    for (const auto& root : _engine->Roots()) {
      if (root.get() != &_camera->GetGameObject()) root->Destroy();
    }
    _engine->FlushDestroyed();
  }
}

// Opaque meshes are drawn nearest first, so what they hide is never shaded:
// two walls filling the picture shade each pixel once, whichever was made
// first, and the nearer one shows.
TEST_F(SceneRendererTest, OpaqueMeshesDrawNearestFirst) {
  struct Case {
    const char* name;
    bool nearMadeFirst;
  };
  const Case cases[] = {{"near_made_first", true}, {"far_made_first", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto wall = [this](const char* name, float z, glm::vec4 color) {
      // At distance 6 the view is about 6.9 units across, so a quad scaled to 20 fills the picture
      // at either depth.
      AddMesh(name, {0, 0, z}, color, MeshKind::Quad).GetTransform().SetLocalScale(glm::vec3(20, 20, 1));
    };
    if (c.nearMadeFirst) wall("Near", 3, {1, 0, 0, 1});
    wall("Far", 6, {0, 0, 1, 1});
    if (!c.nearMadeFirst) wall("Near", 3, {1, 0, 0, 1});
    GLuint query = 0;
    glGenQueries(1, &query);
    // The query counts samples that pass the depth test while it is open. Clearing does not count,
    // so Render can be wrapped whole.
    glBeginQuery(GL_SAMPLES_PASSED, query);
    const auto pixels = Render(std::string("front_to_back_") + c.name);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint shaded = 0;
    // Asking for the result waits until the GPU has finished counting, so no polling is needed.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &shaded);
    glDeleteQueries(1, &query);
    // 96 * 96 = 9216 when the near wall is drawn first and hides the far one. Drawn far to near,
    // both walls would pass everywhere and the count would be 18432.
    EXPECT_EQ(shaded, static_cast<GLuint>(kWidth * kHeight)) << "fragments that passed the depth test";
    EXPECT_TRUE(Near(Centre(pixels), kRed));
    for (const auto& root : _engine->Roots()) {
      if (root.get() != &_camera->GetGameObject()) root->Destroy();
    }
    _engine->FlushDestroyed();
  }
}

// See-through meshes and sprites blend over what is behind them, farthest
// first whatever order they were made in, and hide behind opaque meshes.
TEST_F(SceneRendererTest, SpritesBlendBackToFront) {
  // A single white pixel leaves the sprite's own colour unchanged, so the expected values follow
  // from the tints alone.
  WriteFile(_engine->ContentFolder() / "textures" / "white.png", platform::EncodePng(MakeTexture(1, 1, {kWhite})));
  auto sprite = [this](const std::string& name, float z, glm::vec4 color, const std::string& picture = "white") {
    GameObject& object = _engine->CreateObject(name);
    object.GetTransform().SetLocalPosition({0, 0, z});
    auto& renderer = object.AddComponent<platform::SpriteRenderer>();
    renderer.sprite = picture;
    renderer.color = color;
  };
  auto glass = [this](const std::string& name, float z, glm::vec4 color) { AddMesh(name, {0, 0, z}, color); };
  struct Case {
    const char* name;
    std::function<void()> setUp;
    glm::u8vec4 expected;
  };
  // Behind everything: an opaque blue wall. Half red over half green over
  // blue gives (128, 64, 64); the wrong order would give (64, 128, 64).
  const Case cases[] = {
      {"near_made_first",
       [&] {
         // Step by step: the wall is (0, 0, 255), half green over it gives (0, 128, 128), and half
         // red over that gives (128, 64, 64).
         sprite("Red", 2, {1, 0, 0, 0.5f});
         sprite("Green", 3, {0, 1, 0, 0.5f});
       },
       {128, 64, 64, 255}},
      {"far_made_first",
       [&] {
         sprite("Green", 3, {0, 1, 0, 0.5f});
         sprite("Red", 2, {1, 0, 0, 0.5f});
       },
       {128, 64, 64, 255}},
      {"see_through_box_and_sprite",
       [&] {
         sprite("Red", 2, {1, 0, 0, 0.5f});
         // The line of sight crosses both the front and the back of this box, but the expected
         // colour holds green once. If both faces blended, the result would be about (128, 96,
         // 32).
         glass("Glass", 3, {0, 1, 0, 0.5f});
       },
       {128, 64, 64, 255}},
      {"sprite_behind_the_wall",
       [&] {
         // Fully red at z = 9 behind the wall at 6: sprites are tested against the depth that
         // opaque meshes left, so nothing of it shows.
         sprite("Red", 9, {1, 0, 0, 1});
       },
       kBlue},
      {"unknown_picture",
       [&] {
         // A picture that cannot be found leaves the sprite undrawn; a plain red square in its
         // place would fail this row.
         sprite("Red", 2, {1, 0, 0, 1}, "no_such_picture");
       },
       kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddMesh("Wall", {0, 0, 6}, {0, 0, 1, 1}).GetTransform().SetLocalScale(glm::vec3(10, 10, 1));
    c.setUp();
    const auto pixels = Render(std::string("blend_") + c.name);
    EXPECT_TRUE(Near(Centre(pixels), c.expected, 4));
    for (const auto& root : _engine->Roots()) {
      if (root.get() != &_camera->GetGameObject()) root->Destroy();
    }
    _engine->FlushDestroyed();
  }
}

// Texture names resolve to a registered render texture first, then to the
// loaded packages, then to a loose file; misses are retried once the loaded
// packages change, and logged once.
TEST_F(SceneRendererTest, TextureCacheResolvesNamesInOrder) {
  // Each source has a picture of its own size, so the size tells where a texture came from: 3x1
  // and 1x3 from the packages, 2x2 from the loose file, 5x5 from the render target.
  const std::filesystem::path packageFile = _dir.Path() / "ab_x";
  ASSERT_TRUE(platform::WriteAssetPackage(
      packageFile, {{"pictures/shared.png", platform::EncodePng(MakeTexture(3, 1, {kRed, kRed, kRed}))}}));
  const std::filesystem::path lateFile = _dir.Path() / "ab_late";
  ASSERT_TRUE(platform::WriteAssetPackage(lateFile,
                                          {{"late.png", platform::EncodePng(MakeTexture(1, 3, {kRed, kRed, kRed}))}}));
  WriteFile(_engine->ContentFolder() / "textures" / "shared.png",
            platform::EncodePng(MakeTexture(2, 2, {kBlue, kBlue, kBlue, kBlue})));
  ASSERT_NE(_engine->Packages().Load("ab_x", packageFile), nullptr);
  GlFramebuffer renderTarget;
  std::string error;
  ASSERT_TRUE(renderTarget.Create(5, 5, error)) << error;

  // A missing texture counts as (0, 0), a size none of the sources has.
  auto size = [this](const std::string& name) {
    const GlTexture* texture = _cache->Get(name);
    return texture ? glm::ivec2(texture->Width(), texture->Height()) : glm::ivec2(0);
  };
  EXPECT_EQ(size("shared"), glm::ivec2(3, 1)) << "the package before the file";
  EXPECT_EQ(_cache->Get("shared"), _cache->Get("shared")) << "kept, not made again";
  EXPECT_EQ(size("ab_x/shared"), glm::ivec2(3, 1));
  // A name with a package in front is looked up in that package alone: the loose shared.png
  // exists, yet it does not stand in for it.
  EXPECT_EQ(size("ab_other/shared"), glm::ivec2(0));

  // The cache hands out the framebuffer's own texture, not a copy, so the target must outlive its
  // registration. Unregistering brings the package's picture back under the same name.
  _cache->RegisterRenderTexture("shared", renderTarget);
  EXPECT_EQ(_cache->Get("shared"), &renderTarget.ColorTexture()) << "a render texture before everything";
  _cache->UnregisterRenderTexture("shared");
  EXPECT_EQ(size("shared"), glm::ivec2(3, 1));

  ASSERT_TRUE(_engine->Packages().Unload("ab_x", false));
  EXPECT_EQ(size("shared"), glm::ivec2(2, 2)) << "the file once the package is gone";

  // The capture starts before the first miss, since the repeated lookup is expected to log nothing
  // more.
  kestrova::test::LogCapture log;
  EXPECT_EQ(_cache->Get("late"), nullptr);
  EXPECT_EQ(_cache->Get("late"), nullptr);
  EXPECT_EQ(_cache->Get(""), nullptr);
  int lines = 0;
  for (const std::string& line : log.Lines()) lines += line.find("\"late\"") != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 1) << "a miss is logged once";

  // The cache remembers "late" as missing by now, so this load has to make it look again.
  ASSERT_NE(_engine->Packages().Load("ab_late", lateFile), nullptr);
  EXPECT_EQ(size("late"), glm::ivec2(1, 3)) << "found once its package loads";
  ASSERT_TRUE(_engine->Packages().Unload("ab_late", true));
  EXPECT_EQ(size("late"), glm::ivec2(0)) << "gone with its package's objects";
}

// Text meshes draw their text in their colour, one line `characterSize`
// high; without a text renderer they are skipped.
TEST_F(SceneRendererTest, TextMeshesDrawThroughTheTextRenderer) {
  TextRenderer text;
  std::string error;
  if (!text.Initialize(error)) GTEST_SKIP() << "no font: " << error;
  GameObject& object = _engine->CreateObject("Label");
  object.GetTransform().SetLocalPosition({0, 0, 4});
  auto& mesh = object.AddComponent<platform::TextMesh>();
  mesh.color = {1, 0, 0, 1};
  mesh.fontSize = 32;
  mesh.characterSize = 0.5f;

  // The columns and rows holding lit pixels, and whether any is not red.
  struct Extent {
    int width = 0;
    int height = 0;
    bool onlyRed = true;
    // The maximum starts at -1, below the first column and row, which marks an extent without a
    // lit pixel.
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
  };
  auto measure = [this](const std::vector<std::uint8_t>& pixels) {
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
    bool onlyRed = true;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const glm::u8vec4 p = At(pixels, x, y);
        // Faint pixels at the smoothed edges of a glyph are left out, as they would widen the
        // extent by differing amounts.
        if (p.r < 40 && p.g < 40 && p.b < 40) continue;
        onlyRed = onlyRed && p.g < 8 && p.b < 8;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    // Both ends are counted, hence the + 1: lit columns 40 to 47 are 8 wide.
    return maxX < 0 ? Extent{} : Extent{maxX - minX + 1, maxY - minY + 1, onlyRed, minX, maxX, minY, maxY};
  };

  // The mesh is complete at this point, so an empty picture can only come from the absent text
  // renderer.
  mesh.text = "8";
  EXPECT_EQ(measure(Render("text_skipped")).width, 0) << "no text renderer: nothing drawn";

  _renderer->SetTextRenderer(&text);
  const Extent one = measure(Render("text_one"));
  mesh.text = "88";
  const Extent two = measure(Render("text_two"));
  mesh.text = "8888";
  const Extent four = measure(Render("text_four"));
  EXPECT_TRUE(one.onlyRed);
  EXPECT_TRUE(four.onlyRed);
  ASSERT_GT(one.width, 0);
  // Each more digit adds one advance: the text is not squeezed to a size.
  const int advance = two.width - one.width;
  EXPECT_GT(advance, 2);
  // With a digit's ink w and an advance a, the widths are w, w + a and w + 3a, so going from two
  // to four digits adds 2a. Rounding to whole pixels accounts for the tolerance.
  EXPECT_NEAR(four.width - two.width, 2 * advance, 3);
  EXPECT_NEAR(four.height, one.height, 2);
  // A line 0.5 high at distance 4 with a 60 degree view: about 0.108 of the
  // picture's height; the digit's ink is most of its line.
  EXPECT_GT(one.height, kHeight * 0.108 * 0.5);
  // The line is about 0.108 * 96 = 10.4 pixels high, so the digit has to measure between about 5.2
  // and 12.5.
  EXPECT_LT(one.height, kHeight * 0.108 * 1.2);

  // The alignment says which point of the text sits on the object (here the
  // picture's centre).
  using platform::TextAlignment;
  struct Case {
    TextAlignment alignment;
    int side;    // -1: the text lies left of the centre, 0: across it, 1: right of it
    int height;  // -1: above the centre, 0: across it, 1: below it
  };
  const Case cases[] = {
      {TextAlignment::UpperLeft, 1, 1},   {TextAlignment::MiddleCenter, 0, 0}, {TextAlignment::LowerRight, -1, -1},
      {TextAlignment::UpperCenter, 0, 1}, {TextAlignment::MiddleRight, -1, 0}, {TextAlignment::LowerLeft, 1, -1},
  };
  const int cx = kWidth / 2, cy = kHeight / 2;
  // One pixel of slack lets ink touch the centre. At centre 48, a span from 47 on counts as right
  // or below, one ending by 49 as left or above, and one such as 30 to 66 as across.
  auto placement = [](int low, int high, int centre) {
    if (low >= centre - 1) return 1;
    if (high <= centre + 1) return -1;
    return 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("alignment " + std::to_string(static_cast<int>(c.alignment)));
    mesh.alignment = c.alignment;
    const Extent e = measure(Render("text_aligned_" + std::to_string(static_cast<int>(c.alignment))));
    ASSERT_GT(e.width, 0);
    // The alignment names the corner or edge of the text that sits on the object, so the text
    // extends the other way: UpperLeft puts it right of the centre and below. Rows count
    // downwards, which makes 1 mean below in the height check.
    EXPECT_EQ(placement(e.minX, e.maxX, cx), c.side) << e.minX << ".." << e.maxX;
    EXPECT_EQ(placement(e.minY, e.maxY, cy), c.height) << e.minY << ".." << e.maxY;
  }
}

}  // namespace
}  // namespace kestrova::desktop
