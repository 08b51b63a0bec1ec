// The frame walks only the components that run (active and enabled, with a
// Start, Update or LateUpdate still to call, or with timed tasks), in
// creation order; these tests change that set from inside a frame and check
// that the calls come exactly as a walk over every component would make them.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "platform/task.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAreArray;
using test::EngineHarness;
using test::EventLog;
using test::Probe;

struct Row {
  EngineHarness h;
  std::vector<Probe*> p;  // a, b, c, d, each on its own root object
  Row() {
    for (const char* name : {"a", "b", "c", "d"}) {
      p.push_back(&h.engine.CreateObject(name).AddComponent<Probe>(h.log, name));
    }
  }
};

TEST(RunningList, ChangesDuringAnUpdateKeepTheOrderOfCalls) {
  using Setup = std::function<void(Row&)>;
  struct Case {
    const char* name;
    Setup before;  // after the first frame, outside any frame
    int actor;     // whose Update acts
    Setup action;
    std::vector<std::string> frame;
    std::vector<std::string> next;
  };
  const std::vector<std::string> all = {"a.Update",     "b.Update",     "c.Update",     "d.Update",
                                        "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate"};
  const std::vector<std::string> withoutC = {"a.Update",     "b.Update",     "d.Update",
                                             "a.LateUpdate", "b.LateUpdate", "d.LateUpdate"};
  const Case cases[] = {
      {"a later component disabled", nullptr, 1, [](Row& r) { r.p[2]->SetEnabled(false); },
       {"a.Update", "b.Update", "c.OnDisable", "d.Update", "a.LateUpdate", "b.LateUpdate", "d.LateUpdate"},
       withoutC},
      {"a later component enabled again", [](Row& r) { r.p[2]->SetEnabled(false); }, 1,
       [](Row& r) { r.p[2]->SetEnabled(true); },
       {"a.Update", "b.Update", "c.OnEnable", "c.Update", "d.Update", "a.LateUpdate", "b.LateUpdate",
        "c.LateUpdate", "d.LateUpdate"},
       all},
      // Too late for its Update, in time for its LateUpdate, in its place.
      {"an earlier component enabled again", [](Row& r) { r.p[0]->SetEnabled(false); }, 2,
       [](Row& r) { r.p[0]->SetEnabled(true); },
       {"b.Update", "c.Update", "a.OnEnable", "d.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate",
        "d.LateUpdate"},
       all},
      {"an earlier component disabled", nullptr, 2, [](Row& r) { r.p[0]->SetEnabled(false); },
       {"a.Update", "b.Update", "c.Update", "a.OnDisable", "d.Update", "b.LateUpdate", "c.LateUpdate",
        "d.LateUpdate"},
       {"b.Update", "c.Update", "d.Update", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate"}},
      {"a later component destroyed", nullptr, 1, [](Row& r) { r.p[2]->Destroy(); },
       {"a.Update", "b.Update", "d.Update", "a.LateUpdate", "b.LateUpdate", "d.LateUpdate", "c.OnDisable",
        "c.OnDestroy"},
       withoutC},
      {"a component destroying itself", nullptr, 1, [](Row& r) { r.p[1]->GetGameObject().Destroy(); },
       {"a.Update", "b.Update", "c.Update", "d.Update", "a.LateUpdate", "c.LateUpdate", "d.LateUpdate",
        "b.OnDisable", "b.OnDestroy"},
       {"a.Update", "c.Update", "d.Update", "a.LateUpdate", "c.LateUpdate", "d.LateUpdate"}},
      {"a later object deactivated", nullptr, 1, [](Row& r) { r.p[2]->GetGameObject().SetActive(false); },
       {"a.Update", "b.Update", "c.OnDisable", "d.Update", "a.LateUpdate", "b.LateUpdate", "d.LateUpdate"},
       withoutC},
      {"a later object activated again", [](Row& r) { r.p[2]->GetGameObject().SetActive(false); }, 1,
       [](Row& r) { r.p[2]->GetGameObject().SetActive(true); },
       {"a.Update", "b.Update", "c.OnEnable", "c.Update", "d.Update", "a.LateUpdate", "b.LateUpdate",
        "c.LateUpdate", "d.LateUpdate"},
       all},
      // Made during the frame: it waits for the next one, and then comes last.
      {"a new component", nullptr, 1,
       [](Row& r) { r.h.engine.CreateObject("e").AddComponent<Probe>(r.h.log, "e"); },
       {"a.Update", "b.Update", "e.Awake", "e.OnEnable", "c.Update", "d.Update", "a.LateUpdate", "b.LateUpdate",
        "c.LateUpdate", "d.LateUpdate"},
       {"e.Start", "a.Update", "b.Update", "c.Update", "d.Update", "e.Update", "a.LateUpdate", "b.LateUpdate",
        "c.LateUpdate", "d.LateUpdate", "e.LateUpdate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row r;
    r.h.Step();
    if (c.before) c.before(r);
    r.h.Take();
    Setup action = c.action;
    bool once = true;
    r.p[c.actor]->onUpdate = [&r, action, &once](Probe&) {
      if (std::exchange(once, false)) action(r);
    };
    EXPECT_THAT(r.h.Step(), ElementsAreArray(c.frame));
    EXPECT_THAT(r.h.Step(), ElementsAreArray(c.next));
  }
}

// The end-of-frame pass that frees destroyed objects runs their hooks, which
// may switch live components off and on again, or free objects of their own:
// afterwards each live component is called once a frame, in its place, and
// nothing freed is called (or looked at) again.
TEST(RunningList, HooksOfFreedObjectsLeaveTheListWhole) {
  struct Case {
    const char* name;
    std::function<void(Row&, GameObject& holder)> onDisable, onDestroy;
    bool xStays;  // the component x on the holder's child
  };
  const Case cases[] = {
      {"a later component switched off and on again",
       [](Row& r, GameObject&) { r.p[2]->SetEnabled(false); }, [](Row& r, GameObject&) { r.p[2]->SetEnabled(true); },
       true},
      {"an earlier component switched off and on again",
       [](Row& r, GameObject&) { r.p[0]->SetEnabled(false); }, [](Row& r, GameObject&) { r.p[0]->SetEnabled(true); },
       true},
      {"a component switched off, then its object dropped",
       [](Row&, GameObject& holder) { holder.Children().front()->SetActive(false); },
       [](Row&, GameObject& holder) { holder.DetachChild(*holder.Children().front()); }, false},
      {"a component dropped while it runs",
       nullptr, [](Row&, GameObject& holder) { holder.DetachChild(*holder.Children().front()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row r;
    GameObject& holder = r.h.engine.CreateObject("holder");
    holder.AddChild("child").AddComponent<Probe>(r.h.log, "x");
    r.h.Step();
    r.h.Take();
    Probe& dying = *r.p[1];
    if (c.onDisable) dying.onDisable = [&r, &holder, &c](Probe&) { c.onDisable(r, holder); };
    dying.onDestroy = [&r, &holder, &c](Probe&) { c.onDestroy(r, holder); };
    r.p[0]->onUpdate = [&dying](Probe&) { dying.GetGameObject().Destroy(); };
    r.h.Step();
    r.p[0]->onUpdate = nullptr;
    const std::vector<std::string> next =
        c.xStays ? std::vector<std::string>{"a.Update", "c.Update", "d.Update", "x.Update", "a.LateUpdate",
                                            "c.LateUpdate", "d.LateUpdate", "x.LateUpdate"}
                 : std::vector<std::string>{"a.Update", "c.Update", "d.Update", "a.LateUpdate", "c.LateUpdate",
                                            "d.LateUpdate"};
    EXPECT_THAT(r.h.Step(), ElementsAreArray(next));
    EXPECT_EQ(r.h.engine.RunningComponentCount(), c.xStays ? 4u : 3u);
  }
}

// A component switched off before its first frame starts on the frame after
// it is switched on, not in the frame it was switched on in.
TEST(RunningList, ComponentEnabledBeforeItsStartWaitsForTheNextFrame) {
  Row r;
  r.p[2]->SetEnabled(false);
  r.h.Step();
  r.h.Take();
  r.p[1]->onUpdate = [&r](Probe&) { r.p[2]->SetEnabled(true); };
  EXPECT_THAT(r.h.Step(), ElementsAreArray({"a.Update", "b.Update", "c.OnEnable", "d.Update", "a.LateUpdate",
                                            "b.LateUpdate", "d.LateUpdate"}));
  r.p[1]->onUpdate = nullptr;
  EXPECT_THAT(r.h.Step(), ElementsAreArray({"c.Start", "a.Update", "b.Update", "c.Update", "d.Update",
                                            "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate"}));
}

// A component with no per-frame hooks of its own.
class Quiet : public Component {
  KESTROVA_COMPONENT_NO_FIELDS("Quiet")
 public:
  Quiet(EventLog& log, std::string name) : _log(log), _name(std::move(name)) {}

 protected:
  void Start() override { _log.push_back(_name + ".Start"); }

 private:
  EventLog& _log;
  std::string _name;
};

Task LogEachFrame(EventLog& log, std::string line) {
  for (;;) {
    co_await NextFrame{};
    log.push_back(line);
  }
}

// A component that left the frame's walk (nothing to call each frame) comes
// back in its creation place when it gets a task, and its tasks keep running
// while it is switched off, as long as its object is active.
TEST(RunningList, QuietComponentsComeBackInTheirPlaceWithTasks) {
  EngineHarness h;
  auto& a = h.engine.CreateObject("a").AddComponent<Probe>(h.log, "a");
  auto& q = h.engine.CreateObject("q").AddComponent<Quiet>(h.log, "q");
  auto& b = h.engine.CreateObject("b").AddComponent<Probe>(h.log, "b");
  h.Take();
  EXPECT_THAT(h.Step(), ElementsAreArray({"a.Start", "q.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                          "b.LateUpdate"}));
  h.Step();
  b.StartTask(LogEachFrame(h.log, "b.task"));
  a.onUpdate = [&](Probe&) {
    if (!q.RunningTaskCount()) q.StartTask(LogEachFrame(h.log, "q.task"));
  };
  // Started this frame: q's task resumes from the next one.
  EXPECT_THAT(h.Step(), ElementsAreArray({"a.Update", "b.Update", "b.task", "a.LateUpdate", "b.LateUpdate"}));
  const std::vector<std::string> withTasks = {"a.Update", "b.Update", "q.task", "b.task", "a.LateUpdate",
                                              "b.LateUpdate"};
  EXPECT_THAT(h.Step(), ElementsAreArray(withTasks));
  q.SetEnabled(false);
  EXPECT_THAT(h.Step(), ElementsAreArray(withTasks));
  q.GetGameObject().SetActive(false);  // stops its tasks
  q.GetGameObject().SetActive(true);
  q.SetEnabled(true);
  a.onUpdate = nullptr;
  EXPECT_THAT(h.Step(), ElementsAreArray({"a.Update", "b.Update", "b.task", "a.LateUpdate", "b.LateUpdate"}));
}

}  // namespace
}  // namespace kestrova::platform
