/*
 * Runs a MotFader on an overlay object in a real engine: tests raise the static fade events, step
 * frames of fixed length, then read the CanvasGroup's alpha and the Image's enabled flag. A table
 * of scripted cases holds most of the ramp behaviour, and one test replays it; the other tests
 * cover start-up timing, subscriptions, event contents and scene fields. Trigger takes no engine
 * or fader, so a command reaches whichever listening faders have the matching id, the fixture's
 * own included. A command comes first and its opacity shows after the next Step, so the order of
 * the two matters.
 */
#include "toolkit/mot_fader.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/ui.h"
#include "support/test_support.h"
#include "toolkit/mot_event_manager.h"
#include "toolkit/mot_tween.h"
#include "toolkit/register_components.h"

namespace kestrova {
namespace {

using platform::CanvasGroup;
using platform::Image;

// Frames of 1/8 s: every time stamp and ramp value below is exact in floats.
constexpr float kFrame = 0.125f;

// A straight line makes the expected opacity easy to work out: a 0.5 s fade covers 0.125 / 0.5 = a
// quarter of its range per frame. Each call makes a new object, so a test that compares curve
// pointers has to keep its own copy.
std::shared_ptr<MotTweenType> Linear() { return std::make_shared<MotTweenType>(MotTweenCurve::LinearTween); }

// The count is per event type, not per engine or fader. An expected number therefore holds only if
// the test knows which faders are alive at that moment.
std::size_t Listeners(const std::type_info& type) { return MotEventManager::SubscriberCount(std::type_index(type)); }

// Runs a hook inside the frame loop, where game code raises its fades.
class FrameHook : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("FrameHook")
 public:
  // Set this before the engine's first Step, because Start runs inside that frame. Left empty, the
  // hook does nothing.
  std::function<void()> onStart;

 protected:
  void Start() override {
    if (onStart) onStart();
  }
};

// An overlay object (group, image, fader) in a real engine.
class MotFaderTest : public ::testing::Test {
 protected:
  MotFaderTest() : engine(platform::EngineSettings{dir.Path(), dir.Path()}) {}

  // The fader goes on last, so the group and image it drives are already on the object when it
  // looks for them. The fixture's pointers are simply overwritten; a caller that wants the
  // previous overlay gone destroys it first.
  void MakeOverlay() {
    overlay = &engine.CreateObject("Fader");
    group = &overlay->AddComponent<CanvasGroup>();
    image = &overlay->AddComponent<Image>();
    fader = &overlay->AddComponent<MotFader>();
  }

  // Start-up frames over, so the first-frame rule is out of the way.
  void SetUp() override {
    MakeOverlay();
    engine.Step(kFrame);
    engine.Step(kFrame);
  }

  // Writes the picture directly, past the fader, so a test can begin from a covered or revealed
  // overlay without running a fade to get there.
  void Show(float alpha, bool imageOn) {
    group->alpha = alpha;
    image->SetEnabled(imageOn);
  }

