/*
 * Casts rays at box colliders and checks which box is hit, how far away, at what point and on
 * which face. RaycastTest lays the boxes out in lanes 10 units apart, so a ray down one lane meets
 * only that lane's boxes, and the fixture is built anew for each test, which leaves a test free to
 * move or destroy them. No frame is stepped between a change and a cast, so the results must come
 * from the scene as it stands at the call. A last test makes its rays from a camera instead.
 */
#include "platform/physics.h"

#include <cmath>
#include <string>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>
#include <glm/vector_relational.hpp>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "platform/scene3d.h"

namespace kestrova::platform {
namespace {

using test::EngineHarness;

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  // The tolerance holds for each component on its own and includes its limit. A NaN compares false
  // and so ends in the failure branch.
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance)))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << glm::to_string(actual) << " is not " << glm::to_string(expected);
}

// Filled by position in nested braces, so the order of the fields matters; whatever a lane leaves
// out keeps the default of an unturned unit box.
struct BoxSetup {
  glm::vec3 position{0.0f};
  glm::vec3 euler{0.0f};
  glm::vec3 scale{1.0f};
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
};

// Boxes in lanes along X; the rays run along +Z from z = -10 down a lane.
class RaycastTest : public ::testing::Test {
 protected:
  RaycastTest() {
    // Lane 0: three unit boxes; the nearest comes last in scene order.
    AddBox("Far", {{0, 0, 5}});
    AddBox("Middle", {{0, 0, 0}});
    AddBox("Near", {{0, 0, -3}});
    // Lane 10: turned 45 degrees about Y, a vertical edge points at the ray.
    AddBox("Turned", {{10, 0, 0}, {0, 45, 0}});
    // Lane 20: stretched 4 times along its local X, which the turn puts along world Z.
    AddBox("Stretched", {{20, 0, 0}, {0, 90, 0}, {4, 1, 1}});
    // Lane 30: a child box under a turned, scaled parent, with an offset centre:
    // world centre (31, 0, 3), two units a side.
    GameObject& parent = h.engine.CreateObject("Shelf");
    // The book's centre is (1, 0, 0.5) in shelf space: scaled by 2 it is (2, 0, 1), the 90 degree
    // turn makes that (1, 0, -2), and adding (30, 0, 5) gives (31, 0, 3).
    parent.GetTransform().SetLocalPosition({30, 0, 5});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    AddBox("Book", {{1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0.5f}}, &parent);
    // Lane 40: a switched-off collider in front of a working one.
    AddBox("Off", {{40, 0, 0}}).SetEnabled(false);
    AddBox("BehindOff", {{40, 0, 5}});
    // Lane 50: a box under an inactive parent in front of an active one.
    GameObject& hidden = h.engine.CreateObject("Hidden");
    // Only the parent is switched off; the ghost's own active flag is left alone, so a cast has to
    // heed the state of its ancestors.
    hidden.SetActive(false);
    AddBox("Ghost", {{50, 0, 0}}, &hidden);
    AddBox("BehindGhost", {{50, 0, 6}});
    // Lane 60: flattened to nothing by a zero scale.
    AddBox("Flat", {{60, 0, 0}, {0, 0, 0}, {1, 0, 1}});
  }

  // Without a parent the object goes to the root of the scene. Centre and size are in the object's
  // own space, so its scale and its parents' apply to them as well.
  BoxCollider& AddBox(const std::string& name, const BoxSetup& s, GameObject* parent = nullptr) {
    GameObject& object = parent ? parent->AddChild(name) : h.engine.CreateObject(name);
    object.GetTransform().SetLocalPosition(s.position);
    object.GetTransform().SetLocalEulerAngles(s.euler);
    object.GetTransform().SetLocalScale(s.scale);
    BoxCollider& box = object.AddComponent<BoxCollider>();
    box.center = s.center;
    box.size = s.size;
    return box;
  }

  EngineHarness h;
};

