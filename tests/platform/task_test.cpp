/*
 * Checks in which frame a component's coroutine tasks start, resume, end or get dropped. Each test
 * starts tasks on a probe, moves the engine on by hand one Step at a time, and compares the marks
 * the tasks left in an event log. The frame count is 0 until the first Step, so a mark ending in
 * "@0" was written while StartTask was still running. Tasks get the log and flags by reference, so
 * a test can read them between steps while the task is suspended.
 */
#include "platform/task.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "platform/game_object.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::EngineHarness;
using test::EventLog;
using test::Probe;

// "<what>@<frame>", so a log shows in which frame each step ran.
void Mark(EventLog& log, const Component& c, const std::string& what) {
  log.push_back(what + "@" + std::to_string(c.Time().frameCount));
}

// Sets a flag while a coroutine frame exists, to see that stopped tasks are
// freed and not merely left suspended.
struct Alive {
  explicit Alive(bool& flag) : _flag(flag) { _flag = true; }
  ~Alive() { _flag = false; }
  // A copy would clear the flag when it is destroyed, although the original still lives.
  Alive(const Alive&) = delete;
  Alive& operator=(const Alive&) = delete;

 private:
  bool& _flag;
};

// The wait is taken by value, so it lives in this coroutine's own frame while the task is
// suspended. Being a template, it serves plain waits and child tasks alike.
template <class Awaitable>
Task WaitThenMark(EventLog& log, const Component& c, Awaitable wait) {
  co_await std::move(wait);
  Mark(log, c, "done");
}

// The name is a value, since callers pass a literal: a reference to that temporary string would
// dangle after the first wait. With 0 frames the loop is skipped and both marks come out without a
// suspension.
Task Frames(EventLog& log, const Component& c, std::string name, int frames) {
  Mark(log, c, name + " begin");
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  Mark(log, c, name + " end");
}

// The loop has no exit, so the guard's destructor runs when the coroutine frame is destroyed from
// outside. A cleared flag therefore proves that a stop freed the frame. The first tick comes
// before the first wait, so starting it between frames logs a tick at once.
Task Forever(EventLog& log, const Component& c, bool& alive) {
  Alive guard(alive);
  for (;;) {
    Mark(log, c, "tick");
    co_await NextFrame{};
  }
}

// Starts `make`'s task in the Update of frame 1, as game code does, and
// returns the probe that owns it.
Probe& StartInFirstUpdate(EngineHarness& h, std::function<Task(Probe&)> make, const char* objectName = "obj") {
  auto& p = h.engine.CreateObject(objectName).AddComponent<Probe>(h.log, objectName);
  // The factory is moved into the callback because it is called later, inside the first Step, when
  // this function has long returned.
  p.onUpdate = [make = std::move(make)](Probe& self) {
    // Update runs again in later frames; without this test each of them would start another task.
    if (self.Time().frameCount == 1) self.StartTask(make(self));
  };
  return p;
}

// ---- waits ---------------------------------------------------------------

struct WaitCase {
  const char* name;
  std::function<Task(EventLog&, Probe&)> make;
  float deltaTime;
  float timeScale;
  int doneFrame;  // the task starts in frame 1; -1: still waiting at frame 12
};

