/*
 * Checks the camera, light, renderer, text and collider components against values computed by hand
 * and against scene text. The camera tests share a fixture that owns an engine: a CameraSetup goes
 * into MakeCamera, which returns a live Camera whose rays, viewport points or matrices are then
 * compared through Near. Two further tests build their own engine, load JSON scenes and read the
 * resulting fields or the reported errors. World space here is left-handed, with +Z ahead of an
 * unrotated camera, +X to its right and +Y up.
 */
#include "platform/scene3d.h"

#include <cmath>
#include <string>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>
#include <glm/vector_relational.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "platform/fields.h"

namespace kestrova::platform {
namespace {

using ::testing::HasSubstr;
using test::EngineHarness;

// Compares component by component with an absolute tolerance, so one stray axis fails the whole
// vector. A NaN component also fails, because less-than-or-equal is false for NaN. On failure both
// vectors are printed in full, which a plain boolean check would not do.
template <class Vec>
::testing::AssertionResult Near(const Vec& actual, const Vec& expected, float tolerance = 1e-4f) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vec(tolerance)))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << glm::to_string(actual) << " is not " << glm::to_string(expected);
}

// Filled positionally by the tests, as in {{0, 1, -10}, {0, 90, 0}, 90.0f, 1.0f}, so the order of
// the members matters: swapping the two vectors or two of the floats would still compile. Trailing
// members left out keep the defaults below.
struct CameraSetup {
  glm::vec3 position{0.0f};
  // Degrees around X, Y and Z, handed to the transform as local Euler angles.
  glm::vec3 euler{0.0f};
  // Full vertical angle in degrees; the expected rays use the tangent of half of it.
  float fieldOfView = 60.0f;
  // Width over height, here 0.6, so the default view is taller than it is wide.
  float aspect = 480.0f / 800.0f;
  bool orthographic = false;
  // Half the height of the orthographic view: with size 5 and aspect 2 the view reaches 5 up or
  // down and 10 to either side.
  float orthographicSize = 5.0f;
};

class CameraTest : public ::testing::Test {
 protected:
  // Adds a new object to the fixture's engine on each call, so cameras from earlier loop passes
  // are still there when later ones are made. The clip planes are not part of the setup and stay
  // at the component's defaults, which the expected near distance of 0.3 relies on.
  Camera& MakeCamera(const CameraSetup& s) {
    // The counter is raised before use, giving "Camera 1", "Camera 2" and so on, so names stay
    // distinct within a test.
    GameObject& object = h.engine.CreateObject("Camera " + std::to_string(++_count));
    object.GetTransform().SetLocalPosition(s.position);
    object.GetTransform().SetLocalEulerAngles(s.euler);
    Camera& camera = object.AddComponent<Camera>();
    camera.fieldOfView = s.fieldOfView;
    camera.aspect = s.aspect;
    camera.orthographic = s.orthographic;
    camera.orthographicSize = s.orthographicSize;
    return camera;
  }

  EngineHarness h;

 private:
  // Starts again at 0 for each test, since GoogleTest builds a fresh fixture object every time.
  int _count = 0;
};