  // Has to stay above engine: members are built in declaration order and the engine's settings
  // take this directory's path. Destruction runs the other way, so the engine goes before its
  // directory.
  test::TempDir dir;
  platform::Engine engine;
  platform::GameObject* overlay = nullptr;
  CanvasGroup* group = nullptr;
  Image* image = nullptr;
  MotFader* fader = nullptr;
};

// One frame of a scripted case: what happens before the step, and what the
// overlay shows after it.
struct Frame {
  // May be empty, which means a frame that only lets time pass.
  std::function<void()> before;
  // Compared after this frame's step. It is also the value expected just before the next step, if
  // the next frame raises a command.
  float alpha;
  bool imageOn;
};

// One row of the script. configure may be null and runs before the starting alpha and image state
// are applied; fadingAtEnd is compared once, straight after the last frame's step.
struct FadeCase {
  std::string name;
  float startAlpha;
  bool startImageOn;
  std::function<void(MotFader&, platform::Engine&)> configure;
  std::vector<Frame> frames;
  bool fadingAtEnd;
};

// Returns the command instead of raising it, so that the table can be built up front and the
// replay loop decides when it fires. The arguments are captured by value and outlive this call;
// the curve is made at the moment of the trigger.
std::function<void()> FadeIn(float duration, std::int32_t id = 0, bool ignoreTimeScale = true) {
  return [=] { MotFadeInEvent::Trigger(duration, Linear(), id, ignoreTimeScale); };
}
std::function<void()> FadeOut(float duration, std::int32_t id = 0, bool ignoreTimeScale = true) {
  return [=] { MotFadeOutEvent::Trigger(duration, Linear(), id, ignoreTimeScale); };
}
// Leaves id and clock to the event's defaults, so it addresses faders whose ID is 0.
std::function<void()> FadeTo(float duration, float targetAlpha) {
  return [=] { MotFadeEvent::Trigger(duration, targetAlpha, Linear()); };
}
std::function<void()> Stop(std::int32_t id) {
  return [=] { MotFadeStopEvent::Trigger(id); };
}

std::vector<FadeCase> FadeCases() {
  const std::function<void()> none;
  // With game time standing still, a fade on that clock stays at its first opacity with the image
  // already on, and never finishes. That is why its row is the one that expects IsFading at the
  // end.
  const auto timeScale0 = [](MotFader&, platform::Engine& e) { e.SetTimeScale(0.0f); };
  return {
      {"fade in of 0 s covers at the next step with no ramp", 0.0f, false, nullptr,
       {{FadeIn(0.0f), 1.0f, true}, {none, 1.0f, true}}, false},
      {"fade out over 0.5 s follows the line and switches the image off at the end", 1.0f, true, nullptr,
       {{FadeOut(0.5f), 0.75f, true}, {none, 0.5f, true}, {none, 0.25f, true}, {none, 0.0f, false},
        {none, 0.0f, false}},
       false},
      {"fade in during a fade out restarts from InactiveAlpha", 1.0f, true, nullptr,
       {{FadeOut(0.5f), 0.75f, true}, {none, 0.5f, true}, {FadeIn(0.5f), 0.25f, true}, {none, 0.5f, true},
        {none, 0.75f, true}, {none, 1.0f, true}},
       false},
      {"MotFadeEvent to -1 fades to ActiveAlpha", 0.0f, false,
       [](MotFader& f, platform::Engine&) { f.ActiveAlpha = 0.5f; },
       {{FadeTo(0.5f, -1.0f), 0.125f, true}, {none, 0.25f, true}, {none, 0.375f, true}, {none, 0.5f, true}}, false},
      {"MotFadeEvent to 0.5 starts at the current opacity and stays enabled", 1.0f, true, nullptr,
       {{FadeTo(0.5f, 0.5f), 0.875f, true}, {none, 0.75f, true}, {none, 0.625f, true}, {none, 0.5f, true},
        {none, 0.5f, true}},
       false},
      {"MotFadeEvent to InactiveAlpha switches the image off too", 0.5f, true, nullptr,
       {{FadeTo(0.25f, 0.0f), 0.25f, true}, {none, 0.0f, false}}, false},
      {"the short MotFadeEvent form runs EaseInCubic", 0.0f, false, nullptr,
       {{[] { MotFadeEvent::Trigger(0.5f, 1.0f); }, 0.015625f, true}, {none, 0.125f, true},
        {none, 0.421875f, true}, {none, 1.0f, true}},
       false},
      {"fades run between the configured opacities", 0.0f, false,
       [](MotFader& f, platform::Engine&) {
         // The range is 0.6 wide and 0.25 s is two frames, so the middle frame shows 0.2 + 0.6 *
         // 0.5 = 0.5 on the way in and 0.8 - 0.6 * 0.5 = 0.5 on the way out.
         f.InactiveAlpha = 0.2f;
         f.ActiveAlpha = 0.8f;
       },
       {{FadeIn(0.25f), 0.5f, true}, {none, 0.8f, true}, {FadeOut(0.25f), 0.5f, true}, {none, 0.2f, false}}, false},
      {"CanFadeToCurrentAlpha false ignores a fade out when already revealed", 0.0f, true,
       [](MotFader& f, platform::Engine&) { f.CanFadeToCurrentAlpha = false; },
       {{FadeOut(0.0f), 0.0f, true}, {none, 0.0f, true}}, false},
      {"CanFadeToCurrentAlpha true runs that fade out and switches the image off", 0.0f, true, nullptr,
       {{FadeOut(0.0f), 0.0f, false}}, false},
      {"CanFadeToCurrentAlpha false still runs a fade to another opacity", 0.0f, false,
       [](MotFader& f, platform::Engine&) { f.CanFadeToCurrentAlpha = false; },
       {{FadeIn(0.0f), 1.0f, true}}, false},
      {"commands for another id are ignored", 0.0f, false, nullptr,
       {{FadeIn(0.0f, 7), 0.0f, false}, {FadeTo(0.0f, 0.5f), 0.5f, true}, {FadeOut(0.0f, 7), 0.5f, true}}, false},
      {"a fader with its own id obeys only that id", 0.0f, false,
       [](MotFader& f, platform::Engine&) { f.ID = 3; },
       {{FadeIn(0.0f, 0), 0.0f, false}, {FadeIn(0.0f, 3), 1.0f, true}}, false},
      {"stop with our id freezes the opacity mid-ramp", 1.0f, true, nullptr,
       {{FadeOut(0.5f), 0.75f, true}, {none, 0.5f, true}, {Stop(0), 0.5f, true}, {none, 0.5f, true}}, false},
      {"stop with another id changes nothing", 1.0f, true, nullptr,
       {{FadeOut(0.5f), 0.75f, true}, {none, 0.5f, true}, {Stop(1), 0.25f, true}, {none, 0.0f, false}}, false},
      {"time scale 0: a fade ignoring the time scale completes", 0.0f, false, timeScale0,
       {{FadeIn(0.25f, 0, true), 0.5f, true}, {none, 1.0f, true}}, false},
      {"time scale 0: a fade on game time does not advance", 0.0f, false, timeScale0,
       {{FadeIn(0.25f, 0, false), 0.0f, true}, {none, 0.0f, true}, {none, 0.0f, true}}, true},
      {"time scale 0.5: a fade on game time runs at half speed", 0.0f, false,
       [](MotFader&, platform::Engine& e) { e.SetTimeScale(0.5f); },
       {{FadeIn(0.25f, 0, false), 0.25f, true}, {none, 0.5f, true}, {none, 0.75f, true}, {none, 1.0f, true}}, false},
  };
}

// The engine is shared by all rows, so whatever a row changes on it or on the overlay has to be
// put back before the next one. The overlay is replaced as a whole, which also drops the settings
// made by configure.
TEST_F(MotFaderTest, ScriptedFades) {
  for (const FadeCase& c : FadeCases()) {
    SCOPED_TRACE(c.name);
    // A fresh overlay per case, past the start-up frames.
    overlay->Destroy();
    // Earlier rows leave the scale at 0 or 0.5, which would slow the following fades on game time.
    engine.SetTimeScale(1.0f);
    MakeOverlay();
    // One step is enough here, as SetUp has already run the engine's own first frames.
    engine.Step(kFrame);
    if (c.configure) c.configure(*fader, engine);
    // Comes after the start-up step, so that nothing the fader does while starting can overwrite
    // the starting picture.
    Show(c.startAlpha, c.startImageOn);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      const Frame& f = c.frames[i];
      if (f.before) f.before();
      // A command never touches the opacity itself: the next step does.
      if (f.before) {
        // Expects what the previous step left. When a fade in interrupts the fade out, the alpha
        // is still 0.5 right after the trigger and becomes 0.25 only with the step.
        EXPECT_FLOAT_EQ(group->alpha, i == 0 ? c.startAlpha : c.frames[i - 1].alpha);
      }
      engine.Step(kFrame);
      EXPECT_FLOAT_EQ(group->alpha, f.alpha);
      EXPECT_EQ(image->IsEnabled(), f.imageOn);
    }
    // The right opacity alone would not show that the fade is over; this checks that it ended in
    // the step that reached the target, or was stopped.
    EXPECT_EQ(fader->IsFading(), c.fadingAtEnd);
  }
}

