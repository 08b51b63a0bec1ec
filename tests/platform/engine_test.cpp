#include "platform/engine.h"

#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/task.h"
#include "platform/weak.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAre;
using test::EngineHarness;
using test::EventLog;
using test::Probe;

TEST(EngineFrame, TimeAdvancesPerStep) {
  struct Case {
    float delta;
    float timeScale;
    float deltaTime;
    float unscaledDeltaTime;
  };
  const Case cases[] = {
      {0.5f, 1.0f, 0.5f, 0.5f},
      {0.5f, 0.5f, 0.25f, 0.5f},
      {0.5f, 0.0f, 0.0f, 0.5f},
      {-1.0f, 1.0f, 0.0f, 0.0f},  // a clock that went back counts as no time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.delta) + " x " + std::to_string(c.timeScale));
    EngineHarness h;
    h.engine.SetTimeScale(c.timeScale);
    FrameTime seen;
    auto& p = h.engine.CreateObject("obj").AddComponent<Probe>(h.log, "p");
    p.onUpdate = [&](Probe& self) { seen = self.Time(); };
    h.engine.Step(c.delta);
    EXPECT_EQ(seen.frameCount, 1) << "the first frame is frame 1";
    EXPECT_FLOAT_EQ(seen.deltaTime, c.deltaTime);
    EXPECT_FLOAT_EQ(seen.unscaledDeltaTime, c.unscaledDeltaTime);
    h.engine.Step(c.delta);
    EXPECT_EQ(seen.frameCount, 2);
    EXPECT_FLOAT_EQ(seen.time, 2 * c.deltaTime);
    EXPECT_FLOAT_EQ(seen.unscaledTime, 2 * c.unscaledDeltaTime);
  }
}

Task LogEachFrame(EventLog& log) {
  for (;;) {
    co_await NextFrame{};
    log.push_back("task");
  }
}

// Start, Update, timed tasks, LateUpdate, then the end of the frame.
TEST(EngineFrame, PhasesRunInOrder) {
  EngineHarness h;
  auto& a = h.engine.CreateObject("a").AddComponent<Probe>(h.log, "a");
  auto& b = h.engine.CreateObject("b").AddComponent<Probe>(h.log, "b");
  a.StartTask(LogEachFrame(h.log));
  b.onLateUpdate = [&](Probe&) { a.Destroy(); };
  h.Take();
  EXPECT_THAT(h.Step(), ElementsAre("a.Start", "b.Start", "a.Update", "b.Update", "task", "a.LateUpdate",
                                    "b.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

// Flushing from inside a frame would pull objects out from under the loop;
// it waits for the frame's end instead.
TEST(EngineFrame, FlushInsideAFrameWaitsForItsEnd) {
  EngineHarness h;
  GameObject& victims = h.engine.CreateObject("victims");
  for (int i = 0; i < 8; ++i) victims.AddChild("v" + std::to_string(i)).AddComponent<Probe>(h.log, "v");
  auto& killer = h.engine.CreateObject("killer").AddComponent<Probe>(h.log, "killer");
  h.engine.CreateObject("last").AddComponent<Probe>(h.log, "last");
  h.Step();
  Weak<GameObject> firstVictim(victims.FindChild("v0"));
  killer.onUpdate = [&](Probe& self) {
    victims.Destroy();
    self.GetEngine().FlushDestroyed();
    EXPECT_TRUE(firstVictim) << "still there until the frame ends";
  };
  const EventLog frame = h.Step();
  EXPECT_THAT(frame, ::testing::Contains("last.Update"));
  EXPECT_EQ(frame.back(), "v.OnDestroy");
  EXPECT_FALSE(firstVictim);
  EXPECT_EQ(h.engine.ObjectCount(), 2u);
}

// A hook that brings its object straight back (an OnDisable that shows it
// again) leaves every component consistent with the object being shown.
TEST(EngineFrame, HookThatUndoesADeactivation) {
  EngineHarness h;
  GameObject& obj = h.engine.CreateObject("obj");
  auto& first = obj.AddComponent<Probe>(h.log, "first");
  obj.AddComponent<Probe>(h.log, "second");
  h.Step();
  bool once = true;
  first.onDisable = [&](Probe&) {
    if (std::exchange(once, false)) obj.SetActive(true);
  };
  obj.SetActive(false);
  EXPECT_THAT(h.Take(), ElementsAre("first.OnDisable", "first.OnEnable"));
  EXPECT_TRUE(obj.ActiveInHierarchy());
  EXPECT_THAT(h.Step(), ElementsAre("first.Update", "second.Update", "first.LateUpdate", "second.LateUpdate"));
}

// Objects made by end-of-life hooks during teardown are torn down as well.
TEST(EngineFrame, TeardownTakesObjectsMadeByHooks) {
  EventLog log;
  {
    EngineHarness h;
    auto& p = h.engine.CreateObject("obj").AddComponent<Probe>(log, "p");
    p.onDestroy = [&log](Probe& self) {
      self.GetEngine().CreateObject("late").AddComponent<Probe>(log, "late");
    };
    h.Step();
    log.clear();
  }
  EXPECT_THAT(log, ElementsAre("p.OnDisable", "p.OnDestroy", "late.Awake", "late.OnEnable", "late.OnDisable",
                               "late.OnDestroy"));
}

}  // namespace
}  // namespace kestrova::platform