// Worked out by hand from the camera's axes. Yaw 90 (Euler Y): forward +X,
// right -Z, up +Y. Pitch 90 (Euler X): forward -Y, up +Z, right +X. Euler
// (30, 90, 0): forward (cos30, -sin30, 0), up (sin30, cos30, 0), right -Z.
// A perspective ray leaves the near plane (0.3) at nearClipPlane times its
// unit-depth direction right*x*tan(fov/2)*aspect + up*y*tan(fov/2) + forward.
TEST_F(CameraTest, ViewportPointToRayThroughCentreAndCorners) {
  // Length of a corner direction at 90 degrees and aspect 1: tan(45) is 1, so right, up and
  // forward add up with weight 1 each, giving sqrt(1 + 1 + 1).
  const float s3 = std::sqrt(3.0f);
  const float c30 = std::sqrt(3.0f) / 2.0f;
  // The origin is a world position on the near plane, and the direction is expected to have unit
  // length, hence the divisions by s3 and sqrt(6) in the table.
  struct Case {
    const char* name;
    CameraSetup camera;
    glm::vec2 viewport;
    glm::vec3 origin;
    glm::vec3 direction;
  };
  const CameraSetup yawed{{0, 1, -10}, {0, 90, 0}, 90.0f, 1.0f};
  const CameraSetup pitchedYawed{{0, 0, 0}, {30, 90, 0}, 90.0f, 1.0f};
  // Aspect 2 doubles the sideways part. Bottom left is -2 right, -1 up and 1 forward, or (-2, -1,
  // -1) in world axes; times 0.3 and added to (0, 10, 0) it gives the origin (-0.6, 9.7, -0.3).
  const CameraSetup lookingDown{{0, 10, 0}, {90, 0, 0}, 90.0f, 2.0f};
  const CameraSetup defaults{};  // 60 degrees, 480 / 800
  // Orthographic rays stay parallel to forward, and the viewport moves their origin instead.
  // Bottom right is 5 down and 5 * 2 = 10 along -Z, so the origin is (0.3, -5, -20).
  const CameraSetup ortho{{0, 0, -10}, {0, 90, 0}, 60.0f, 2.0f, true, 5.0f};
  const float t30 = std::tan(glm::radians(30.0f));
  const Case cases[] = {
      {"yawed centre", yawed, {0.5f, 0.5f}, {0.3f, 1, -10}, {1, 0, 0}},
      {"yawed top right", yawed, {1, 1}, {0.3f, 1.3f, -10.3f}, glm::vec3(1, 1, -1) / s3},
      {"yawed bottom left", yawed, {0, 0}, {0.3f, 0.7f, -9.7f}, glm::vec3(1, -1, 1) / s3},
      {"pitched centre", pitchedYawed, {0.5f, 0.5f}, glm::vec3(c30, -0.5f, 0) * 0.3f, {c30, -0.5f, 0}},
      {"pitched bottom right", pitchedYawed, {1, 0}, glm::vec3(c30 - 0.5f, -0.5f - c30, -1) * 0.3f,
       glm::vec3(c30 - 0.5f, -0.5f - c30, -1) / s3},
      {"down bottom left", lookingDown, {0, 0}, {-0.6f, 9.7f, -0.3f}, glm::vec3(-2, -1, -1) / std::sqrt(6.0f)},
      {"defaults top right", defaults, {1, 1}, glm::vec3(0.6f * t30, t30, 1) * 0.3f,
       glm::normalize(glm::vec3(0.6f * t30, t30, 1))},
      {"ortho centre", ortho, {0.5f, 0.5f}, {0.3f, 0, -10}, {1, 0, 0}},
      {"ortho bottom right", ortho, {1, 0}, {0.3f, -5, -20}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ray ray = MakeCamera(c.camera).ViewportPointToRay(c.viewport);
    EXPECT_TRUE(Near(ray.origin, c.origin));
    EXPECT_TRUE(Near(ray.direction, c.direction));
  }
}

TEST_F(CameraTest, WorldToViewportPointByHand) {
  // Unrotated at the origin, 90 degrees, square: x / z and y / z span -1..1.
  Camera& camera = MakeCamera({{0, 0, 0}, {0, 0, 0}, 90.0f, 1.0f});
  // x / z is 1 / 2, and (0.5 + 1) / 2 maps it from -1..1 to 0.75. The third component is the
  // distance ahead of the camera itself, not of the near plane and not a normalised depth.
  EXPECT_TRUE(Near(camera.WorldToViewportPoint({1, 0, 2}), glm::vec3(0.75f, 0.5f, 2)));
  EXPECT_TRUE(Near(camera.WorldToViewportPoint({-4, 4, 4}), glm::vec3(0, 1, 4)));
  // Behind the camera the depth is negative.
  EXPECT_LT(camera.WorldToViewportPoint({0, 0, -3}).z, 0.0f);
  // Yawed 90 at (0, 1, -10): a point 5 ahead is straight in the middle.
  Camera& yawed = MakeCamera({{0, 1, -10}, {0, 90, 0}, 90.0f, 1.0f});
  EXPECT_TRUE(Near(yawed.WorldToViewportPoint({5, 1, -10}), glm::vec3(0.5f, 0.5f, 5)));
  // 5 to the right at depth 5 is a ratio of 1, the right edge of the view.
  EXPECT_TRUE(Near(yawed.WorldToViewportPoint({5, 1, -15}), glm::vec3(1, 0.5f, 5)));  // -Z is its right
}

// Rays are built from the camera's axes, viewport points through its
// matrices: the round trip checks the two agree.
TEST_F(CameraTest, WorldToViewportPointRoundTrip) {
  const CameraSetup setups[] = {
      {{0, 1, -10}, {0, 90, 0}, 60.0f, 480.0f / 800.0f},
      {{3, -2, 7}, {30, 200, 15}, 45.0f, 16.0f / 9.0f},
      {{1, 2, 3}, {-20, 10, 0}, 60.0f, 1.5f, true, 4.0f},
  };
  const glm::vec2 points[] = {{0.5f, 0.5f}, {0, 0}, {1, 1}, {0.25f, 0.8f}, {0.9f, 0.1f}};
  for (const auto& setup : setups) {
    Camera& camera = MakeCamera(setup);
    // World-space view direction, needed to turn a distance along a slanted ray into a depth.
    const glm::vec3 forward = camera.GetTransform().Rotation() * glm::vec3(0, 0, 1);
    for (const glm::vec2 p : points) {
      // Distance 0 tests the ray's own origin, which lies on the near plane.
      for (const float distance : {0.0f, 2.5f, 40.0f}) {
        SCOPED_TRACE(glm::to_string(setup.euler) + " " + glm::to_string(p) + " at " + std::to_string(distance));
        const Ray ray = camera.ViewportPointToRay(p);
        const glm::vec3 back = camera.WorldToViewportPoint(ray.GetPoint(distance));
        EXPECT_TRUE(Near(glm::vec2(back), p, 1e-4f));
        // Off-centre perspective rays are slanted, so travelling a distance along them gains less
        // depth than that; the dot product gives the share along forward. For the orthographic
        // setup it is 1, and the depth is simply near plane plus distance.
        const float depth = camera.nearClipPlane + distance * glm::dot(ray.direction, forward);
        EXPECT_NEAR(back.z, depth, 1e-3f);
      }
    }
  }
}

TEST_F(CameraTest, MatricesAreLeftHandedWithOpenGlDepth) {
  for (const bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    Camera& camera = MakeCamera({{0, 1, -10}, {0, 90, 0}, 60.0f, 1.0f, orthographic});
    // MakeCamera does not set the clip planes, so they are set here before the projection is read.
    // The probe points below sit at x = 0.5 and x = 50 to match, as the camera is at x = 0 looking
    // along +X.
    camera.nearClipPlane = 0.5f;
    camera.farClipPlane = 50.0f;
    const glm::mat4 view = camera.ViewMatrix();
    EXPECT_TRUE(Near(glm::vec3(view * glm::vec4(0, 1, -10, 1)), glm::vec3(0)));
    EXPECT_TRUE(Near(glm::vec3(view * glm::vec4(7, 1, -10, 1)), glm::vec3(0, 0, 7)));   // ahead
    EXPECT_TRUE(Near(glm::vec3(view * glm::vec4(0, 1, -12, 1)), glm::vec3(2, 0, 0)));   // right
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * view;
    const glm::vec4 nearPoint = viewProjection * glm::vec4(0.5f, 1, -10, 1);
    const glm::vec4 farPoint = viewProjection * glm::vec4(50, 1, -10, 1);
    // Dividing by w gives normalised device depth, -1 at the near plane and 1 at the far plane.
    // The same check serves both projections, since w is 1 in the orthographic case.
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
  }
}

TEST_F(CameraTest, ScaleAndParentsMoveTheView) {
  GameObject& rig = h.engine.CreateObject("Rig");
  rig.GetTransform().SetLocalPosition({10, 0, 0});
  rig.GetTransform().SetLocalEulerAngles({0, 90, 0});
  // The eye's local offset of 1 becomes 3 after scaling, and the yaw turns it onto +X, so the eye
  // ends at x = 10 + 3 = 13. Adding the unscaled near distance of 0.3 gives 13.3; a scaled one
  // would give 13.9.
  rig.GetTransform().SetLocalScale({3, 3, 3});
  GameObject& eye = rig.AddChild("Eye");
  eye.GetTransform().SetLocalPosition({0, 0, 1});  // 3 ahead of the rig, along +X
  Camera& camera = eye.AddComponent<Camera>();
  camera.fieldOfView = 90.0f;
  camera.aspect = 1.0f;
  const Ray ray = camera.ViewportPointToRay({0.5f, 0.5f});
  EXPECT_TRUE(Near(ray.origin, glm::vec3(13.3f, 0, 0)));  // scale moves the eye, but not the near plane
  EXPECT_TRUE(Near(ray.direction, glm::vec3(1, 0, 0)));
}

TEST(Scene3dComponents, ReadFromSceneFile) {
  EngineHarness h;
  // The values are chosen to differ from the defaults where these tests show them, such as light
  // intensity 2 against 1, so a field the loader skipped would show up. The light has no "enabled"
  // key and must come out enabled.
  const std::string text = R"({
    "format": "kestrova-scene", "version": 1,
    "objects": [{"name": "Room", "components": [
      {"type": "Camera", "enabled": false, "fieldOfView": 45, "nearClipPlane": 0.1, "farClipPlane": 30,
       "orthographic": true, "orthographicSize": 2, "aspect": 1.5, "targetTexture": "ItemView"},
      {"type": "Light", "lightType": 1, "intensity": 2, "range": 4},
      {"type": "MeshRenderer", "mesh": 2, "material": {"color": [1, 0, 0, 1], "texture": "wood",
       "emissionEnabled": true, "emissionColor": [0.5, 0.5, 0, 1]}},
      {"type": "SpriteRenderer", "sprite": "arrow", "color": [0, 1, 0, 0.5]},
      {"type": "TextMesh", "text": "42", "color": [0, 0, 0, 1], "fontSize": 30, "characterSize": 0.1},
      {"type": "BoxCollider", "enabled": false, "center": [0, 0.5, 0], "size": [2, 1, 0]}
    ]}]
  })";
  // Stops the test if loading fails, since the lookups below need the scene; the engine's error
  // list is printed with the failure.
  ASSERT_TRUE(h.engine.LoadSceneFromText("room", text, "room.json"))
      << ::testing::PrintToString(h.engine.LastSceneErrors());
  GameObject* room = h.engine.Find("Room");
  ASSERT_NE(room, nullptr);

  const Camera* camera = room->GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  // A disabled component is still found by GetComponent.
  EXPECT_FALSE(camera->IsEnabled());
  EXPECT_EQ(camera->fieldOfView, 45.0f);
  // Exact comparison: 0.1 has no exact binary form, so the value read must round to the very same
  // float as the literal.
  EXPECT_EQ(camera->nearClipPlane, 0.1f);
  EXPECT_EQ(camera->farClipPlane, 30.0f);
  EXPECT_TRUE(camera->orthographic);
  EXPECT_EQ(camera->orthographicSize, 2.0f);
  EXPECT_EQ(camera->aspect, 1.5f);
  EXPECT_EQ(camera->targetTexture, "ItemView");

  const Light* light = room->GetComponent<Light>();
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(light->IsEnabled());
  // The file stores enums as numbers: lightType 1 is Point here, and mesh 2 is Quad further down.
  EXPECT_EQ(light->type, LightType::Point);
  EXPECT_EQ(light->intensity, 2.0f);
  EXPECT_EQ(light->range, 4.0f);

  const MeshRenderer* mesh = room->GetComponent<MeshRenderer>();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->mesh, MeshKind::Quad);
  EXPECT_EQ(mesh->material.color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(mesh->material.texture, "wood");
  EXPECT_TRUE(mesh->material.emissionEnabled);
  EXPECT_EQ(mesh->material.emissionColor, glm::vec4(0.5f, 0.5f, 0, 1));

  const SpriteRenderer* sprite = room->GetComponent<SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sprite, "arrow");
  EXPECT_EQ(sprite->color, glm::vec4(0, 1, 0, 0.5f));

  const TextMesh* label = room->GetComponent<TextMesh>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "42");
  EXPECT_EQ(label->fontSize, 30);
  EXPECT_EQ(label->characterSize, 0.1f);

  const BoxCollider* box = room->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->IsEnabled());
  EXPECT_EQ(box->center, glm::vec3(0, 0.5f, 0));
  // A size of 0 on one axis is accepted and kept as it is.
  EXPECT_EQ(box->size, glm::vec3(2, 1, 0));

  // The state dump writes the enabled switch back.
  JsonWriter writer;
  camera->WriteFields(writer);
  EXPECT_EQ(writer.Result()["enabled"], false);
  EXPECT_EQ(writer.Result()["targetTexture"], "ItemView");
}

