/*
 * Drives an Animator frame by frame and checks the poses it writes, the events it fires and the
 * states it moves through. Most tests fill in `states` by hand, step the engine by a chosen time,
 * then compare transforms and the log kept by EventRecorder components. Within a frame,
 * transitions are taken before time moves on, and the pose is applied before events go out.
 * Several tests act from inside an event handler, where the animator may be disabled, switched or
 * freed. The last ones load controllers from scene text and check the errors reported for bad
 * ones.
 */
#include "platform/animator.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>
#include <glm/vector_relational.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "support/test_support.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using test::EngineHarness;
using test::EventLog;
using test::LogCapture;

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  // Compares each component by itself, so the tolerance is per axis and not a distance.
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance)))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << glm::to_string(actual) << " is not " << glm::to_string(expected);
}

// Writes "<tag>:<function>(<parameter>)" for each event; an action can change
// the scene from inside the handler.
class EventRecorder : public Component, public AnimationEventReceiver {
  KESTROVA_COMPONENT_NO_FIELDS("EventRecorder")
 public:
  using Action = std::function<void(EventRecorder&, const std::string&)>;

  EventRecorder(EventLog& log, std::string tag) : _log(log), _tag(std::move(tag)) {}

  // The entry is written before the action runs, because the action may destroy this component.
  // Nothing after the action's call may touch a member.
  void OnAnimationEvent(const std::string& functionName, const std::string& parameter) override {
    _log.push_back(_tag + ":" + functionName + "(" + parameter + ")");
    // A copy: the action may free this component.
    if (Action action = onEvent) action(*this, functionName);
  }

  Action onEvent;

 private:
  // The log belongs to the test. Recorders on different objects can share one, which then shows
  // the order of delivery across them.
  EventLog& _log;
  std::string _tag;
};

// Values are vec3 for every property. An `active` track reads as a flag in x: {1, 0, 0} is on and
// {0, 0, 0} is off.
AnimationKey Key(float time, glm::vec3 value) { return {time, value}; }
AnimationEvent Event(float time, std::string name, std::string parameter = "") {
  return {time, std::move(name), std::move(parameter)};
}
AnimatorState State(std::string name, float length, bool loop, std::vector<AnimationTrack> tracks = {},
                    std::vector<AnimationEvent> events = {}) {
  // Transitions are left empty; tests that need them set them on the state afterwards.
  AnimatorState s;
  s.name = std::move(name);
  s.clip.length = length;
  s.clip.loop = loop;
  s.clip.tracks = std::move(tracks);
  s.clip.events = std::move(events);
  return s;
}

// A chest with a lid and a lamp; the animator and a recorder sit on the chest.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest()
      : chest(h.engine.CreateObject("Chest")),
        lid(chest.AddChild("Lid")),
        lamp(chest.AddChild("Body").AddChild("Lamp")),
        animator(chest.AddComponent<Animator>()),
        recorder(chest.AddComponent<EventRecorder>(events, "rec")) {}

  // Runs frames of `seconds` each and returns the events they fired.
  EventLog Step(float seconds) {
    // Starts from an empty log, so the result holds this frame's events alone. The exchange on
    // return empties it again for direct checks.
    events.clear();
    h.engine.Step(seconds);
    return std::exchange(events, {});
  }

  // Order matters here: members are initialised as declared, and each reference below comes from
  // the engine or from an object above it.
  EngineHarness h;
  EventLog events;
  GameObject& chest;
  GameObject& lid;
  GameObject& lamp;
  Animator& animator;
  EventRecorder& recorder;
};

