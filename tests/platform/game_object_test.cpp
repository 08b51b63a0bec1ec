/*
 * Checks when a component's hooks run and how the object tree behaves, by letting probe components
 * write each hook call into an event log. A test builds its own engine harness, changes objects
 * between frames or from inside a hook, and compares the log with an expected sequence. Reading
 * the log with Take or Step also empties it, so each comparison covers just what happened since
 * the last one. The lifecycle of a single component is a table of scripted steps, while cases with
 * several objects, tree moves and lookups are written out as separate tests.
 */
#include "platform/game_object.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "platform/scene_refs.h"
#include "platform/weak.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::EngineHarness;
using test::EventLog;
using test::Probe;

// ---- lifecycle of one component, as scripted sequences --------------------

// The world a scripted case acts on: one root object "obj" holding probe "p".
struct World {
  EngineHarness& h;
  GameObject& obj;
  Probe* p = nullptr;
};

// Two logs keep the hooks that run inside the call apart from those that wait for the frame.
// Adding a probe to an active object, for example, gives Awake and OnEnable at once, but Start,
// Update and LateUpdate come with the next Step.
struct ScriptStep {
  std::string what;
  std::function<void(World&)> action;  // runs outside a frame
  EventLog duringAction;               // logged by the action itself
  EventLog duringNextFrame;            // logged by the Step that follows
};

struct LifecycleCase {
  std::string name;
  std::vector<ScriptStep> steps;
};

// Stores the probe in the world so that later steps of the same case can reach it. An action that
// uses w.p must therefore come after this call, since the pointer starts as null.
void AddProbe(World& w) { w.p = &w.obj.AddComponent<Probe>(w.h.log, "p"); }