// No Step is needed: the event is delivered inside Trigger, and an accepted command overwrites
// IgnoreTimescale at once. The field is thus not a lasting setting, as the latest command for this
// id replaces it.
TEST_F(MotFaderTest, EveryCommandSetsTheClockOfTheFade) {
  MotFadeInEvent::Trigger(0.5f, Linear(), 0, false);
  EXPECT_FALSE(fader->IgnoreTimescale);
  MotFadeOutEvent::Trigger(0.5f, Linear(), 0, true);
  EXPECT_TRUE(fader->IgnoreTimescale);
  // A command the fader ignores leaves it alone.
  MotFadeInEvent::Trigger(0.5f, Linear(), 5, false);
  EXPECT_TRUE(fader->IgnoreTimescale);
}

// With the option off, the fader must leave blocksRaycasts as it finds it. Each half therefore
// first sets the value that a write by the fader would change.
TEST_F(MotFaderTest, BlocksTouchesOnlyWhileEnabledWhenAskedTo) {
  for (bool shouldBlock : {true, false}) {
    SCOPED_TRACE(shouldBlock ? "ShouldBlockRaycasts" : "not ShouldBlockRaycasts");
    fader->ShouldBlockRaycasts = shouldBlock;
    group->blocksRaycasts = false;
    MotFadeInEvent::Trigger(0.0f, Linear());
    // Read before any step: blocking begins with the command itself, not with the first frame of
    // the ramp.
    EXPECT_EQ(group->blocksRaycasts, shouldBlock);
    engine.Step(kFrame);
    // Set to true again so that the end of the fade out has something to clear. With the option on
    // it ends false; with it off this true survives, hence !shouldBlock below.
    group->blocksRaycasts = true;
    MotFadeOutEvent::Trigger(0.0f, Linear());
    engine.Step(kFrame);
    EXPECT_FALSE(image->IsEnabled());
    EXPECT_EQ(group->blocksRaycasts, !shouldBlock);
  }
}