TEST_F(AnimatorTest, SamplesTracksLinearlyAndActivityStepped) {
  animator.states.push_back(State(
      "Open", 2.0f, false,
      {
          // Keys out of order on purpose: they are taken in time order.
          {"Lid", "localPosition", {Key(1, {2, 4, 0}), Key(0, {0, 0, 0}), Key(2, {2, 4, -2})}},
          {"Lid", "localEulerAngles", {Key(0, {0, 0, 0}), Key(2, {-90, 0, 0})}},
          {"", "localScale", {Key(0.5f, {1, 1, 1}), Key(1.5f, {3, 3, 3})}},
          {"Body/Lamp", "active", {Key(0, {0, 0, 0}), Key(1, {1, 0, 0})}},
      }));
  struct Case {
    float step;  // frame length; the table's times add up
    float time;
    glm::vec3 lidPosition;
    glm::vec3 lidAngles;
    glm::vec3 chestScale;
    bool lampActive;
  };
  // Each row can be worked out from the keys. At 0.75 the lid's x is 0.75 * 2 = 1.5, its angle is
  // -90 * 0.75 / 2 = -33.75, and the scale, a quarter of the way from 1 to 3, is 1.5. The lamp
  // does not blend: it stays off until its key at 1 is reached. The first row steps by zero, which
  // still applies the pose at time 0.
  const Case cases[] = {
      {0.0f, 0.0f, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, false},
      {0.5f, 0.5f, {1, 2, 0}, {-22.5f, 0, 0}, {1, 1, 1}, false},     // before the first scale key
      {0.25f, 0.75f, {1.5f, 3, 0}, {-33.75f, 0, 0}, {1.5f, 1.5f, 1.5f}, false},
      {0.25f, 1.0f, {2, 4, 0}, {-45, 0, 0}, {2, 2, 2}, true},        // the lamp key is reached
      {0.25f, 1.25f, {2, 4, -0.5f}, {-56.25f, 0, 0}, {2.5f, 2.5f, 2.5f}, true},
      {0.75f, 2.0f, {2, 4, -2}, {-90, 0, 0}, {3, 3, 3}, true},
      {1.0f, 3.0f, {2, 4, -2}, {-90, 0, 0}, {3, 3, 3}, true},        // held after the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("t = " + std::to_string(c.time));
    h.engine.Step(c.step);
    // Normalized time is the time over the clip's length of 2, so it passes 1 once the clip has
    // ended.
    EXPECT_NEAR(animator.NormalizedTime(), c.time / 2.0f, 1e-5f);
    EXPECT_TRUE(Near(lid.GetTransform().LocalPosition(), c.lidPosition));
    EXPECT_TRUE(Near(lid.GetTransform().LocalEulerAngles(), c.lidAngles));
    EXPECT_TRUE(Near(chest.GetTransform().LocalScale(), c.chestScale));
    EXPECT_EQ(lamp.ActiveSelf(), c.lampActive);
  }
  EXPECT_FALSE(animator.IsPlaying());  // a non-looping clip that has ended
}

TEST_F(AnimatorTest, EventsFireOnceIncludingStartAndEnd) {
  // The events are listed out of time order, and must still fire in time order.
  animator.states.push_back(State("Open", 1.0f, false, {},
                                  {Event(1.0f, "End"), Event(0.0f, "Begin"), Event(0.5f, "Middle", "x")}));
  // Frames last 0.25 s. The first includes its own start, so the event at 0 fires. The second ends
  // right on 0.5 and the fourth right on 1, and an event at a frame's end belongs to that frame.
  // The next frame does not fire it again.
  const std::vector<EventLog> expected = {
      {"rec:Begin()"}, {"rec:Middle(x)"}, {}, {"rec:End()"}, {}, {},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(Step(0.25f), expected[i]);
    // The fourth frame reaches the end, and the clip counts as stopped in that same frame.
    EXPECT_EQ(animator.IsPlaying(), i < 3);
  }
  EXPECT_NEAR(animator.NormalizedTime(), 1.5f, 1e-5f);  // goes on growing past the end
}

TEST_F(AnimatorTest, EveryReceiverOnTheObjectGetsTheEvent) {
  EventLog other;
  chest.AddComponent<EventRecorder>(other, "second");
  // Shares the log with the second recorder, so an event passed down to children would show up
  // there.
  lid.AddComponent<EventRecorder>(other, "child");  // not on the animator's object
  animator.states.push_back(State("Open", 1.0f, false, {}, {Event(0.0f, "Begin", "p")}));
  EXPECT_THAT(Step(0.1f), ElementsAre("rec:Begin(p)"));
  EXPECT_THAT(other, ElementsAre("second:Begin(p)"));
}

