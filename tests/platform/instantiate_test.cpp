// Copying an object tree: fields, children and components come along, and
// references inside the copied tree point into the copy.
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/fields.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"

namespace kestrova::platform {
namespace {

// Holds one reference into the copied tree and one out of it, because a copy must redirect the
// first and keep the second.
class Pointer : public Component {
  KESTROVA_COMPONENT("Pointer")
 public:
  ComponentRef<Image> inner;  // inside the copied tree
  ObjectRef outer;            // elsewhere in the scene
  // Stays out of Fields, so a copy does not take it over. It is 0 before Awake, then 1 if the
  // inner reference was bound by that time and -1 if not.
  int woke = 0;

  template <class V>
  void Fields(V& v) {
    v("inner", inner);
    v("outer", outer);
  }

 protected:
  void Awake() override { woke = inner ? 1 : -1; }  // references are bound before Awake
};
KESTROVA_COMPONENT_FIELDS(Pointer)

TEST(InstantiateTest, CopiesTheTreeAndRebindsInnerReferences) {
  test::EngineHarness h;
  h.engine.Registry().Register<Pointer>();
  GameObject& shelf = h.engine.CreateObject("Shelf");
  GameObject& other = h.engine.CreateObject("Other");
  GameObject& cell = shelf.AddChild("Cell");
  cell.GetTransform().SetLocalPosition({1, 2, 3});
  GameObject& icon = cell.AddChild("Icon");
  auto& image = icon.AddComponent<Image>();
  image.color = {1, 0, 0, 1};
  auto& pointer = cell.AddComponent<Pointer>();
  // Set after AddComponent has already run Awake on the original, which therefore has woke at -1.
  // The 1 expected in the copy can come from the copy's own Awake alone.
  pointer.inner.Set(&image);
  pointer.outer.Set(&other);
  // Turns off a child inside the tree, to check that each copied object keeps its own active flag
  // and not just the top one.
  icon.SetActive(false);

  GameObject* copy = h.engine.Instantiate(cell, &shelf);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), &shelf);
  EXPECT_EQ(shelf.Children().size(), 2u);
  EXPECT_EQ(copy->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
  GameObject* copiedIcon = copy->FindChild("Icon");
  ASSERT_NE(copiedIcon, nullptr);
  EXPECT_FALSE(copiedIcon->ActiveSelf());
  auto* copiedImage = copiedIcon->GetComponent<Image>();
  ASSERT_NE(copiedImage, nullptr);
  EXPECT_EQ(copiedImage->color, glm::vec4(1, 0, 0, 1));

  auto* copiedPointer = copy->GetComponent<Pointer>();
  ASSERT_NE(copiedPointer, nullptr);
  EXPECT_EQ(copiedPointer->inner.Get(), copiedImage);  // not the original's image
  EXPECT_EQ(copiedPointer->outer.Get(), &other);
  EXPECT_EQ(copiedPointer->woke, 1);
  EXPECT_TRUE(copy->ActiveInHierarchy());
}

TEST(InstantiateTest, CopyAtTheRootAndOfAnInactiveTemplate) {
  test::EngineHarness h;
  GameObject& templ = h.engine.CreateObject("Template");
  templ.AddComponent<Image>();
  templ.SetActive(false);
  // A null parent makes the copy a root, so the engine ends up with two roots, the template and
  // its copy.
  GameObject* copy = h.engine.Instantiate(templ, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_FALSE(copy->ActiveSelf());  // a copy keeps the template's active flag
  copy->SetActive(true);
  EXPECT_TRUE(copy->ActiveInHierarchy());
  EXPECT_EQ(h.engine.Roots().size(), 2u);
}

}  // namespace
}  // namespace kestrova::platform