TEST_F(RaycastTest, NearestHitPerLane) {
  struct Case {
    const char* name;
    Ray ray;
    float maxDistance;
    const char* expected;  // nullptr: no hit
    float distance;
  };
  const float inf = Physics::kInfinity;
  // Unit boxes reach half a unit from their centre, so the nearest one at z = -3 is met at -3.5,
  // 6.5 from the origin. Distances are world units even for a direction of length 2, and a hit
  // exactly at the limit counts. The box around an origin is passed over. The turned box shows
  // half its diagonal, 0.707, and the stretched one reaches z = -2, hence 8; its side is struck at
  // z = 1.5, which only the stretch covers.
  const Case cases[] = {
      {"nearest of three", {{0, 0, -10}, {0, 0, 1}}, inf, "Near", 6.5f},
      {"direction not of unit length", {{0, 0, -10}, {0, 0, 2}}, inf, "Near", 6.5f},
      {"within the limit", {{0, 0, -10}, {0, 0, 1}}, 6.5f, "Near", 6.5f},
      {"beyond the limit", {{0, 0, -10}, {0, 0, 1}}, 6.4f, nullptr, 0},
      {"pointing away", {{0, 0, -10}, {0, 0, -1}}, inf, nullptr, 0},
      {"origin inside a box", {{0, 0, 0}, {0, 0, 1}}, inf, "Far", 4.5f},
      {"turned box edge", {{10, 0, -10}, {0, 0, 1}}, inf, "Turned", 10.0f - std::sqrt(0.5f)},
      {"stretched box", {{20, 0, -10}, {0, 0, 1}}, inf, "Stretched", 8.0f},
      {"stretched box from the side", {{25, 0, 1.5f}, {-1, 0, 0}}, inf, "Stretched", 4.5f},
      {"parented box", {{30.5f, 0, -10}, {0, 0, 1}}, inf, "Book", 12.0f},
      {"beside the parented box", {{29.5f, 0, -10}, {0, 0, 1}}, inf, nullptr, 0},
      {"parented box from above", {{31.9f, 10, 3.9f}, {0, -1, 0}}, inf, "Book", 9.0f},
      {"disabled collider skipped", {{40, 0, -10}, {0, 0, 1}}, inf, "BehindOff", 14.5f},
      {"inactive object skipped", {{50, 0, -10}, {0, 0, 1}}, inf, "BehindGhost", 15.5f},
      {"zero scale skipped", {{60, 0, -10}, {0, 0, 1}}, inf, nullptr, 0},
      {"empty lane", {{70, 0, -10}, {0, 0, 1}}, inf, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // A value no cast can return, so a write to the hit on a miss would show.
    hit.distance = -1.0f;
    const bool found = Physics::Raycast(h.engine, c.ray, c.maxDistance, hit);
    if (!c.expected) {
      EXPECT_FALSE(found);
      EXPECT_EQ(hit.collider, nullptr);
      EXPECT_EQ(hit.distance, -1.0f);  // untouched on a miss
      continue;
    }
    // Has to be an ASSERT: the lines below read through the hit's pointers, which a miss leaves
    // null.
    ASSERT_TRUE(found);
    ASSERT_NE(hit.gameObject, nullptr);
    EXPECT_EQ(hit.gameObject->Name(), c.expected);
    EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    // The direction is normalized first because the distance is in world units; with the direction
    // of length 2 the point would otherwise lie twice as far out.
    EXPECT_TRUE(Near(hit.point, c.ray.origin + glm::normalize(c.ray.direction) * c.distance));
  }
}

TEST_F(RaycastTest, NormalIsTheEnteredFaceInWorldSpace) {
  struct Case {
    const char* name;
    Ray ray;
    glm::vec3 normal;
  };
  // Normals have unit length and face against the ray, whatever the scale. The ray at x = 10.2
  // keeps clear of the edge at x = 10, where two faces meet and either normal could be argued for;
  // it enters the face towards +X, whose normal is about (0.707, 0, -0.707).
  const Case cases[] = {
      {"front of a unit box", {{0, 0, -10}, {0, 0, 1}}, {0, 0, -1}},
      {"end of the stretched box", {{20, 0, -10}, {0, 0, 1}}, {0, 0, -1}},
      {"side of the stretched box", {{25, 0, 1.5f}, {-1, 0, 0}}, {1, 0, 0}},
      {"top of the parented box", {{31.9f, 10, 3.9f}, {0, -1, 0}}, {0, 1, 0}},
      {"slanted face of the turned box", {{10.2f, 0, -10}, {0, 0, 1}}, glm::normalize(glm::vec3(1, 0, -1))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(h.engine, c.ray, Physics::kInfinity, hit));
    EXPECT_TRUE(Near(hit.normal, c.normal));
  }
}

TEST_F(RaycastTest, FollowsChangesAndDestruction) {
  const Ray lane0{{0, 0, -10}, {0, 0, 1}};
  RaycastHit hit;
  GameObject* nearBox = h.engine.Find("Near");
  nearBox->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(h.engine, lane0, Physics::kInfinity, hit));
  EXPECT_EQ(hit.gameObject->Name(), "Middle");

  nearBox->SetActive(true);
  // The front face is now at z = -8.5, 1.5 from the origin at -10.
  nearBox->GetTransform().SetLocalPosition({0, 0, -8});  // moved after the last cast
  ASSERT_TRUE(Physics::Raycast(h.engine, lane0, Physics::kInfinity, hit));
  EXPECT_EQ(hit.gameObject->Name(), "Near");
  EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);

  nearBox->Destroy();  // marked: gone from casts at once
  ASSERT_TRUE(Physics::Raycast(h.engine, lane0, Physics::kInfinity, hit));
  EXPECT_EQ(hit.gameObject->Name(), "Middle");
}