// Steps of a case build on each other, so their order matters. Across the cases Awake and Start
// appear at most once per probe, while OnEnable and OnDisable appear each time the effective state
// flips. A step with two empty logs asserts that nothing runs, such as deactivating an object that
// is already inactive.
const std::vector<LifecycleCase> kLifecycleCases = {
    {"AddToActiveObject",
     {{"add", AddProbe, {"p.Awake", "p.OnEnable"}, {"p.Start", "p.Update", "p.LateUpdate"}},
      {"nothing", [](World&) {}, {}, {"p.Update", "p.LateUpdate"}}}},
    {"AddToInactiveObjectThenActivate",
     {{"deactivate, add", [](World& w) { w.obj.SetActive(false); AddProbe(w); }, {}, {}},
      {"activate", [](World& w) { w.obj.SetActive(true); }, {"p.Awake", "p.OnEnable"},
       {"p.Start", "p.Update", "p.LateUpdate"}}}},
    {"SetActiveFalseThenTrue",
     {{"add", AddProbe, {"p.Awake", "p.OnEnable"}, {"p.Start", "p.Update", "p.LateUpdate"}},
      {"deactivate", [](World& w) { w.obj.SetActive(false); }, {"p.OnDisable"}, {}},
      {"deactivate again", [](World& w) { w.obj.SetActive(false); }, {}, {}},
      {"activate", [](World& w) { w.obj.SetActive(true); }, {"p.OnEnable"}, {"p.Update", "p.LateUpdate"}}}},
    {"SetEnabledFalseThenTrue",
     {{"add", AddProbe, {"p.Awake", "p.OnEnable"}, {"p.Start", "p.Update", "p.LateUpdate"}},
      {"disable", [](World& w) { w.p->SetEnabled(false); }, {"p.OnDisable"}, {}},
      {"enable", [](World& w) { w.p->SetEnabled(true); }, {"p.OnEnable"}, {"p.Update", "p.LateUpdate"}}}},
    {"DisabledBeforeStartDefersStart",
     {{"add disabled", [](World& w) { AddProbe(w); w.p->SetEnabled(false); },
       {"p.Awake", "p.OnEnable", "p.OnDisable"}, {}},
      {"enable", [](World& w) { w.p->SetEnabled(true); }, {"p.OnEnable"},
       {"p.Start", "p.Update", "p.LateUpdate"}}}},
    {"DisabledWhileObjectInactive",
     {{"add", AddProbe, {"p.Awake", "p.OnEnable"}, {"p.Start", "p.Update", "p.LateUpdate"}},
      {"deactivate, disable", [](World& w) { w.obj.SetActive(false); w.p->SetEnabled(false); }, {"p.OnDisable"}, {}},
      {"activate", [](World& w) { w.obj.SetActive(true); }, {}, {}},
      {"enable", [](World& w) { w.p->SetEnabled(true); }, {"p.OnEnable"}, {"p.Update", "p.LateUpdate"}}}},
    {"DestroyComponentGoesAtEndOfFrame",
     {{"add", AddProbe, {"p.Awake", "p.OnEnable"}, {"p.Start", "p.Update", "p.LateUpdate"}},
      {"destroy", [](World& w) { w.p->Destroy(); }, {}, {"p.OnDisable", "p.OnDestroy"}},
      {"nothing", [](World&) {}, {}, {}}}},
    {"DestroyObjectGoesAtEndOfFrame",
     {{"add", AddProbe, {"p.Awake", "p.OnEnable"}, {"p.Start", "p.Update", "p.LateUpdate"}},
      {"destroy object", [](World& w) { w.obj.Destroy(); }, {}, {"p.OnDisable", "p.OnDestroy"}}}},
    {"DestroyInactiveComponentSkipsOnDisable",
     {{"add", AddProbe, {"p.Awake", "p.OnEnable"}, {"p.Start", "p.Update", "p.LateUpdate"}},
      {"deactivate, destroy", [](World& w) { w.obj.SetActive(false); w.p->Destroy(); }, {"p.OnDisable"},
       {"p.OnDestroy"}}}},
    {"NeverAwokenComponentGoesWithoutHooks",
     {{"deactivate, add, destroy", [](World& w) { w.obj.SetActive(false); AddProbe(w); w.p->Destroy(); }, {}, {}}}},
    {"AwakeThatDeactivatesSkipsOnEnable",
     {{"add", [](World& w) {
         // The object is made inactive first so that AddProbe does not run Awake yet, which leaves
         // time to install onAwake. The final SetActive(true) then runs Awake, whose callback
         // turns the object off again before OnEnable is due.
         w.obj.SetActive(false);
         AddProbe(w);
         w.p->onAwake = [](Probe& self) { self.GetGameObject().SetActive(false); };
         w.obj.SetActive(true);
       },
       {"p.Awake"}, {}}}},
    {"ComponentDestroysItselfInStart",
     {{"add", [](World& w) { AddProbe(w); w.p->onStart = [](Probe& self) { self.Destroy(); }; },
       {"p.Awake", "p.OnEnable"}, {"p.Start", "p.OnDisable", "p.OnDestroy"}},
      {"nothing", [](World&) {}, {}, {}}}},
};

class LifecycleTest : public ::testing::TestWithParam<LifecycleCase> {};

// One harness serves the whole script, so state left by a step, such as a disabled probe, carries
// over to the next one. The trace names the step that failed.
TEST_P(LifecycleTest, HooksRunInOrder) {
  EngineHarness h;
  // The harness is declared before the world because the world only holds references to it and to
  // the object it created.
  World w{h, h.engine.CreateObject("obj")};
  for (const auto& step : GetParam().steps) {
    SCOPED_TRACE(step.what);
    step.action(w);
    // The log has to be taken before the Step, or the entries of the action would not be told
    // apart from those of the frame.
    EXPECT_EQ(h.Take(), step.duringAction);
    EXPECT_EQ(h.Step(), step.duringNextFrame);
  }
}

// The case name becomes part of the test's name, so each one must be unique and made of letters,
// digits or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(GameObject, LifecycleTest, ::testing::ValuesIn(kLifecycleCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

// ---- several components ---------------------------------------------------