TEST_F(MotFaderTest, FadeStartedDuringTheFirstFrameIsTimedFromTheThird) {
  // A fresh engine: the hook raises the fade inside frame 1, before the
  // fader's own every-frame step.
  platform::Engine fresh(platform::EngineSettings{dir.Path(), dir.Path()});
  auto& hook = fresh.CreateObject("Hook").AddComponent<FrameHook>();
  // The fixture's fader also has id 0 and hears this command, but its engine is not stepped here,
  // so it does not affect the readings.
  hook.onStart = [] { MotFadeInEvent::Trigger(0.5f, Linear()); };
  auto& object = fresh.CreateObject("Overlay");
  auto& freshGroup = object.AddComponent<CanvasGroup>();
  object.AddComponent<Image>();
  object.AddComponent<MotFader>();
  // Differs from the expected 0, so the first reading shows that the alpha was really written in
  // frame 1.
  freshGroup.alpha = 0.6f;  // what the scene showed before the command

  // Frames 1 and 2 hold the fade's initial opacity; frame 3 starts its clock.
  const std::vector<float> expected = {0.0f, 0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  // The clock starts at frame 3, which still shows 0. Frame 4 is then 0.125 / 0.5 = 0.25 along,
  // and frame 7 completes the fade.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    fresh.Step(kFrame);
    SCOPED_TRACE("frame " + std::to_string(fresh.Time().frameCount));
    EXPECT_FLOAT_EQ(freshGroup.alpha, expected[i]);
  }
}

TEST_F(MotFaderTest, ListensOnlyWhileEnabled) {
  const std::vector<const std::type_info*> types = {&typeid(MotFadeEvent), &typeid(MotFadeStopEvent),
                                                    &typeid(MotFadeInEvent), &typeid(MotFadeOutEvent)};
  // The manager knows its subscribers by their listener base, so the fader is looked up through
  // that type.
  const MotEventListenerBase* self = fader;
  for (const auto* type : types) EXPECT_TRUE(MotEventManager::SubscriptionExists(*type, self));

  // Starts revealed, so a command that slipped through to the disabled fader would show as an
  // alpha of 1 or 0.5, or as an image switched on.
  Show(0.0f, false);
  fader->SetEnabled(false);
  for (const auto* type : types) EXPECT_FALSE(MotEventManager::SubscriptionExists(*type, self));
  MotFadeInEvent::Trigger(0.0f, Linear());
  MotFadeEvent::Trigger(0.0f, 0.5f);
  engine.Step(kFrame);
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(image->IsEnabled());

  // Nothing was kept for later: enabling again shows no fade until a new command.
  fader->SetEnabled(true);
  engine.Step(kFrame);
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(fader->IsFading());
  // The same command that was lost while disabled now works, which shows that enabling subscribed
  // the fader again.
  MotFadeInEvent::Trigger(0.0f, Linear());
  engine.Step(kFrame);
  EXPECT_EQ(group->alpha, 1.0f);
}