TEST_F(AnimatorTest, LoopingClipWrapsAndStartsNewPasses) {
  animator.states.push_back(State("Spin", 1.0f, true, {{"Lid", "localPosition", {Key(0, {0, 0, 0}), Key(1, {8, 0, 0})}}},
                                  {Event(0.0f, "Start"), Event(0.5f, "Half"), Event(1.0f, "Loop")}));
  struct Frame {
    EventLog fired;
    float lidX;
  };
  // The lid's x is 8 times the time within the pass: at 1.125 the pass is 0.125 in, so x is 1.
  // When a frame crosses the end, the event at the clip's length comes before the new pass's event
  // at 0. The step of 0.375 is exact in binary, so the fourth frame lands on 0.5 with no rounding.
  const Frame frames[] = {
      {{"rec:Start()"}, 3.0f},                              // 0 -> 0.375
      {{"rec:Half()"}, 6.0f},                               // -> 0.75
      {{"rec:Loop()", "rec:Start()"}, 1.0f},                // -> 1.125, wrapped to 0.125
      {{"rec:Half()"}, 4.0f},                               // -> 0.5, an event right at the frame's end
      {{}, 7.0f},                                           // -> 0.875
      {{"rec:Loop()", "rec:Start()"}, 2.0f},                // -> 1.25
  };
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(Step(0.375f), frames[i].fired);
    EXPECT_NEAR(lid.GetTransform().LocalPosition().x, frames[i].lidX, 1e-4f);
    EXPECT_TRUE(animator.IsPlaying());
  }
  // Whole passes are kept in the value: six frames of 0.375 give 2.25, not 0.25.
  EXPECT_NEAR(animator.NormalizedTime(), 2.25f, 1e-5f);

  // A long frame runs every pass it covers, each event once per pass.
  EXPECT_THAT(Step(3.0f), ElementsAre("rec:Half()", "rec:Loop()", "rec:Start()", "rec:Half()", "rec:Loop()",
                                      "rec:Start()", "rec:Half()", "rec:Loop()", "rec:Start()"));
  // The frame ran from 2.25 to 5.25, a quarter into a pass: 8 * 0.25 = 2.
  EXPECT_NEAR(lid.GetTransform().LocalPosition().x, 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, BoolParametersDriveTransitions) {
  // The second value of each parameter is its default, which Rebind goes back to.
  animator.parameters = {{"IsOpen", false}, {"Locked", true}};
  animator.states = {State("Hidden", 0.0f, false), State("Shown", 0.5f, false, {}, {Event(0.0f, "Showing")})};
  // The fields are the destination, the conditions, whether an exit time is needed, and that time.
  // With the flag false, the condition alone decides, and the clip need not have ended.
  animator.states[0].transitions = {{"Shown", {{"IsOpen", true}}, false, 1.0f}};
  animator.states[1].transitions = {{"Hidden", {{"IsOpen", false}}, false, 1.0f}};

  EXPECT_EQ(animator.CurrentStateName(), "Hidden");  // the first state, before the first frame
  EXPECT_FALSE(animator.GetBool("IsOpen"));
  EXPECT_TRUE(animator.GetBool("Locked"));
  EXPECT_THAT(Step(0.1f), IsEmpty());
  EXPECT_EQ(animator.CurrentStateName(), "Hidden");

  animator.SetBool("IsOpen", true);
  EXPECT_TRUE(animator.GetBool("IsOpen"));
  EXPECT_EQ(animator.CurrentStateName(), "Hidden");  // taken on the next advance
  // The transition is taken first and the whole frame then counts for the new state, so its start
  // event fires and 0.25 s of a 0.5 s clip gives 0.5.
  EXPECT_THAT(Step(0.25f), ElementsAre("rec:Showing()"));
  EXPECT_EQ(animator.CurrentStateName(), "Shown");
  EXPECT_NEAR(animator.NormalizedTime(), 0.5f, 1e-5f);
  EXPECT_THAT(Step(0.25f), IsEmpty());
  EXPECT_GE(animator.NormalizedTime(), 1.0f);  // what a wait for "played through" looks for

  animator.SetBool("IsOpen", false);
  Step(0.1f);
  EXPECT_EQ(animator.CurrentStateName(), "Hidden");

  {
    LogCapture log;
    // Setting an unknown parameter logs a message and does not create it, so reading it back gives
    // false.
    animator.SetBool("Missing", true);
    EXPECT_FALSE(animator.GetBool("Missing"));
    EXPECT_TRUE(log.Contains("no parameter \"Missing\""));
  }

  // Both parameters are moved off their defaults first; otherwise the checks could not tell a
  // reset from a value nobody touched.
  animator.SetBool("Locked", false);
  animator.SetBool("IsOpen", true);
  animator.Rebind();  // back to the defaults and the first state
  EXPECT_FALSE(animator.GetBool("IsOpen"));
  EXPECT_TRUE(animator.GetBool("Locked"));
  EXPECT_EQ(animator.CurrentStateName(), "Hidden");
}