const WaitCase kWaitCases[] = {
    {"NextFrame", [](EventLog& l, Probe& p) { return WaitThenMark(l, p, NextFrame{}); }, 0.25f, 1.0f, 2},
    {"ZeroSeconds", [](EventLog& l, Probe& p) { return WaitThenMark(l, p, WaitForSeconds{0.0f}); }, 0.25f, 1.0f, 2},
    {"Seconds", [](EventLog& l, Probe& p) { return WaitThenMark(l, p, WaitForSeconds{0.5f}); }, 0.25f, 1.0f, 3},
    {"SecondsAtHalfSpeed", [](EventLog& l, Probe& p) { return WaitThenMark(l, p, WaitForSeconds{0.5f}); }, 0.25f,
     0.5f, 5},
    {"SecondsWhilePaused", [](EventLog& l, Probe& p) { return WaitThenMark(l, p, WaitForSeconds{0.5f}); }, 0.25f,
     0.0f, -1},
    {"RealtimeAtHalfSpeed",
     [](EventLog& l, Probe& p) { return WaitThenMark(l, p, WaitForSecondsRealtime{0.5f}); }, 0.25f, 0.5f, 3},
    {"RealtimeWhilePaused",
     [](EventLog& l, Probe& p) { return WaitThenMark(l, p, WaitForSecondsRealtime{0.5f}); }, 0.25f, 0.0f, 3},
    {"UntilFrameFour",
     [](EventLog& l, Probe& p) {
       // The condition is tested again as frames pass, and the task goes on in the same frame in
       // which it first holds. If it holds from the start, as in the next row, the task doesn't
       // suspend and finishes in frame 1.
       return WaitThenMark(l, p, WaitUntil{[&p] { return p.Time().frameCount >= 4; }});
     },
     0.25f, 1.0f, 4},
    {"UntilAlreadyTrue", [](EventLog& l, Probe& p) { return WaitThenMark(l, p, WaitUntil{[] { return true; }}); },
     0.25f, 1.0f, 1},
    {"ChildOfTwoFrames", [](EventLog& l, Probe& p) { return WaitThenMark(l, p, Frames(l, p, "child", 2)); }, 0.25f,
     1.0f, 3},
    {"ChildWithoutWaits", [](EventLog& l, Probe& p) { return WaitThenMark(l, p, Frames(l, p, "child", 0)); }, 0.25f,
     1.0f, 1},
};

class TaskWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(TaskWaitTest, ResumesInTheExpectedFrame) {
  const WaitCase& c = GetParam();
  EngineHarness h;
  h.engine.SetTimeScale(c.timeScale);
  EventLog marks;
  Probe& p = StartInFirstUpdate(h, [&](Probe& self) { return c.make(marks, self); });
  int doneFrame = -1;
  // Stops at the first frame with a "done" mark. The paused case uses up all 12 steps and leaves
  // doneFrame at -1, the value its row expects.
  for (int frame = 1; frame <= 12 && doneFrame < 0; ++frame) {
    h.engine.Step(c.deltaTime);
    for (const auto& m : marks) {
      // Searching from position 0 matches a prefix alone, so a child's "child end@3" isn't taken
      // for the end of the waiting task.
      if (m.rfind("done@", 0) == 0) doneFrame = frame;
    }
  }
  EXPECT_EQ(doneFrame, c.doneFrame);
  // The paused case still holds its suspended task here, so the count is checked just for waits
  // that ended.
  if (c.doneFrame > 0) {
    EXPECT_EQ(p.RunningTaskCount(), 0u);
  }
}