TEST_F(MotFaderTest, DestroyedFaderNoLongerListens) {
  // Establishes that the fixture's fader is the sole listener; without this, the zeros below would
  // prove little.
  EXPECT_EQ(Listeners(typeid(MotFadeInEvent)), 1u);
  overlay->Destroy();
  // The counts are read after a step, so the test does not depend on whether Destroy takes effect
  // at once or later in the frame.
  engine.Step(kFrame);
  for (const auto* type : {&typeid(MotFadeEvent), &typeid(MotFadeStopEvent), &typeid(MotFadeInEvent),
                           &typeid(MotFadeOutEvent)}) {
    EXPECT_EQ(Listeners(*type), 0u);
  }
  // Raising now reaches nobody (and touches no freed memory).
  MotFadeInEvent::Trigger(0.0f, Linear());
  MotFadeStopEvent::Trigger();
}

// The lone fader keeps the default id 0 and so accepts the command. With a group, a fade of 0 s
// would be over after one step; here it is still pending after two, and stepping it must not fail
// for lack of a group.
TEST_F(MotFaderTest, WithoutAnOverlayGroupTheFadeNeverAdvances) {
  auto& bare = engine.CreateObject("Bare");
  auto& lonely = bare.AddComponent<MotFader>();
  overlay->Destroy();  // leave only the fader without a group
  engine.Step(kFrame);
  MotFadeInEvent::Trigger(0.0f, Linear());
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_TRUE(lonely.IsFading());
}