TEST_F(AnimatorTest, ExitTimeTransitionWaitsForTheClip) {
  animator.states = {State("Intro", 1.0f, false), State("Idle", 1.0f, true)};
  // There are no conditions, so the exit time of 1, one full pass of the clip, is all that holds
  // the transition back.
  animator.states[0].transitions = {{"Idle", {}, true, 1.0f}};
  Step(0.5f);
  EXPECT_EQ(animator.CurrentStateName(), "Intro");
  Step(0.5f);
  EXPECT_EQ(animator.CurrentStateName(), "Intro");  // at 1 now: moves on at the next advance
  Step(0.25f);
  EXPECT_EQ(animator.CurrentStateName(), "Idle");
  // The frame that leaves Intro is spent wholly in Idle: 0.25 s of a 1 s clip.
  EXPECT_NEAR(animator.NormalizedTime(), 0.25f, 1e-5f);
}

TEST_F(AnimatorTest, PlayRestartsAStateAndIgnoresUnknownOnes) {
  // Names the second state in the list, which shows that this setting wins over the first-state
  // rule.
  animator.defaultState = "Idle";
  animator.states = {
      State("Open", 1.0f, false, {{"Lid", "localPosition", {Key(0, {0, 0, 0}), Key(1, {0, 10, 0})}}},
            {Event(0.0f, "Begin"), Event(1.0f, "End")}),
      State("Idle", 1.0f, true),
  };
  EXPECT_EQ(animator.CurrentStateName(), "Idle");
  animator.Play("Open");
  EXPECT_THAT(Step(0.5f), ElementsAre("rec:Begin()"));
  EXPECT_NEAR(lid.GetTransform().LocalPosition().y, 5.0f, 1e-4f);

  animator.Play("Open");  // again: from the start, its start event again
  // Play resets the time at once, without waiting for the next frame.
  EXPECT_EQ(animator.NormalizedTime(), 0.0f);
  EXPECT_THAT(Step(0.25f), ElementsAre("rec:Begin()"));
  EXPECT_NEAR(lid.GetTransform().LocalPosition().y, 2.5f, 1e-4f);

  // The last argument is a normalized start time. Starting at 0.75 passes over the event at 0, so
  // only End fires when the frame reaches 1.
  animator.Play("Open", 0, 0.75f);  // from three quarters: straight to the end
  EXPECT_THAT(Step(0.25f), ElementsAre("rec:End()"));
  EXPECT_NEAR(lid.GetTransform().LocalPosition().y, 10.0f, 1e-4f);

  LogCapture log;
  // Neither an unknown state nor a layer that does not exist changes what is playing; both are
  // only logged.
  animator.Play("Closed");
  animator.Play("Idle", 3);
  EXPECT_EQ(animator.CurrentStateName(), "Open");
  EXPECT_TRUE(log.Contains("no state \"Closed\""));
  EXPECT_TRUE(log.Contains("no layer 3"));
}