TEST(Scene3dComponents, DefaultsAndBadFields) {
  EngineHarness h;
  const std::string good = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Lamp", "components": [{"type": "Light", "enabled": false, "color": [1, 0.5, 0, 1]}]}]})";
  ASSERT_TRUE(h.engine.LoadSceneFromText("lamp", good, "lamp.json"));
  const Light* light = h.engine.Find("Lamp")->GetComponent<Light>();
  EXPECT_FALSE(light->IsEnabled());
  // The scene gives neither lightType nor intensity, so this and the intensity check below pin the
  // defaults.
  EXPECT_EQ(light->type, LightType::Directional);
  EXPECT_EQ(light->color, glm::vec4(1, 0.5f, 0, 1));
  EXPECT_EQ(light->intensity, 1.0f);

  const std::string bad = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Box", "components": [{"type": "BoxCollider", "size": [1, 1]},
                                   {"type": "MeshRenderer", "material": {"colour": [1, 1, 1, 1]}}]}]})";
  // The two mistakes sit in different components: a size with two numbers instead of three, and a
  // misspelt material key. Both must be reported from one load, so reading has to carry on after
  // the first error.
  EXPECT_FALSE(h.engine.LoadSceneFromText("bad", bad, "bad.json"));
  const auto& errors = h.engine.LastSceneErrors();
  // Must stop the test on a mismatch, because the next lines index into the list.
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  // The message starts with the file name passed to the load, followed by a path with zero-based
  // indices; errors come in component order.
  EXPECT_THAT(errors[0], HasSubstr("bad.json: objects[0].components[0].size: expected an array of 3 numbers"));
  EXPECT_THAT(errors[1], HasSubstr("objects[0].components[1].material.colour: unknown field"));
}

}  // namespace
}  // namespace kestrova::platform
