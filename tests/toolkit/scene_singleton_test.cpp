/*
 * Checks that a scene singleton is found through its engine, that a second one in the same engine
 * removes itself, and that the stored instance follows scene changes, destruction and separate
 * engines. The fixture supplies an engine working in a temporary folder, and the tests add
 * managers from code or from a small scene text. When there is nothing to find, a log capture
 * confirms that an error naming the type was written.
 */
#include "toolkit/scene_singleton.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/engine.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

// A singleton with no behaviour of its own, so what the tests observe comes from the base class.
class PuzzleManager : public SceneSingleton<PuzzleManager> {
  KESTROVA_COMPONENT_NO_FIELDS("PuzzleManager")
};

// A manager with its own start-up work, done only by the instance that stays.
class CountingManager : public SceneSingleton<CountingManager> {
  KESTROVA_COMPONENT_NO_FIELDS("CountingManager")
 public:
  // Shared by all instances and kept between tests, so a test has to reset it before counting.
  static inline int initialised = 0;

 protected:
  void Awake() override {
    // Must come first: the base decides here whether this instance is a duplicate, and the check
    // below reads that decision.
    SceneSingleton::Awake();
    // A duplicate is still alive at this point, since destruction is completed later. Without this
    // return it would do its start-up work too.
    if (IsDestroying()) return;
    ++initialised;
  }
};

class SceneSingletonTest : public ::testing::Test {
 protected:
  SceneSingletonTest() : engine(platform::EngineSettings{dir.Path(), dir.Path()}) {
    // The scene loader looks components up by type name, so the type has to be registered before a
    // scene text can mention it.
    engine.Registry().Register<PuzzleManager>();
  }

  // The name is pasted into the JSON without escaping, so it must not contain quotes or
  // backslashes.
  static std::string SceneWithManagerAt(const std::string& objectName) {
    return R"({"format": "kestrova-scene", "version": 1, "objects": [{"name": ")" + objectName +
           R"(", "components": [{"type": "PuzzleManager"}]}]})";
  }

  // Declared before the engine because the engine's constructor uses its path; it is also
  // destroyed after the engine for that reason.
  test::TempDir dir;
  platform::Engine engine;
};

TEST_F(SceneSingletonTest, FindsTheComponentOfTheScene) {
  // The manager sits on a child object, so the lookup is not limited to objects at the top of the
  // scene.
  auto& holder = engine.CreateObject("Systems").AddChild("Puzzles");
  auto& manager = holder.AddComponent<PuzzleManager>();
  EXPECT_EQ(PuzzleManager::Instance(engine), &manager);
  EXPECT_EQ(PuzzleManager::StoredInstance(), &manager);
  EXPECT_EQ(PuzzleManager::Instance(engine), &manager);
}

TEST_F(SceneSingletonTest, ASecondOneDestroysItself) {
  auto& first = engine.CreateObject("First").AddComponent<PuzzleManager>();
  auto& secondObject = engine.CreateObject("Second");
  auto& second = secondObject.AddComponent<PuzzleManager>();
  // The mark is set already while the component is being added; the component itself goes away in
  // the next step, after which the reference is no longer used.
  EXPECT_TRUE(second.IsDestroying());
  EXPECT_FALSE(first.IsDestroying());
  engine.Step(0.1f);
  EXPECT_EQ(secondObject.GetComponent<PuzzleManager>(), nullptr);
  EXPECT_TRUE(secondObject.Components().empty());  // only the component goes, not its object
  EXPECT_EQ(engine.Find("Second"), &secondObject);
  EXPECT_EQ(PuzzleManager::Instance(engine), &first);
}

TEST_F(SceneSingletonTest, OnlyTheInstanceThatStaysRunsItsStartUp) {
  CountingManager::initialised = 0;
  auto& first = engine.CreateObject("A").AddComponent<CountingManager>();
  engine.CreateObject("B").AddComponent<CountingManager>();
  // A count of 1 shows both that the first instance ran its start-up and that the duplicate did
  // not.
  EXPECT_EQ(CountingManager::initialised, 1);
  EXPECT_EQ(CountingManager::Instance(engine), &first);
}

TEST_F(SceneSingletonTest, NoneFoundLogsTheErrorNamingTheType) {
  test::LogCapture log;
  EXPECT_EQ(PuzzleManager::Instance(engine), nullptr);
  EXPECT_TRUE(log.Contains("PuzzleManager"));
  EXPECT_TRUE(log.Contains("[error]"));
}

TEST_F(SceneSingletonTest, AnInactiveComponentIsNotFound) {
  auto& object = engine.CreateObject("Sleeping");
  // Switched off before the component is added, so the manager never belongs to an active object.
  object.SetActive(false);
  object.AddComponent<PuzzleManager>();
  test::LogCapture log;
  EXPECT_EQ(PuzzleManager::Instance(engine), nullptr);
  EXPECT_TRUE(log.Contains("PuzzleManager"));
}

TEST_F(SceneSingletonTest, EachSceneFindsItsOwn) {
  ASSERT_TRUE(engine.LoadSceneFromText("Stage1", SceneWithManagerAt("Manager1"), "stage1.scene.json"));
  PuzzleManager* inFirst = PuzzleManager::Instance(engine);
  ASSERT_NE(inFirst, nullptr);
  EXPECT_EQ(&inFirst->GetGameObject(), engine.Find("Manager1"));

  ASSERT_TRUE(engine.LoadSceneFromText("Stage2", SceneWithManagerAt("Manager2"), "stage2.scene.json"));
  // The first manager was the stored one until the second scene was loaded, so this call must not
  // hand back the old pointer.
  PuzzleManager* inSecond = PuzzleManager::Instance(engine);
  ASSERT_NE(inSecond, nullptr);
  EXPECT_EQ(&inSecond->GetGameObject(), engine.Find("Manager2"));

  // Destroyed with no successor: nothing is stored any more.
  engine.Find("Manager2")->Destroy();
  // Checked before the flush: destroying the object has to clear the stored pointer at once, not
  // when the object is finally removed.
  EXPECT_EQ(PuzzleManager::StoredInstance(), nullptr);
  engine.FlushDestroyed();
  test::LogCapture log;
  EXPECT_EQ(PuzzleManager::Instance(engine), nullptr);
  EXPECT_TRUE(log.Contains("PuzzleManager"));
}

TEST_F(SceneSingletonTest, EachEngineHasItsOwn) {
  auto& here = engine.CreateObject("Here").AddComponent<PuzzleManager>();
  platform::Engine other(platform::EngineSettings{dir.Path(), dir.Path()});
  auto& there = other.CreateObject("There").AddComponent<PuzzleManager>();
  // The other engine's manager is not a duplicate of this one's.
  EXPECT_FALSE(there.IsDestroying());
  // The newer engine is asked first and the older one second, so the answer has to follow the
  // engine passed in and not the last manager created.
  EXPECT_EQ(PuzzleManager::Instance(other), &there);
  EXPECT_EQ(PuzzleManager::Instance(engine), &here);
}

}  // namespace
}  // namespace kestrova