TEST_F(AnimatorTest, DisabledAnimatorPausesAndResumes) {
  animator.states.push_back(State("Open", 1.0f, false, {}, {Event(0.5f, "Middle")}));
  animator.SetEnabled(false);
  // A full second passes while the animator is disabled, longer than the time to its event. The
  // two frames of 0.25 s that follow are then needed to reach 0.5, which proves that the clip's
  // time stood still.
  EXPECT_THAT(Step(1.0f), IsEmpty());
  EXPECT_FALSE(animator.IsPlaying());
  animator.SetEnabled(true);
  EXPECT_TRUE(animator.IsPlaying());
  EXPECT_THAT(Step(0.25f), IsEmpty());
  EXPECT_THAT(Step(0.25f), ElementsAre("rec:Middle()"));
}

TEST_F(AnimatorTest, HandlerDisablingTheAnimatorStopsTheRestOfTheAdvance) {
  EventLog other;
  chest.AddComponent<EventRecorder>(other, "second");
  animator.states.push_back(State("Open", 1.0f, false, {},
                                  {Event(0.25f, "Stop"), Event(0.5f, "Dropped"), Event(1.0f, "End")}));
  recorder.onEvent = [&](EventRecorder&, const std::string& name) {
    if (name == "Stop") animator.SetEnabled(false);
  };
  // One frame covers both 0.25 and 0.5, so the second event was already due when the handler
  // disabled the animator.
  EXPECT_THAT(Step(0.625f), ElementsAre("rec:Stop()"));
  EXPECT_THAT(other, ElementsAre("second:Stop()"));  // the event in hand still reaches everyone
  EXPECT_THAT(Step(1.0f), IsEmpty());
  EXPECT_FALSE(animator.IsEnabled());

  recorder.onEvent = nullptr;
  animator.SetEnabled(true);
  EXPECT_THAT(Step(0.125f), IsEmpty());  // the dropped event stays dropped
  // The time had moved on by the whole 0.625 s frame before the handler ran, and it is kept: 0.625
  // + 0.125 + 0.25 = 1. Had it stopped at the handler's event, this frame would deliver Dropped
  // instead.
  EXPECT_THAT(Step(0.25f), ElementsAre("rec:End()"));
  EXPECT_THAT(other, ElementsAre("second:Stop()", "second:End()"));
}

TEST_F(AnimatorTest, HandlerPlayingAnotherStateDuringDelivery) {
  animator.states = {State("Open", 1.0f, false, {}, {Event(0.25f, "Switch"), Event(0.5f, "Dropped")}),
                     State("Close", 1.0f, false, {}, {Event(0.0f, "Closing")})};
  recorder.onEvent = [&](EventRecorder&, const std::string& name) {
    if (name == "Switch") animator.Play("Close");
  };
  // The frame also covers the old state's event at 0.5, but the switch drops it. The new state's
  // start event waits for the next frame, even though Play was called in this one.
  EXPECT_THAT(Step(0.75f), ElementsAre("rec:Switch()"));
  EXPECT_EQ(animator.CurrentStateName(), "Close");
  EXPECT_THAT(Step(0.1f), ElementsAre("rec:Closing()"));
}

TEST_F(AnimatorTest, HandlerFreeingTheAnimatorsObject) {
  // The box needs a parent other than the chest, so that the handler can detach it and own it
  // outright.
  GameObject& holder = h.engine.CreateObject("Holder");
  GameObject& box = holder.AddChild("Box");
  auto& boxAnimator = box.AddComponent<Animator>();
  auto& boxRecorder = box.AddComponent<EventRecorder>(events, "box");
  boxAnimator.states.push_back(State("Open", 1.0f, false, {}, {Event(0.25f, "Vanish"), Event(0.5f, "After")}));
  // Captures the holder and not the box, because the box and its recorder are gone before the
  // handler returns. The function itself survives, since the recorder runs a copy.
  boxRecorder.onEvent = [&holder](EventRecorder& self, const std::string&) {
    // Detached and dropped: freed at once, animator and all.
    std::unique_ptr<GameObject> taken = holder.DetachChild(self.GetGameObject());
    taken.reset();
  };
  animator.SetEnabled(false);
  // The event at 0.5 was due in this same frame. It must not be delivered once the animator has
  // been freed in the middle of its own advance.
  EXPECT_THAT(Step(0.75f), ElementsAre("box:Vanish()"));
  EXPECT_EQ(holder.FindChild("Box"), nullptr);
  EXPECT_THAT(Step(0.75f), IsEmpty());
}