// Each event type has one static instance, e, which the next Trigger of that type overwrites. Its
// contents have to be read before another command is raised.
TEST_F(MotFaderTest, TriggerFillsTheSharedInstance) {
  // Kept so that the check below can compare pointers: the event must hold this very curve, not an
  // equal one.
  const auto curve = Linear();
  MotFadeEvent::Trigger(1.5f, 0.25f, curve, 4, false, glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(MotFadeEvent::e.ID, 4);
  EXPECT_EQ(MotFadeEvent::e.Duration, 1.5f);
  EXPECT_EQ(MotFadeEvent::e.TargetAlpha, 0.25f);
  EXPECT_EQ(MotFadeEvent::e.Curve, curve);
  EXPECT_FALSE(MotFadeEvent::e.IgnoreTimeScale);
  EXPECT_EQ(MotFadeEvent::e.WorldPosition, glm::vec3(1.0f, 2.0f, 3.0f));

  // The call above set id, clock and position to values other than the defaults. The short form
  // must therefore reset them, or leftovers such as id 4 would leak into this command.
  MotFadeEvent::Trigger(0.5f, 1.0f);
  ASSERT_TRUE(MotFadeEvent::e.Curve);
  EXPECT_EQ(MotFadeEvent::e.Curve->MotTweenDefinitionType, MotTweenDefinitionTypes::MotTween);
  EXPECT_EQ(MotFadeEvent::e.Curve->MotTweenCurve, MotTweenCurve::EaseInCubic);
  EXPECT_EQ(MotFadeEvent::e.ID, 0);
  EXPECT_TRUE(MotFadeEvent::e.IgnoreTimeScale);
  EXPECT_EQ(MotFadeEvent::e.WorldPosition, glm::vec3(0.0f));

  // The defaults of the full forms: id 0, ignoring the time scale, no position.
  MotFadeInEvent::Trigger(2.0f, curve);
  EXPECT_EQ(MotFadeInEvent::e.ID, 0);
  EXPECT_TRUE(MotFadeInEvent::e.IgnoreTimeScale);
  EXPECT_EQ(MotFadeInEvent::e.Curve, curve);
  MotFadeOutEvent::Trigger(3.0f, curve, 2, false, glm::vec3(4.0f));
  EXPECT_EQ(MotFadeOutEvent::e.Duration, 3.0f);
  EXPECT_EQ(MotFadeOutEvent::e.ID, 2);
  EXPECT_EQ(MotFadeOutEvent::e.WorldPosition, glm::vec3(4.0f));
  MotFadeStopEvent::Trigger(6);
  EXPECT_EQ(MotFadeStopEvent::e.ID, 6);
  MotFadeStopEvent::Trigger();
  EXPECT_EQ(MotFadeStopEvent::e.ID, 0);

  // An event built directly has the same defaults as one sent through Trigger.
  const MotFadeEvent made(1.0f, -1.0f, curve);
  EXPECT_EQ(made.ID, 0);
  EXPECT_TRUE(made.IgnoreTimeScale);
  EXPECT_EQ(MotFadeStopEvent().ID, 0);
}

// DefaultFade works by raising a MotFadeEvent with the fader's own id and settings, which the
// fader then hears like any other listener. The test can thus check both the event's contents and
// the resulting fade.
TEST_F(MotFaderTest, TestOperations) {
  fader->DefaultDuration = 0.25f;
  fader->ActiveAlpha = 0.5f;
  fader->ID = 2;
  Show(0.0f, false);
  fader->DefaultFade();
  EXPECT_EQ(MotFadeEvent::e.Duration, 0.25f);
  EXPECT_EQ(MotFadeEvent::e.TargetAlpha, 0.5f);
  EXPECT_EQ(MotFadeEvent::e.Curve, fader->DefaultTween);
  EXPECT_EQ(MotFadeEvent::e.ID, 2);
  EXPECT_TRUE(MotFadeEvent::e.IgnoreTimeScale);
  engine.Step(kFrame);
  // Two frames of 0.125 s make up the 0.25 s of DefaultDuration.
  engine.Step(kFrame);
  EXPECT_EQ(group->alpha, 0.5f);

  // The one-second fades are for id 0, so they pass this fader by.
  fader->FadeIn1Second();
  EXPECT_EQ(MotFadeInEvent::e.Duration, 1.0f);
  EXPECT_EQ(MotFadeInEvent::e.ID, 0);
  ASSERT_TRUE(MotFadeInEvent::e.Curve);
  EXPECT_EQ(MotFadeInEvent::e.Curve->MotTweenCurve, MotTweenCurve::LinearTween);
  EXPECT_FALSE(fader->IsFading());
  // Back to the id that the one-second fades are sent to, so this time the fader takes the
  // command.
  fader->ID = 0;
  fader->FadeOut1Second();
  EXPECT_EQ(MotFadeOutEvent::e.Duration, 1.0f);
  EXPECT_TRUE(fader->IsFading());
  // The target is known as soon as the command arrives, before a step has moved the alpha.
  EXPECT_EQ(fader->CurrentTargetAlpha(), fader->InactiveAlpha);

  fader->InactiveAlpha = 0.125f;
  // Writes the opacity straight away, without an event or a step. The new InactiveAlpha differs
  // from the 0.5 on screen, so the change is visible.
  fader->ResetFader();
  EXPECT_EQ(group->alpha, 0.125f);
}

// The fader is built without an engine or an object, so its constructor cannot rely on either.
// Many expectations above lean on these values, such as id 0 and opacities 0 and 1; changing a
// default here shifts those as well.
TEST_F(MotFaderTest, SettingsDefaults) {
  const MotFader fresh;
  EXPECT_EQ(fresh.ID, 0);
  EXPECT_EQ(fresh.InactiveAlpha, 0.0f);
  EXPECT_EQ(fresh.ActiveAlpha, 1.0f);
  EXPECT_EQ(fresh.ForcedInitState, ForcedInitStates::Inactive);
  EXPECT_EQ(fresh.DefaultDuration, 0.2f);
  ASSERT_TRUE(fresh.DefaultTween);
  EXPECT_EQ(fresh.DefaultTween->MotTweenDefinitionType, MotTweenDefinitionTypes::MotTween);
  EXPECT_EQ(fresh.DefaultTween->MotTweenCurve, MotTweenCurve::LinearTween);
  EXPECT_TRUE(fresh.IgnoreTimescale);
  EXPECT_TRUE(fresh.CanFadeToCurrentAlpha);
  EXPECT_FALSE(fresh.ShouldBlockRaycasts);
}

TEST_F(MotFaderTest, ReadsItsFieldsFromASceneFile) {
  // Must come before the load, since the scene names the component by its registered type.
  RegisterToolkitComponents(engine.Registry());
  ASSERT_TRUE(engine.Registry().Has("MotFader"));
  // The settings asserted below differ from their defaults, so one that was skipped on reading
  // would show. Enums are stored as numbers: ForcedInitState 1 reads back as Active and
  // MotTweenCurve 1 as EaseInQuadratic, so renumbering either enum would change the meaning of
  // existing scenes.
  const std::string scene = R"({
    "format": "kestrova-scene", "version": 1,
    "objects": [{"name": "Overlay", "components": [
      {"type": "CanvasGroup", "alpha": 0},
      {"type": "Image", "color": [0, 0, 0, 1]},
      {"type": "MotFader", "ID": 1, "InactiveAlpha": 0.25, "ActiveAlpha": 0.75, "ForcedInitState": 1,
       "DefaultDuration": 0.5, "DefaultTween": {"MotTweenDefinitionType": 0, "MotTweenCurve": 1},
       "IgnoreTimescale": false, "CanFadeToCurrentAlpha": false, "ShouldBlockRaycasts": true,
       "FadeIn1SecondButton": true, "FadeOut1SecondButton": false, "DefaultFadeButton": true,
       "ResetFaderButton": false}
    ]}]
  })";
  ASSERT_TRUE(engine.LoadSceneFromText("FaderScene", scene, "fader.scene.json"));
  platform::GameObject* object = engine.Find("Overlay");
  ASSERT_NE(object, nullptr);
  auto* loaded = object->GetComponent<MotFader>();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->ID, 1);
  EXPECT_EQ(loaded->InactiveAlpha, 0.25f);
  EXPECT_EQ(loaded->ActiveAlpha, 0.75f);
  EXPECT_EQ(loaded->ForcedInitState, ForcedInitStates::Active);
  EXPECT_EQ(loaded->DefaultDuration, 0.5f);
  EXPECT_EQ(loaded->DefaultTween->MotTweenCurve, MotTweenCurve::EaseInQuadratic);
  EXPECT_FALSE(loaded->IgnoreTimescale);
  EXPECT_FALSE(loaded->CanFadeToCurrentAlpha);
  EXPECT_TRUE(loaded->ShouldBlockRaycasts);
  EXPECT_TRUE(loaded->FadeIn1SecondButton);
  EXPECT_TRUE(loaded->DefaultFadeButton);

  // It found its overlay when it woke up: a fade runs on the scene's group.
  MotFadeInEvent::Trigger(0.0f, Linear(), 1);
  // Addressed to the id from the scene, the 0 s fade must end on the scene's ActiveAlpha, 0.75,
  // after one step.
  engine.Step(kFrame);
  EXPECT_EQ(object->GetComponent<CanvasGroup>()->alpha, 0.75f);

  // Unknown fields are reported with their place.
  const std::string bad = R"({"format": "kestrova-scene", "version": 1,
    "objects": [{"name": "O", "components": [{"type": "MotFader", "Speed": 2}]}]})";
  EXPECT_FALSE(engine.LoadSceneFromText("Bad", bad, "bad.scene.json"));
  // Stops the test here if the list is empty, because calling front() on an empty list is
  // undefined.
  ASSERT_FALSE(engine.LastSceneErrors().empty());
  EXPECT_NE(engine.LastSceneErrors().front().find("Speed"), std::string::npos);
}

// The key list is compared in order, so adding, dropping, renaming or moving a written field fails
// here and the expected list has to follow.
TEST_F(MotFaderTest, WritesTheFieldsItReads) {
  fader->DefaultTween = std::make_shared<MotTweenType>(MotTweenCurve::EaseOutCubic);
  fader->ID = 9;
  platform::JsonWriter writer;
  fader->WriteFields(writer);
  const platform::Json& json = writer.Result();
  EXPECT_EQ(json.at("ID"), 9);
  EXPECT_EQ(json.at("DefaultTween").at("MotTweenCurve"), static_cast<int>(MotTweenCurve::EaseOutCubic));
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {
      "ID", "InactiveAlpha", "ActiveAlpha", "ForcedInitState", "DefaultDuration", "DefaultTween",
      "IgnoreTimescale", "CanFadeToCurrentAlpha", "ShouldBlockRaycasts", "FadeIn1SecondButton",
      "FadeOut1SecondButton", "DefaultFadeButton", "ResetFaderButton"};
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace kestrova