// Checks that the camera's two conversions agree with the cast: a world point projected to the
// viewport and turned back into a ray must meet the object it lies on.
TEST(Raycast, FromACameraThroughTheViewport) {
  EngineHarness h;
  GameObject& eye = h.engine.CreateObject("Eye");
  eye.GetTransform().SetLocalPosition({0, 5, 0});
  eye.GetTransform().SetLocalEulerAngles({90, 0, 0});  // looking down
  Camera& camera = eye.AddComponent<Camera>();
  camera.fieldOfView = 90.0f;
  camera.aspect = 1.0f;
  GameObject& table = h.engine.CreateObject("Table");
  table.GetTransform().SetLocalScale({10, 1, 10});
  table.AddComponent<BoxCollider>();
  GameObject& key = h.engine.CreateObject("Key");
  key.GetTransform().SetLocalPosition({2, 1, 2});  // up and to the top right of the picture
  key.AddComponent<BoxCollider>();

  RaycastHit hit;
  // The table's top is at y = 0.5, 4.5 below the eye; the ray starts on the near plane, so that
  // much is missing from the distance.
  ASSERT_TRUE(Physics::Raycast(h.engine, camera.ViewportPointToRay({0.5f, 0.5f}), Physics::kInfinity, hit));
  EXPECT_EQ(hit.gameObject, &table);
  EXPECT_NEAR(hit.distance, 4.5f - camera.nearClipPlane, 1e-4f);
  // This is the middle of the key's top face, 3.5 below the eye. A 90 degree view reaches 3.5 to
  // each side there, so an offset of 2 is inside the picture. The depth is dropped for the ray,
  // which would go on to the table if the key were not nearer.
  const glm::vec3 onKey = camera.WorldToViewportPoint({2, 1.5f, 2});
  ASSERT_TRUE(Physics::Raycast(h.engine, camera.ViewportPointToRay(glm::vec2(onKey)), Physics::kInfinity, hit));
  EXPECT_EQ(hit.gameObject, &key);
}

}  // namespace
}  // namespace kestrova::platform