TEST(GameObjectLifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  EngineHarness h;
  GameObject& obj = h.engine.CreateObject("obj");
  auto& a = obj.AddComponent<Probe>(h.log, "a");
  // The frame check limits this to the first Step. Without it, each later Update of "a" would add
  // one more "b".
  a.onUpdate = [&](Probe& self) {
    if (self.Time().frameCount == 1) obj.AddComponent<Probe>(h.log, "b");
  };
  // Drops the Awake and OnEnable of "a", which ran inside AddComponent.
  h.Take();
  // The hooks of "b" sit between "a.Update" and "a.LateUpdate" because AddComponent runs Awake and
  // OnEnable on the spot. Not yet started, "b" gets neither Update nor LateUpdate in this frame.
  EXPECT_THAT(h.Step(), ElementsAre("a.Start", "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate"));
  // Pending Start calls come before the Updates of the frame, so "b.Start" precedes even
  // "a.Update".
  EXPECT_THAT(h.Step(), ElementsAre("b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"));
}

// A component destroyed by another one's Update gets no more calls that
// frame, and leaves with OnDisable and OnDestroy at its end, whichever of the
// two runs first.
TEST(GameObjectLifecycle, DestroyedDuringAnotherComponentsUpdate) {
  struct Case {
    const char* name;
    // Decides the order in which both the objects and their components are created, and with it
    // which of the two updates first.
    bool victimFirst;
    EventLog frame;
  };
  const Case cases[] = {
      {"victim updates later", false,
       {"killer.Update", "killer.LateUpdate", "victim.OnDisable", "victim.OnDestroy"}},
      {"victim updated already", true,
       {"victim.Update", "killer.Update", "killer.LateUpdate", "victim.OnDisable", "victim.OnDestroy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    GameObject* victimObject = nullptr;
    GameObject* killerObject = nullptr;
    // The split conditions create the pair in either order while the names and pointers stay the
    // same for the rest of the test.
    if (c.victimFirst) victimObject = &h.engine.CreateObject("victim");
    killerObject = &h.engine.CreateObject("killer");
    if (!c.victimFirst) victimObject = &h.engine.CreateObject("victim");
    if (c.victimFirst) victimObject->AddComponent<Probe>(h.log, "victim");
    auto& killer = killerObject->AddComponent<Probe>(h.log, "killer");
    if (!c.victimFirst) victimObject->AddComponent<Probe>(h.log, "victim");
    h.Step();  // both started

    Weak<GameObject> victim(victimObject);
    // Installed after the first frame, so the kill falls in a frame where both probes have started
    // and the log holds no Start entries.
    killer.onUpdate = [&](Probe&) {
      victimObject->Destroy();
      // Marked only: still there, but no longer found.
      EXPECT_TRUE(victim);
      EXPECT_TRUE(victimObject->IsDestroying());
      // Lookup by path skips a marked object although its memory is still valid, so a pointer
      // already held and a fresh search give different answers until the frame ends.
      EXPECT_EQ(h.engine.Find("victim"), nullptr);
    };
    EXPECT_EQ(h.Step(), c.frame);
    EXPECT_FALSE(victim) << "the object is freed at the end of the frame";
    EXPECT_EQ(h.engine.ObjectCount(), 1u);
    // The callback uses victimObject, which now points to a freed object, so it has to go before
    // another frame runs.
    killer.onUpdate = nullptr;
    EXPECT_THAT(h.Step(), ElementsAre("killer.Update", "killer.LateUpdate"));
  }
}

TEST(GameObjectLifecycle, ChildActivationThroughParent) {
  EngineHarness h;
  GameObject& parent = h.engine.CreateObject("parent");
  // Made inactive before the children and probes are added, so none of them wakes during the
  // setup.
  parent.SetActive(false);
  GameObject& child = parent.AddChild("child");
  GameObject& hidden = child.AddChild("hidden");
  hidden.SetActive(false);
  parent.AddComponent<Probe>(h.log, "parent");
  child.AddComponent<Probe>(h.log, "child");
  hidden.AddComponent<Probe>(h.log, "hidden");
  EXPECT_THAT(h.Take(), IsEmpty());
  // A child's own flag stays true under an inactive parent. ActiveInHierarchy is the one that also
  // takes the ancestors into account.
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());

  parent.SetActive(true);
  // Activation runs from the parent down and finishes one object, Awake and then OnEnable, before
  // it goes to the next. The grandchild stays asleep because its own flag is false.
  EXPECT_THAT(h.Take(), ElementsAre("parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable"));
  EXPECT_TRUE(child.ActiveInHierarchy());
  EXPECT_FALSE(hidden.ActiveInHierarchy());
  EXPECT_THAT(h.Step(), ElementsAre("parent.Start", "child.Start", "parent.Update", "child.Update",
                                    "parent.LateUpdate", "child.LateUpdate"));

  parent.SetActive(false);
  // Deactivation also goes parent first, unlike destruction, where the children leave before the
  // parent.
  EXPECT_THAT(h.Take(), ElementsAre("parent.OnDisable", "child.OnDisable"));
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_THAT(h.Step(), IsEmpty());

  // Showing the grandchild while an ancestor is hidden wakes nothing.
  hidden.SetActive(true);
  EXPECT_THAT(h.Take(), IsEmpty());
  parent.SetActive(true);
  // Parent and child have been awake before, so they get just OnEnable. The grandchild becomes
  // active for the first time and gets Awake as well.
  EXPECT_THAT(h.Take(), ElementsAre("parent.OnEnable", "child.OnEnable", "hidden.Awake", "hidden.OnEnable"));
}

TEST(GameObjectLifecycle, DestroyingParentTakesChildren) {
  EngineHarness h;
  GameObject& parent = h.engine.CreateObject("parent");
  GameObject& child = parent.AddChild("child");
  parent.AddComponent<Probe>(h.log, "parent");
  child.AddComponent<Probe>(h.log, "child");
  h.Step();
  parent.Destroy();
  // The mark reaches the children inside the Destroy call, not at the end of the frame.
  EXPECT_TRUE(child.IsDestroying());
  // Both were marked before the frame began, so neither gets an Update. The child's hooks run
  // before the parent's, which means a parent's OnDestroy comes when its children have already had
  // theirs.
  EXPECT_THAT(h.Step(), ElementsAre("child.OnDisable", "child.OnDestroy", "parent.OnDisable", "parent.OnDestroy"));
  EXPECT_EQ(h.engine.ObjectCount(), 0u);
}

TEST(GameObjectLifecycle, HooksMayDestroyMoreAtTheEndOfFrame) {
  EngineHarness h;
  GameObject& first = h.engine.CreateObject("first");
  GameObject& second = h.engine.CreateObject("second");
  auto& a = first.AddComponent<Probe>(h.log, "a");
  second.AddComponent<Probe>(h.log, "b");
  h.Step();
  // Marks a second object while the end-of-frame removal is already under way. That removal has to
  // pick up late marks too, or "b" would live on into another frame.
  a.onDestroy = [&](Probe&) { second.Destroy(); };
  first.Destroy();
  // "b" still has its Update and LateUpdate, because it was not marked until after them, and then
  // leaves in the same frame as "a".
  EXPECT_THAT(h.Step(), ElementsAre("b.Update", "b.LateUpdate", "a.OnDisable", "a.OnDestroy", "b.OnDisable",
                                    "b.OnDestroy"));
  EXPECT_EQ(h.engine.ObjectCount(), 0u);
}

TEST(GameObjectLifecycle, EngineTeardownRunsTheEndOfLifeHooks) {
  // Declared outside the scope of the harness because the probe writes to it while the engine is
  // being destroyed, and the test reads it afterwards.
  EventLog log;
  {
    EngineHarness h;
    h.engine.CreateObject("obj").AddComponent<Probe>(log, "p");
    h.Step();
    // Removes the entries of the first frame so that just those written during teardown remain.
    log.clear();
  }
  EXPECT_THAT(log, ElementsAre("p.OnDisable", "p.OnDestroy"));
}

TEST(GameObjectLifecycle, WeakReferencesExpireWhenTheTargetGoes) {
  EngineHarness h;
  GameObject& obj = h.engine.CreateObject("obj");
  auto& p = obj.AddComponent<Probe>(h.log, "p");
  Weak<Probe> weakProbe(&p);
  // The reference also records the path of the object that holds the component, here "obj" for a
  // root.
  ComponentRef<Probe> ref(&p);
  ObjectRef objectRef(&obj);
  EXPECT_EQ(ref.targetPath, "obj");
  p.Destroy();
  EXPECT_EQ(obj.GetComponent<Probe>(), nullptr) << "a marked component is no longer found";
  EXPECT_EQ(weakProbe.Get(), &p) << "but it lives until the end of the frame";
  // The end of this frame frees the component alone. References to it turn empty, while the one to
  // its object stays valid.
  h.Step();
  EXPECT_EQ(weakProbe.Get(), nullptr);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(objectRef);
  EXPECT_TRUE(obj.Components().empty());
}

// ---- tree moves ------------------------------------------------------------

// Moving an object between parents of different activity runs the hooks the
// change of activity calls for, and nothing else.
TEST(GameObjectTree, SetParentFollowsActivity) {
  EngineHarness h;
  GameObject& shown = h.engine.CreateObject("shown");
  GameObject& hidden = h.engine.CreateObject("hidden");
  hidden.SetActive(false);
  // Created under an inactive parent, so the probe added next stays without Awake until the object
  // moves.
  GameObject& moving = hidden.AddChild("moving");
  moving.AddComponent<Probe>(h.log, "m");
  EXPECT_THAT(h.Take(), IsEmpty());

  // The move makes the object active in the hierarchy for the first time, so the hooks run inside
  // SetParent just as they would for SetActive(true).
  moving.SetParent(&shown);
  EXPECT_THAT(h.Take(), ElementsAre("m.Awake", "m.OnEnable"));
  EXPECT_EQ(moving.Parent(), &shown);
  EXPECT_EQ(h.engine.Find("shown/moving"), &moving);
  EXPECT_TRUE(hidden.Children().empty());
  EXPECT_THAT(h.Step(), ElementsAre("m.Start", "m.Update", "m.LateUpdate"));

  moving.SetParent(nullptr);  // to the roots: still active, no hooks
  EXPECT_THAT(h.Take(), IsEmpty());
  EXPECT_EQ(h.engine.Find("moving"), &moving);
  EXPECT_EQ(moving.Path(), "moving");

  moving.SetParent(&hidden);
  // Moving under an inactive parent is no more than a deactivation: OnDisable runs and OnDestroy
  // does not.
  EXPECT_THAT(h.Take(), ElementsAre("m.OnDisable"));
  EXPECT_EQ(h.engine.Find("hidden/moving"), &moving);

  // An object cannot go under itself or its own descendants.
  GameObject& below = moving.AddChild("below");
  // Both calls would close a loop in the tree. They are refused without an error and leave the
  // parents as they were.
  moving.SetParent(&below);
  moving.SetParent(&moving);
  EXPECT_EQ(moving.Parent(), &hidden);
  EXPECT_EQ(below.Parent(), &moving);
}

TEST(GameObjectTree, DetachedObjectIsOutOfTheFrame) {
  EngineHarness h;
  GameObject& root = h.engine.CreateObject("root");
  GameObject& child = root.AddChild("child");
  child.AddComponent<Probe>(h.log, "c");
  h.Step();
  {
    // Ownership passes to the caller, and the object counts as inactive while it has no place in
    // the tree. The reference "child" stays usable because the same object is handed out and later
    // put back, not a copy.
    std::unique_ptr<GameObject> detached = root.DetachChild(child);
    ASSERT_NE(detached, nullptr);
    EXPECT_FALSE(detached->ActiveInHierarchy());
    EXPECT_THAT(h.Take(), ElementsAre("c.OnDisable"));
    EXPECT_THAT(h.Step(), IsEmpty());
    // Put back: active again.
    root.AdoptChild(std::move(detached));
  }
  // Awake and Start ran before the detaching and are not repeated. The probe simply gets OnEnable
  // and goes on updating.
  EXPECT_THAT(h.Take(), ElementsAre("c.OnEnable"));
  EXPECT_THAT(h.Step(), ElementsAre("c.Update", "c.LateUpdate"));

  // Dropped for good: the frame loop must forget its components.
  root.DetachChild(child).reset();
  EXPECT_THAT(h.Take(), ElementsAre("c.OnDisable"));
  EXPECT_THAT(h.Step(), IsEmpty());
  // Just the root is left to count, since the child was freed through its owning pointer.
  EXPECT_EQ(h.engine.ObjectCount(), 1u);
}

// ---- finding objects -----------------------------------------------------

TEST(GameObjectTree, FindPathAndPath) {
  EngineHarness h;
  GameObject& root = h.engine.CreateObject("Root");
  GameObject& a = root.AddChild("a");
  GameObject& b = a.AddChild("b");
  GameObject& c = b.AddChild("c");
  GameObject& gone = a.AddChild("gone");
  GameObject& twinKept = root.AddChild("twin");
  // A second sibling of the same name, so that "twin" is ambiguous. The expectations show that the
  // first one added is found.
  root.AddChild("twin");
  GameObject& inner = twinKept.AddChild("inner");
  gone.Destroy();  // marked: no longer found, though still in the tree this frame

  struct Case {
    const char* path;
    const GameObject* expected;
  };
  // Relative paths match direct children one segment at a time. An empty path is the object
  // itself, "b" is not searched for deeper down, and the empty middle segment of "a//b" matches
  // nothing.
  const Case relative[] = {
      {"", &root},     {"a", &a},          {"a/b", &b},      {"a/b/c", &c}, {"a/x", nullptr},
      {"b", nullptr},  {"a//b", nullptr},  {"a/b/c/d", nullptr}, {"a/gone", nullptr},
      {"twin", &twinKept},
  };
  for (const auto& tc : relative) {
    SCOPED_TRACE(tc.path);
    EXPECT_EQ(root.FindPath(tc.path), tc.expected);
  }
  EXPECT_EQ(a.FindPath("b/c"), &c);

  // Absolute paths begin with the name of a root. An empty path finds nothing here, whereas
  // FindPath returns the object it was called on.
  const Case absolute[] = {
      {"Root", &root}, {"Root/a/b/c", &c}, {"a/b", nullptr}, {"Other", nullptr}, {"", nullptr},
      {"Root/twin/inner", &inner},
  };
  for (const auto& tc : absolute) {
    SCOPED_TRACE(tc.path);
    EXPECT_EQ(h.engine.Find(tc.path), tc.expected);
  }

  EXPECT_EQ(root.Path(), "Root");
  EXPECT_EQ(c.Path(), "Root/a/b/c");
  // A path leads back to its object.
  EXPECT_EQ(h.engine.Find(c.Path()), &c);
}

TEST(GameObjectTree, GetComponentInChildrenHonoursActivity) {
  EngineHarness h;
  GameObject& root = h.engine.CreateObject("root");
  GameObject& off = root.AddChild("off");
  off.SetActive(false);
  auto& hiddenProbe = off.AddComponent<Probe>(h.log, "hidden");
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), nullptr);
  // Passing true includes inactive objects, which are skipped by default.
  EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &hiddenProbe);
  GameObject& on = root.AddChild("on");
  auto& shownProbe = on.AddComponent<Probe>(h.log, "shown");
  // "off" comes first among the children, yet its probe is passed over because the object is
  // inactive.
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), &shownProbe);
  std::vector<Probe*> all;
  root.GetComponentsInChildren(all, true);
  EXPECT_THAT(all, ElementsAre(&hiddenProbe, &shownProbe));
  EXPECT_EQ(h.engine.FindObjectOfType<Probe>(), &shownProbe);
}

}  // namespace
}  // namespace kestrova::platform
