// The memory of a scene's objects and components: made together by a scene
// load, yet each one owned and freed on its own, whenever it goes (with its
// scene, before it, or long after it).
#include "platform/scene_arena.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/weak.h"

namespace kestrova::platform {
namespace {

using test::EngineHarness;

TEST(SceneArenaTest, PiecesOutliveTheHandleAndEachIsFreedOnItsOwn) {
  EngineHarness h;
  SceneArena::Handle handle = SceneArena::Make();
  SceneArena& arena = *handle;
  std::unique_ptr<GameObject> first(new (arena) GameObject(h.engine, "First"));
  std::unique_ptr<GameObject> second(new (arena) GameObject(h.engine, "Second"));
  auto heap = std::make_unique<GameObject>(h.engine, "Heap");
  Text& text = second->AddComponent<Text>();  // on the heap: made by code
  text.text = "kept";
  EXPECT_EQ(arena.LivePieces(), 2u);
  EXPECT_GT(arena.BlockBytes(), 0u);

  first.reset();
  EXPECT_EQ(arena.LivePieces(), 1u);
  handle.Reset();  // the arena stays for the piece still alive
  EXPECT_EQ(arena.LivePieces(), 1u);
  EXPECT_EQ(second->Name(), "Second");
  EXPECT_EQ(second->GetComponent<Text>()->text, "kept");
  heap.reset();
  second.reset();  // the last piece: the arena goes with it
}

constexpr std::string_view kRoom = R"({"format": "kestrova-scene", "version": 1, "objects": [
  {"name": "Room", "components": [{"type": "RectTransform"}], "children": [
    {"name": "Note", "components": [{"type": "Text", "text": "written in the room"}, {"type": "Image"}]},
    {"name": "Lamp", "components": [{"type": "Image", "sprite": "lamp"}]}
  ]},
  {"name": "Hall", "components": [{"type": "Text", "text": "hall"}]}
]})";

constexpr std::string_view kNext = R"({"format": "kestrova-scene", "version": 1, "objects": [
  {"name": "Next", "components": [{"type": "Text", "text": "next"}]}
]})";

class SceneMemoryTest : public ::testing::Test {
 protected:
  void Load(std::string_view name, std::string_view text) {
    ASSERT_TRUE(h.engine.LoadSceneFromText(name, text, std::string(name) + ".json"))
        << ::testing::PrintToString(h.engine.LastSceneErrors());
  }
  EngineHarness h;
};

// What goes before its scene goes alone; the rest of the scene is untouched
// and goes later with the scene.
TEST_F(SceneMemoryTest, ObjectsAndComponentsDestroyedEarlyLeaveTheirSceneWhole) {
  Load("Room", kRoom);
  GameObject* note = h.engine.Find("Room/Note");
  ASSERT_NE(note, nullptr);
  Weak<Image> noteImage(note->GetComponent<Image>());
  Weak<GameObject> lamp(h.engine.Find("Room/Lamp"));
  noteImage->Destroy();
  lamp->Destroy();
  h.engine.Step(0.1f);
  EXPECT_FALSE(noteImage);
  EXPECT_FALSE(lamp);
  EXPECT_EQ(h.engine.Find("Room/Lamp"), nullptr);
  ASSERT_NE(note->GetComponent<Text>(), nullptr);
  EXPECT_EQ(note->GetComponent<Text>()->text, "written in the room");
  EXPECT_EQ(note->GetComponent<Image>(), nullptr);

  Weak<GameObject> noteWatch(note);
  Load("Next", kNext);
  EXPECT_FALSE(noteWatch);
  EXPECT_EQ(h.engine.Find("Room"), nullptr);
  ASSERT_NE(h.engine.Find("Next"), nullptr);
  EXPECT_EQ(h.engine.Find("Next")->GetComponent<Text>()->text, "next");
}

// An object taken out of its scene, or kept through scene changes, stays
// whole after the scene it came from is gone, and still works where it goes.
TEST_F(SceneMemoryTest, ObjectsThatOutliveTheirSceneStayWhole) {
  Load("Room", kRoom);
  GameObject* room = h.engine.Find("Room");
  ASSERT_NE(room, nullptr);
  std::unique_ptr<GameObject> note = room->DetachChild(*h.engine.Find("Room/Note"));
  ASSERT_NE(note, nullptr);
  GameObject* hall = h.engine.Find("Hall");
  hall->SetPersistent(true);
  Image& added = hall->AddComponent<Image>();  // made by code, beside ones the file made
  added.sprite = "added";
  Weak<GameObject> lamp(h.engine.Find("Room/Lamp"));

  Load("Next", kNext);
  EXPECT_FALSE(lamp) << "the rest of the scene is gone";
  ASSERT_EQ(h.engine.Find("Hall"), hall);
  EXPECT_EQ(hall->GetComponent<Text>()->text, "hall");
  EXPECT_EQ(hall->GetComponent<Image>()->sprite, "added");
  EXPECT_EQ(note->Name(), "Note");
  EXPECT_EQ(note->GetComponent<Text>()->text, "written in the room");

  // Put into the new scene, it is active there and goes with it.
  GameObject& next = *h.engine.Find("Next");
  GameObject& ref = *note;
  next.AdoptChild(std::move(note));
  EXPECT_EQ(h.engine.Find("Next/Note"), &ref);
  EXPECT_TRUE(ref.ActiveInHierarchy());
  EXPECT_TRUE(ref.GetComponent<Text>()->IsActiveAndEnabled());
  Weak<GameObject> moved(&ref);
  Load("Room", kRoom);
  EXPECT_FALSE(moved);
  EXPECT_EQ(h.engine.Find("Hall"), hall) << "kept through a second change";
  EXPECT_NE(h.engine.Find("Room/Note"), nullptr);

  Weak<GameObject> keptHall(hall);
  hall->Destroy();
  h.engine.Step(0.1f);
  EXPECT_FALSE(keptHall);
}

// A load that fails frees what it made and leaves the scene as it was.
TEST_F(SceneMemoryTest, AFailedLoadFreesWhatItMade) {
  Load("Room", kRoom);
  constexpr std::string_view kBroken = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Half", "components": [{"type": "Text", "text": "half"}], "children": [
      {"name": "Bad", "components": [{"type": "Nope"}]}]}]})";
  EXPECT_FALSE(h.engine.LoadSceneFromText("Broken", kBroken, "broken.json"));
  EXPECT_EQ(h.engine.ActiveSceneName(), "Room");
  EXPECT_EQ(h.engine.Find("Half"), nullptr);
  EXPECT_EQ(h.engine.Find("Room/Note")->GetComponent<Text>()->text, "written in the room");
}

}  // namespace
}  // namespace kestrova::platform