TEST_F(AnimatorTest, ActivityTrackDeactivatingItsOwnObject) {
  // The deactivating key and the event share the time 0.5, so the test shows which comes first.
  // The pose does, and the event is never sent.
  animator.states.push_back(State("Vanish", 1.0f, false, {{"", "active", {Key(0, {1, 0, 0}), Key(0.5f, {0, 0, 0})}}},
                                  {Event(0.5f, "Gone")}));
  EXPECT_THAT(Step(0.25f), IsEmpty());
  EXPECT_TRUE(chest.ActiveSelf());
  // The object goes inactive as the pose is applied: the animator stops there.
  EXPECT_THAT(Step(0.5f), IsEmpty());
  EXPECT_FALSE(chest.ActiveSelf());
  EXPECT_THAT(Step(0.5f), IsEmpty());
}

TEST(AnimatorScene, ReadsAndPlaysAnInlineController) {
  EngineHarness h;
  // The default state is the second in the list. Its transition's condition leaves out `value` and
  // is met when the parameter is true, while the other state spells out false.
  const std::string text = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Switch", "components": [{"type": "Animator", "defaultState": "SwitchOff",
      "parameters": [{"name": "IsSwitchOn", "default": false}],
      "states": [
        {"name": "SwitchOn", "clip": {"length": 0.5,
          "tracks": [{"path": "Knob", "property": "localPosition",
                      "keys": [{"time": 0, "value": [-1, 0, 0]}, {"time": 0.5, "value": [1, 0, 0]}]}],
          "events": [{"time": 0.5, "functionName": "OnSwitched", "stringParameter": "on"}]},
         "transitions": [{"destination": "SwitchOff", "conditions": [{"parameter": "IsSwitchOn", "value": false}]}]},
        {"name": "SwitchOff", "clip": {"length": 0},
         "transitions": [{"destination": "SwitchOn", "conditions": [{"parameter": "IsSwitchOn"}]}]}]}],
     "children": [{"name": "Knob", "transform": {"position": [-1, 0, 0]}}]}]})";
  ASSERT_TRUE(h.engine.LoadSceneFromText("switch", text, "switch.json"))
      << ::testing::PrintToString(h.engine.LastSceneErrors());
  GameObject* object = h.engine.Find("Switch");
  auto* animator = object->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EventLog events;
  // Added after the load, since the recorder needs a reference to the test's own log, which scene
  // text cannot give.
  object->AddComponent<EventRecorder>(events, "switch");

  h.engine.Step(0.1f);
  EXPECT_EQ(animator->CurrentStateName(), "SwitchOff");
  animator->SetBool("IsSwitchOn", true);
  h.engine.Step(0.25f);
  EXPECT_EQ(animator->CurrentStateName(), "SwitchOn");
  // Halfway through the 0.5 s clip, the knob is midway between -1 and 1.
  EXPECT_NEAR(h.engine.Find("Switch/Knob")->GetTransform().LocalPosition().x, 0.0f, 1e-4f);
  h.engine.Step(0.25f);
  EXPECT_THAT(events, ElementsAre("switch:OnSwitched(on)"));
  EXPECT_NEAR(h.engine.Find("Switch/Knob")->GetTransform().LocalPosition().x, 1.0f, 1e-4f);
}