// The row's name becomes part of the test's name. GoogleTest wants these unique and made of
// letters, digits or underscores, so a new row needs a name without spaces.
INSTANTIATE_TEST_SUITE_P(TimedTask, TaskWaitTest, ::testing::ValuesIn(kWaitCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TimedTask, StartRunsUpToTheFirstWaitAtOnce) {
  EngineHarness h;
  auto& p = h.engine.CreateObject("obj").AddComponent<Probe>(h.log, "p");
  EventLog marks;
  const TaskId id = p.StartTask(Frames(marks, p, "t", 1));
  EXPECT_THAT(marks, ElementsAre("t begin@0"));
  // 0 is what StartTask returns for a refused task, so an accepted one must get another id.
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(p.IsTaskRunning(id));
  h.engine.Step(0.1f);  // started between frames: resumes in the next one
  EXPECT_THAT(marks, ElementsAre("t begin@0", "t end@1"));
  EXPECT_FALSE(p.IsTaskRunning(id));

  // A task without waits is over before StartTask returns.
  marks.clear();
  const TaskId quick = p.StartTask(Frames(marks, p, "q", 0));
  // Between steps the frame count keeps the value of the last frame, hence "@1" for a task started
  // after the first Step.
  EXPECT_THAT(marks, ElementsAre("q begin@1", "q end@1"));
  EXPECT_FALSE(p.IsTaskRunning(quick));
  EXPECT_EQ(p.RunningTaskCount(), 0u);
}

TEST(TimedTask, NextFrameYieldsTheNewFramesTime) {
  EngineHarness h;
  std::vector<float> deltas;
  std::vector<std::int64_t> frames;
  // The lambda captures nothing and takes what it needs as parameters. Captures live in the lambda
  // object, not in the coroutine frame, and would dangle if the task outlived the lambda;
  // parameters are kept in the frame.
  auto body = [](std::vector<float>& d, std::vector<std::int64_t>& f) -> Task {
    for (int i = 0; i < 2; ++i) {
      const FrameTime& t = co_await NextFrame{};
      d.push_back(t.deltaTime);
      f.push_back(t.frameCount);
    }
  };
  auto& p = h.engine.CreateObject("obj").AddComponent<Probe>(h.log, "p");
  p.StartTask(body(deltas, frames));
  // The two steps differ in length, so a time left over from the previous frame would show up in
  // the list.
  h.engine.Step(0.5f);
  h.engine.Step(0.25f);
  EXPECT_THAT(deltas, ElementsAre(0.5f, 0.25f));
  EXPECT_THAT(frames, ElementsAre(1, 2));
}

// ---- nesting ---------------------------------------------------------------

Task Middle(EventLog& log, const Component& c) {
  Mark(log, c, "middle begin");
  co_await Frames(log, c, "leaf", 1);
  // The leaf ends in frame 2 and this task goes on in that same frame, then waits once more, so
  // its end falls in frame 3.
  co_await NextFrame{};
  Mark(log, c, "middle end");
}

Task Outer(EventLog& log, const Component& c) {
  Mark(log, c, "outer begin");
  co_await Middle(log, c);
  // Creating a task runs none of its body; that starts when it is awaited. This is why "outer mid"
  // is logged before "held begin".
  Task held = Frames(log, c, "held", 1);  // made first, awaited later
  Mark(log, c, "outer mid");
  co_await held;
  co_await Frames(log, c, "quick", 0);
  Mark(log, c, "outer end");
}

TEST(TimedTask, NestedTasksRunToTheirEndFirst) {
  EngineHarness h;
  EventLog marks;
  Probe& p = StartInFirstUpdate(h, [&](Probe& self) { return Outer(marks, self); });
  for (int i = 0; i < 6; ++i) h.engine.Step(0.1f);
  // Going back from a finished child to its parent costs no frame: "leaf end" and the parent's
  // next wait share frame 2, and the task without waits begins and ends in frame 4. The two steps
  // after frame 4 would reveal any extra mark.
  EXPECT_THAT(marks, ElementsAre("outer begin@1", "middle begin@1", "leaf begin@1", "leaf end@2", "middle end@3",
                                 "outer mid@3", "held begin@3", "held end@4", "quick begin@4", "quick end@4",
                                 "outer end@4"));
  EXPECT_EQ(p.RunningTaskCount(), 0u);
}

// The awaited child is a temporary kept in this coroutine's frame while it waits. Destroying the
// parent's frame thus destroys the child's too, which clears the flag.
Task ParentOfForever(EventLog& log, const Component& c, bool& childAlive) {
  co_await Forever(log, c, childAlive);
}

TEST(TimedTask, StoppingAParentFreesItsChild) {
  EngineHarness h;
  auto& p = h.engine.CreateObject("obj").AddComponent<Probe>(h.log, "p");
  EventLog marks;
  bool childAlive = false;
  const TaskId id = p.StartTask(ParentOfForever(marks, p, childAlive));
  h.engine.Step(0.1f);
  EXPECT_TRUE(childAlive);
  p.StopTask(id);
  // Checked before the next Step: the child is freed inside StopTask, not in a later frame.
  EXPECT_FALSE(childAlive);
  EXPECT_FALSE(p.IsTaskRunning(id));
  h.engine.Step(0.1f);
  EXPECT_THAT(marks, ElementsAre("tick@0", "tick@1"));
}

// ---- stopping --------------------------------------------------------------

TEST(TimedTask, StopOneOrAll) {
  EngineHarness h;
  auto& p = h.engine.CreateObject("obj").AddComponent<Probe>(h.log, "p");
  EventLog a, b, c;
  bool aliveA = false, aliveB = false, aliveC = false;
  // Separate logs and flags let each task's end be checked on its own.
  const TaskId ida = p.StartTask(Forever(a, p, aliveA));
  const TaskId idb = p.StartTask(Forever(b, p, aliveB));
  p.StartTask(Forever(c, p, aliveC));
  EXPECT_EQ(p.RunningTaskCount(), 3u);
  h.engine.Step(0.1f);

  p.StopTask(ida);
  EXPECT_FALSE(aliveA);
  EXPECT_FALSE(p.IsTaskRunning(ida));
  EXPECT_TRUE(p.IsTaskRunning(idb));
  EXPECT_EQ(p.RunningTaskCount(), 2u);
  p.StopTask(ida);  // stopping twice, or an unknown id, does nothing
  p.StopTask(12345);
  h.engine.Step(0.1f);
  EXPECT_THAT(a, ElementsAre("tick@0", "tick@1"));
  // The second task ticks on in frame 2, after its neighbour was stopped.
  EXPECT_THAT(b, ElementsAre("tick@0", "tick@1", "tick@2"));

  p.StopAllTasks();
  EXPECT_FALSE(aliveB);
  EXPECT_FALSE(aliveC);
  EXPECT_EQ(p.RunningTaskCount(), 0u);
  h.engine.Step(0.1f);
  EXPECT_THAT(c, ElementsAre("tick@0", "tick@1", "tick@2"));
}

// A task that stops itself runs on to its next wait and never resumes.
TEST(TimedTask, StopFromInsideItsOwnTick) {
  EngineHarness h;
  auto& p = h.engine.CreateObject("obj").AddComponent<Probe>(h.log, "p");
  EventLog marks;
  TaskId self = 0;
  auto body = [](EventLog& log, Component& c, TaskId& id) -> Task {
    for (;;) {
      co_await NextFrame{};
      Mark(log, c, "tick");
      if (c.Time().frameCount == 2) c.StopTask(id);
    }
  };
  // The id is passed by reference because it isn't known until StartTask returns. The body waits
  // first and reads the id in frame 2, when it has been assigned; a copy would have stayed 0.
  self = p.StartTask(body(marks, p, self));
  for (int i = 0; i < 4; ++i) h.engine.Step(0.1f);
  EXPECT_THAT(marks, ElementsAre("tick@1", "tick@2"));
  EXPECT_FALSE(p.IsTaskRunning(self));
}

// What happens to a component's running task when, in frame 3, another
// component's Update does something to it or its object.
TEST(TimedTask, EndsWithItsComponentOrItsObjectsActivity) {
  struct Case {
    const char* name;
    std::function<void(GameObject& parent, GameObject& obj, Probe& owner)> act;
    bool stops;
  };
  // Destroying or deactivating the parent reaches the task through the child object. Disabling the
  // component is the one case that leaves its task running.
  const Case cases[] = {
      {"destroy the component", [](GameObject&, GameObject&, Probe& o) { o.Destroy(); }, true},
      {"destroy the object", [](GameObject&, GameObject& obj, Probe&) { obj.Destroy(); }, true},
      {"destroy the parent", [](GameObject& parent, GameObject&, Probe&) { parent.Destroy(); }, true},
      {"deactivate the object", [](GameObject&, GameObject& obj, Probe&) { obj.SetActive(false); }, true},
      {"deactivate the parent", [](GameObject& parent, GameObject&, Probe&) { parent.SetActive(false); }, true},
      {"disable the component", [](GameObject&, GameObject&, Probe& o) { o.SetEnabled(false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    GameObject& actorObject = h.engine.CreateObject("actor");
    GameObject& parent = h.engine.CreateObject("parent");
    GameObject& obj = parent.AddChild("obj");
    auto& actor = actorObject.AddComponent<Probe>(h.log, "actor");
    auto& owner = obj.AddComponent<Probe>(h.log, "owner");
    EventLog marks;
    bool alive = false;
    owner.StartTask(Forever(marks, owner, alive));
    actor.onUpdate = [&](Probe& self) {
      if (self.Time().frameCount == 3) c.act(parent, obj, owner);
    };
    for (int i = 0; i < 5; ++i) h.engine.Step(0.1f);
    if (c.stops) {
      // There is no "tick@3" because the actor's Update in frame 3 comes before the owner's task
      // would resume in that frame.
      EXPECT_THAT(marks, ElementsAre("tick@0", "tick@1", "tick@2"));
      EXPECT_FALSE(alive) << "the coroutine frame is freed";
    } else {
      EXPECT_THAT(marks, ElementsAre("tick@0", "tick@1", "tick@2", "tick@3", "tick@4", "tick@5"));
      EXPECT_TRUE(alive);
    }
  }
}

// A task that destroys its own component ends the component's other tasks
// at once, even those later in the same pass.
TEST(TimedTask, DestroyingItsOwnComponentEndsTheOthers) {
  EngineHarness h;
  auto& p = h.engine.CreateObject("obj").AddComponent<Probe>(h.log, "p");
  EventLog marks;
  bool alive = false;
  auto destroyer = [](Component& c) -> Task {
    co_await NextFrame{};
    c.Destroy();
  };
  // The order of these two starts matters. Tasks of one component resume in the order they were
  // started, so the destroyer goes first in frame 1 and the other never logs "tick@1". Swapped,
  // the other would tick before the component was destroyed.
  p.StartTask(destroyer(p));
  p.StartTask(Forever(marks, p, alive));
  h.engine.Step(0.1f);
  EXPECT_THAT(marks, ElementsAre("tick@0"));
  EXPECT_FALSE(alive);
}

TEST(TimedTask, DeactivatedTasksDoNotComeBack) {
  EngineHarness h;
  GameObject& obj = h.engine.CreateObject("obj");
  auto& p = obj.AddComponent<Probe>(h.log, "p");
  EventLog marks;
  bool alive = false;
  p.StartTask(Forever(marks, p, alive));
  h.engine.Step(0.1f);
  obj.SetActive(false);
  EXPECT_FALSE(alive);
  // Activating the object again doesn't revive the task, whose frame is already gone; the Step
  // after it adds no tick.
  obj.SetActive(true);
  h.engine.Step(0.1f);
  EXPECT_THAT(marks, ElementsAre("tick@0", "tick@1"));
  EXPECT_EQ(p.RunningTaskCount(), 0u);
}

TEST(TimedTask, RefusedOnAnInactiveObject) {
  EngineHarness h;
  GameObject& obj = h.engine.CreateObject("obj");
  auto& p = obj.AddComponent<Probe>(h.log, "p");
  obj.SetActive(false);
  EventLog marks;
  // StartTask normally runs the body up to its first wait, so the empty log shows that a refused
  // task isn't entered at all.
  EXPECT_EQ(p.StartTask(Frames(marks, p, "t", 1)), 0u);
  EXPECT_THAT(marks, IsEmpty());
  // Activating the object and stepping shows that the refused task wasn't queued for later either.
  obj.SetActive(true);
  h.engine.Step(0.1f);
  EXPECT_THAT(marks, IsEmpty());
  EXPECT_EQ(p.RunningTaskCount(), 0u);
}

// A task that deactivates its own object before its first wait is stopped
// with the object's other tasks, not kept for later.
TEST(TimedTask, DeactivatingItsObjectBeforeTheFirstWaitStopsIt) {
  EngineHarness h;
  GameObject& obj = h.engine.CreateObject("obj");
  auto& p = obj.AddComponent<Probe>(h.log, "p");
  EventLog marks;
  auto body = [](EventLog& log, Component& c) -> Task {
    c.GetGameObject().SetActive(false);
    co_await NextFrame{};
    Mark(log, c, "resumed");
  };
  // The object goes inactive while StartTask is still running, before the caller has an id. The
  // test doesn't check what the id is, just that it names no running task.
  const TaskId id = p.StartTask(body(marks, p));
  EXPECT_FALSE(p.IsTaskRunning(id));
  obj.SetActive(true);
  for (int i = 0; i < 3; ++i) h.engine.Step(0.1f);
  EXPECT_THAT(marks, IsEmpty());
}

TEST(TimedTask, AnExceptionEndsOnlyThatTask) {
  EngineHarness h;
  test::LogCapture logs;
  auto& p = h.engine.CreateObject("obj").AddComponent<Probe>(h.log, "p");
  EventLog marks;
  bool alive = false;
  auto failing = []() -> Task {
    co_await NextFrame{};
    throw std::runtime_error("broken");
  };
  const TaskId bad = p.StartTask(failing());
  // Started after the failing task, so in frame 1 its turn comes after the throw. Its "tick@1"
  // shows that the pass carries on past the exception, and "tick@2" that later frames do too.
  p.StartTask(Forever(marks, p, alive));
  h.engine.Step(0.1f);
  h.engine.Step(0.1f);
  EXPECT_FALSE(p.IsTaskRunning(bad));
  EXPECT_TRUE(logs.Contains("a timed task ended with an exception"));
  EXPECT_THAT(marks, ElementsAre("tick@0", "tick@1", "tick@2"));
}

// ---- the delay helper of game code -----------------------------------------

// The game's delay: a counter from 0; each frame, while it is not greater
// than the wait, add the frame's duration and wait a frame; then act.
Task DelayMethod(const Component& owner, float waitTime, std::function<void()> action) {
  // The duration of the current frame is added before waiting, so the starting frame counts as
  // well. Waiting 0.25 s at 0.25 s a frame: frame 1 brings the counter to 0.25, which isn't
  // greater than the wait, frame 2 brings it to 0.5, and the action runs in frame 3. Because
  // equality keeps the loop going, even a wait of 0 takes one frame.
  float counter = 0.0f;
  while (counter <= waitTime) {
    counter += owner.Time().deltaTime;
    co_await NextFrame{};
  }
  action();
}

TEST(TimedTask, DelayLoopTakesWholeFrames) {
  struct Case {
    float waitTime;
    float deltaTime;
    int frames;  // frames after the one it was started in
  };
  // In the rows where the counter meets the wait exactly, the values are multiples of 0.25, which
  // floats hold without rounding. The equality is therefore really hit, and costs one more frame.
  const Case cases[] = {
      {0.0f, 1.0f / 60.0f, 1}, {0.0f, 0.25f, 1}, {0.1f, 0.25f, 1}, {0.25f, 0.25f, 2}, {0.5f, 0.25f, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("wait " + std::to_string(c.waitTime) + " at " + std::to_string(c.deltaTime) + " s/frame");
    EngineHarness h;
    std::vector<std::int64_t> actedIn;
    // Declared ahead of the call so that the action can capture it by reference. The action reads
    // it during a later Step, when the pointer has been set.
    Probe* owner = nullptr;
    owner = &StartInFirstUpdate(h, [&](Probe& self) {
      return DelayMethod(self, c.waitTime, [&] { actedIn.push_back(owner->Time().frameCount); });
    });
    // The longest row acts in frame 4; the steps beyond that would catch an action running twice.
    for (int i = 0; i < 8; ++i) h.engine.Step(c.deltaTime);
    EXPECT_THAT(actedIn, ElementsAre(1 + c.frames));
    EXPECT_EQ(owner->RunningTaskCount(), 0u);
  }
}

// ---- tasks started from tasks -----------------------------------------------

// In frame 1 a task of "a" starts a task on one of three components: one
// earlier in the frame order, "a" itself, or a later one. The new task runs to
// its first wait at once and resumes in frame 2 wherever it lives; in frame 2
// the two tasks then run in the frame order of their components.
TEST(TimedTask, StartedInsideAnotherTasksTick) {
  struct Case {
    const char* target;
    EventLog expected;
  };
  // With "early", the inner task ends first in frame 2 because its component comes before "a". On
  // "a" itself the starter was started first and so resumes first. With "late", the component's
  // turn in frame 1 is still to come when the inner task starts, yet the task waits for frame 2.
  const Case cases[] = {
      {"early", {"starting@1", "inner begin@1", "started@1", "inner end@2", "starter end@2"}},
      {"a", {"starting@1", "inner begin@1", "started@1", "starter end@2", "inner end@2"}},
      {"late", {"starting@1", "inner begin@1", "started@1", "starter end@2", "inner end@2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EngineHarness h;
    // The order of creation gives the frame order that the expected logs rely on.
    auto& early = h.engine.CreateObject("early").AddComponent<Probe>(h.log, "early");
    auto& a = h.engine.CreateObject("a").AddComponent<Probe>(h.log, "a");
    auto& late = h.engine.CreateObject("late").AddComponent<Probe>(h.log, "late");
    // Made a std::string so that the comparisons below look at the text; comparing the char
    // pointers would compare addresses.
    const std::string target = c.target;
    Probe& on = target == "early" ? early : target == "a" ? a : late;
    EventLog marks;
    auto starter = [](EventLog& log, Component& self, Probe& where) -> Task {
      co_await NextFrame{};
      Mark(log, self, "starting");
      where.StartTask(Frames(log, where, "inner", 1));
      Mark(log, self, "started");
      co_await NextFrame{};
      Mark(log, self, "starter end");
    };
    a.StartTask(starter(marks, a, on));
    for (int i = 0; i < 4; ++i) h.engine.Step(0.1f);
    EXPECT_EQ(marks, c.expected);
  }
}

}  // namespace
}  // namespace kestrova::platform