TEST(AnimatorScene, ReportsControllerMistakesWithTheirPlace) {
  // `component` is spliced in after the Animator's type, and `error` is the message from the
  // component on; the file name and object index are put in front when comparing.
  struct Case {
    const char* name;
    const char* component;  // the Animator's fields
    const char* error;
  };
  // Each row holds one mistake and nothing else wrong, because the test expects exactly one error.
  // That is why the unknown destination row sets an exit time: without it, the transition would
  // also be reported for having no condition.
  const Case cases[] = {
      {"unknown property", R"("states": [{"name": "A", "clip": {"tracks": [{"property": "position"}]}}])",
       "components[0].states[0].clip.tracks[0].property: unknown property \"position\""},
      {"event after the end", R"("states": [{"name": "A", "clip": {"length": 1, "events": [{"time": 1.5, "functionName": "F"}]}}])",
       "components[0].states[0].clip.events[0].time: outside the clip"},
      {"event without a function", R"("states": [{"name": "A", "clip": {"events": [{"time": 0}]}}])",
       "components[0].states[0].clip.events[0].functionName: an event needs a function name"},
      {"negative length", R"("states": [{"name": "A", "clip": {"length": -1}}])",
       "components[0].states[0].clip.length: must be 0 or more"},
      {"duplicate state", R"("states": [{"name": "A"}, {"name": "A"}])",
       "components[0].states[1].name: a state named \"A\" already exists"},
      {"unknown default", R"("defaultState": "B", "states": [{"name": "A"}])",
       "components[0].defaultState: no state named \"B\""},
      {"unknown destination", R"("states": [{"name": "A", "transitions": [{"destination": "B", "hasExitTime": true}]}])",
       "components[0].states[0].transitions[0].destination: no state named \"B\""},
      {"unknown parameter", R"("states": [{"name": "A", "transitions": [{"destination": "A", "conditions": [{"parameter": "P"}]}]}])",
       "components[0].states[0].transitions[0].conditions[0].parameter: no parameter named \"P\""},
      {"transition that always fires", R"("states": [{"name": "A", "transitions": [{"destination": "A"}]}])",
       "components[0].states[0].transitions[0]: a transition needs a condition or an exit time"},
      {"misspelt key", R"("states": [{"name": "A", "clip": {"lenght": 1}}])",
       "components[0].states[0].clip.lenght: unknown field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    const std::string text = std::string(R"({"format": "kestrova-scene", "version": 1, "objects": [
      {"name": "Thing", "components": [{"type": "Animator", )") +
                             c.component + "}]}]}";
    // A mistake in the controller fails the whole scene load, and the error gives the full path
    // down to the field at fault.
    EXPECT_FALSE(h.engine.LoadSceneFromText("bad", text, "bad.json"));
    ASSERT_EQ(h.engine.LastSceneErrors().size(), 1u) << ::testing::PrintToString(h.engine.LastSceneErrors());
    EXPECT_THAT(h.engine.LastSceneErrors()[0], HasSubstr(std::string("bad.json: objects[0].") + c.error));
  }
}

TEST(AnimatorScene, MissingTrackTargetIsSkippedWithAWarning) {
  EngineHarness h;
  GameObject& object = h.engine.CreateObject("Door");
  auto& animator = object.AddComponent<Animator>();
  animator.states.push_back(State("Open", 1.0f, false,
                                  {{"Nowhere", "localPosition", {Key(0, {1, 1, 1})}},
                                   {"", "localPosition", {Key(0, {0, 2, 0})}}}));
  // The capture is in place before the first frame, because it is during that frame that the
  // missing target is reported.
  LogCapture log;
  h.engine.Step(0.5f);
  EXPECT_TRUE(log.Contains("no object at \"Nowhere\""));
  // The second track still applies: a missing target costs only its own track.
  EXPECT_TRUE(Near(object.GetTransform().LocalPosition(), {0, 2, 0}));

  // Rebind finds objects made since.
  GameObject& later = object.AddChild("Nowhere");
  animator.Rebind();
  h.engine.Step(0.1f);
  // The track has a single key, so its value holds at whatever time the frame reaches.
  EXPECT_TRUE(Near(later.GetTransform().LocalPosition(), {1, 1, 1}));
}

}  // namespace
}  // namespace kestrova::platform
