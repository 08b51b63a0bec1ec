/*
 * Tests for four UI components: two that pick a picture for an Image, a switch that waits for its
 * animator, and a button with press feedback. The base fixture sets up a canvas, and the tests
 * queue pointer input or call the controls directly, advance the engine with Step, then check
 * events, sprites, alpha, scale and animator state. Input is delivered at the start of the next
 * frame, so a Step has to follow a press, release or tap before its effect can be checked. The
 * picture tests need no frames, because ChangeImage acts at once. The derived fixtures log events
 * as strings, so one comparison covers both which events fired and in what order.
 */
#include "presentation/interface_controls.h"

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "presentation/animator_fixture.h"
#include "presentation/register_components.h"
#include "progress/global_records.h"

namespace kestrova {
namespace {

using test::kFrame;

// Lets the component write its fields into a JSON writer and collects the keys in iteration order.
// The lists the tests expect are not alphabetical, so a match also shows that the fields were
// written in the expected order.
template <class C>
std::vector<std::string> FieldNames(C& component) {
  platform::JsonWriter writer;
  component.WriteFields(writer);
  std::vector<std::string> keys;
  for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) keys.push_back(it.key());
  return keys;
}

// The press feedback: 0.24 s with an out-cubic ease.
constexpr float kFeedbackTime = 0.24f;
// Fast at the start and slow at the end: t = 0.5 already gives 1 - 0.125 = 0.875. Expects t
// between 0 and 1; above 1 the result would pass the target.
float OutCubic(float t) { return 1.0f - std::pow(1.0f - t, 3.0f); }
// Where a feedback tween from `from` to `to` is after `frames` frames.
float FeedbackAt(float from, float to, int frames) {
  // The cap holds the value at `to` once the time is up. With 0.25 s being 4 frames, one frame is
  // 0.0625 s, so after 1 frame t is about 0.26 and the eased part about 0.595; after 4 frames t is
  // capped at 1.
  const float t = std::fmin(1.0f, static_cast<float>(frames) * kFrame / kFeedbackTime);
  return from + (to - from) * OutCubic(t);
}

// A canvas holding the controls, so they are pressed through the engine's
// pointer input as a player would.
class InterfaceControlsTest : public test::AnimatorTest {
 protected:
  InterfaceControlsTest() {
    platform::GameObject& root = engine.CreateObject("Canvas");
    root.AddComponent<platform::Canvas>();
    canvas = &root;
  }

  // A control object in the middle of the screen with a graphic to be hit.
  platform::GameObject& MakeControl(const char* name) {
    // A child of the canvas, since the controls are hit through it. The Image added here is also
    // the one the picture tests fetch with GetComponent and wire to their component.
    platform::GameObject& object = canvas->AddChild(name);
    object.AddComponent<platform::RectTransform>().SetSizeDelta(glm::vec2(100.0f, 50.0f));
    object.AddComponent<platform::Image>();
    return object;
  }

  glm::vec2 PointOf(const platform::GameObject& object) {
    // EXPECT is used because ASSERT cannot return from a function with a result. If no point is
    // found, the test is marked failed and carries on with (0, 0) instead of reading an empty
    // optional.
    const std::optional<glm::vec2> point = engine.Input().TapPointFor(object);
    EXPECT_TRUE(point.has_value());
    return point.value_or(glm::vec2(0.0f));
  }
  // Queues a press (or release) on `object`; delivered at the start of the next frame.
  void Press(const platform::GameObject& object) {
    engine.Input().Push({platform::PointerEventType::Down, PointOf(object), 0});
  }
  // Takes a point, not an object, so that a test can also let go away from the control it pressed.
  void Release(glm::vec2 point) { engine.Input().Push({platform::PointerEventType::Up, point, 0}); }
  // Queues a whole tap, so one Step afterwards delivers both the press and the release. A failed
  // ASSERT here leaves only this helper; the calling test goes on.
  void Tap(const platform::GameObject& object) { ASSERT_TRUE(engine.Input().TapObject(object)); }

  // Saves a fresh settings record in which only the language is set. A test that never calls this
  // runs without any settings record.
  void SetLanguage(LanguageValue language) {
    SaveConfig config;
    config.configLanguage = language;
    ASSERT_TRUE(SaveConfigRecord(engine.Saves(), config));
  }

  platform::GameObject* canvas = nullptr;
};

// ---- fields ----

TEST_F(InterfaceControlsTest, SceneFieldsAreNamedAndOrderedAsAuthorsSeeThem) {
  // One object can carry all four components here, because only their field names and defaults are
  // read and no frame is run.
  platform::GameObject& object = engine.CreateObject("Probe");
  EXPECT_EQ(FieldNames(object.AddComponent<SwitchImage>()),
            (std::vector<std::string>{"_image", "_spriteOffJP", "_spriteOnJP", "_spriteOffEN", "_spriteOnEN"}));
  EXPECT_EQ(FieldNames(object.AddComponent<SelectImage>()),
            (std::vector<std::string>{"_image", "_sprite1", "_sprite2", "_sprite3"}));
  SwitchButton& switchButton = object.AddComponent<SwitchButton>();
  EXPECT_EQ(FieldNames(switchButton), (std::vector<std::string>{"_canvasGroup", "_animator", "_layer", "IsSwitchOn"}));
  EXPECT_EQ(FieldNames(object.AddComponent<CustomButton>()), (std::vector<std::string>{"_canvasGroup"}));

  EXPECT_EQ(switchButton._layer, 0);
  EXPECT_FALSE(switchButton.IsSwitchOn);
  EXPECT_FALSE(switchButton.IsTransition());
  EXPECT_EQ(SwitchButton::ParamIsSwitchOn, "IsSwitchOn");
}

TEST_F(InterfaceControlsTest, SceneFileWiresTheControlsToTheirParts) {
  // The scene text names component types as strings, so the presentation types are registered
  // before it is loaded.
  RegisterPresentationComponents(engine.Registry());
  // Each reference names the object "Panel", yet the fields have different types. The checks below
  // show that the name resolves to the component matching the field: `_image` to the Image,
  // `_canvasGroup` to the CanvasGroup and `_animator` to the Animator.
  const char* scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Panel", "components": [
      {"type": "Image", "sprite": "a"},
      {"type": "CanvasGroup"},
      {"type": "Animator", "states": [{"name": "SwitchOff", "clip": {"length": 0}}]},
      {"type": "SwitchImage", "_image": "Panel", "_spriteOffJP": "off_jp", "_spriteOnJP": "on_jp",
       "_spriteOffEN": "off_en", "_spriteOnEN": "on_en"},
      {"type": "SelectImage", "_image": "Panel", "_sprite1": "s1", "_sprite2": "s2", "_sprite3": "s3"},
      {"type": "SwitchButton", "_canvasGroup": "Panel", "_animator": "Panel", "_layer": 0, "IsSwitchOn": true},
      {"type": "CustomButton", "_canvasGroup": "Panel"}]}]})";
  ASSERT_TRUE(engine.LoadSceneFromText("Menu", scene, "fixture.json"));
  platform::GameObject* panel = engine.Find("Panel");
  ASSERT_NE(panel, nullptr);
  auto* image = panel->GetComponent<platform::Image>();
  auto* group = panel->GetComponent<platform::CanvasGroup>();
  EXPECT_EQ(panel->GetComponent<SwitchImage>()->_image.Get(), image);
  EXPECT_EQ(panel->GetComponent<SwitchImage>()->_spriteOnEN, "on_en");
  EXPECT_EQ(panel->GetComponent<SelectImage>()->_sprite3, "s3");
  EXPECT_EQ(panel->GetComponent<SwitchButton>()->_animator.Get(), panel->GetComponent<platform::Animator>());
  EXPECT_EQ(panel->GetComponent<SwitchButton>()->_canvasGroup.Get(), group);
  EXPECT_TRUE(panel->GetComponent<SwitchButton>()->IsSwitchOn);
  EXPECT_EQ(panel->GetComponent<CustomButton>()->_canvasGroup.Get(), group);
}

// ---- SwitchImage ----

struct SwitchImageCase {
  const char* name;
  // GoogleTest finds this by argument lookup and prints the case name in failures instead of the
  // raw bytes of the struct.
  friend void PrintTo(const SwitchImageCase& c, std::ostream* os) { *os << c.name; }
  std::optional<LanguageValue> language;  // none: no settings record
  int state;
  const char* expected;
};

class SwitchImageTest : public InterfaceControlsTest, public ::testing::WithParamInterface<SwitchImageCase> {};

TEST_P(SwitchImageTest, ShowsThePictureOfTheStateInTheSettingsLanguage) {
  const SwitchImageCase& c = GetParam();
  if (c.language) SetLanguage(*c.language);
  platform::GameObject& object = MakeControl("Toggle");
  auto& image = *object.GetComponent<platform::Image>();
  // A starting value that differs from the four pictures, so the case without a settings record
  // can tell "left alone" from "set to something".
  image.sprite = "authored";
  auto& switchImage = object.AddComponent<SwitchImage>();
  switchImage._image.Set(&image);
  switchImage._spriteOffJP = "off_jp";
  switchImage._spriteOnJP = "on_jp";
  switchImage._spriteOffEN = "off_en";
  switchImage._spriteOnEN = "on_en";

  switchImage.ChangeImage(c.state);
  EXPECT_EQ(image.sprite, c.expected);
}

// The last argument turns each case name into the test's suffix, so names must be unique and made
// only of letters and digits. The -3 case shows that the state is tested against zero, not against
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchImageTest,
    ::testing::Values(SwitchImageCase{"JapaneseOff", LanguageValue::JP, 0, "off_jp"},
                      SwitchImageCase{"JapaneseOn", LanguageValue::JP, 1, "on_jp"},
                      SwitchImageCase{"EnglishOff", LanguageValue::EN, 0, "off_en"},
                      SwitchImageCase{"EnglishOn", LanguageValue::EN, 1, "on_en"},
                      SwitchImageCase{"AnyNonZeroIsOn", LanguageValue::EN, -3, "on_en"},
                      SwitchImageCase{"NoSettingsRecordChangesNothing", std::nullopt, 1, "authored"}),
    [](const ::testing::TestParamInfo<SwitchImageCase>& param) { return std::string(param.param.name); });

TEST_F(InterfaceControlsTest, SwitchImageFollowsALanguageChangeAndSkipsAMissingImage) {
  SetLanguage(LanguageValue::JP);
  platform::GameObject& object = MakeControl("Toggle");
  auto& image = *object.GetComponent<platform::Image>();
  auto& switchImage = object.AddComponent<SwitchImage>();
  switchImage._image.Set(&image);
  switchImage._spriteOnJP = "on_jp";
  switchImage._spriteOnEN = "on_en";
  switchImage.ChangeImage(1);
  EXPECT_EQ(image.sprite, "on_jp");
  SetLanguage(LanguageValue::EN);  // read afresh on every change
  switchImage.ChangeImage(1);
  EXPECT_EQ(image.sprite, "on_en");

  // A second component on the same object, with its own image reference unset. The object does
  // have an Image, so an unchanged sprite also shows that the component does not go looking for
  // one by itself.
  auto& unwired = object.AddComponent<SwitchImage>();
  unwired._spriteOffEN = "other";
  unwired.ChangeImage(0);  // no image: nothing to change
  EXPECT_EQ(image.sprite, "on_en");
}

// ---- SelectImage ----

TEST_F(InterfaceControlsTest, SelectImagePicksOneOfThreePictures) {
  platform::GameObject& object = MakeControl("Pen");
  auto& image = *object.GetComponent<platform::Image>();
  auto& select = object.AddComponent<SelectImage>();
  select._image.Set(&image);
  select._sprite1 = "pen_1";
  select._sprite2 = "pen_2";
  select._sprite3 = "pen_3";
  struct Case {
    int index;
    const char* expected;
  };
  // The 2 right before the 5 matters: the image then shows "pen_3", so getting "pen_1" proves that
  // an index out of range picks the first picture instead of keeping the old one.
  const Case cases[] = {{2, "pen_3"}, {1, "pen_2"}, {0, "pen_1"}, {2, "pen_3"}, {5, "pen_1"}, {-1, "pen_1"}, {3, "pen_1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    select.ChangeImage(c.index);
    EXPECT_EQ(image.sprite, c.expected);
  }

  // The image shows "pen_1" from the last case, so "other" would be noticed if this unwired
  // component reached it.
  auto& unwired = object.AddComponent<SelectImage>();
  unwired._sprite1 = "other";
  unwired.ChangeImage(0);
  EXPECT_EQ(image.sprite, "pen_1") << "a select image without image changes nothing";
}

// ---- SwitchButton ----

// A switch whose controller slides a knob between off (x 0) and on (x 1) in
// clips of 0.25 s (4 frames), driven by "IsSwitchOn".
class SwitchButtonTest : public InterfaceControlsTest {
 protected:
  // Builds the switch on an inactive object and activates it only when references, controller
  // states and listeners are all in place, so it never runs half wired. Without a group or
  // animator the matching fixture pointer stays null, and tests that ask for that must not use it.
  SwitchButton& MakeSwitch(bool withGroup = true, bool withAnimator = true) {
    platform::GameObject& object = MakeControl("Switch");
    object.SetActive(false);
    knob = &object.AddChild("Knob");
    auto& button = object.AddComponent<SwitchButton>();
    if (withGroup) {
      group = &object.AddComponent<platform::CanvasGroup>();
      button._canvasGroup.Set(group);
    }
    if (withAnimator) {
      animator = &object.AddComponent<platform::Animator>();
      animator->parameters = {{"IsSwitchOn", false}};
      animator->defaultState = "SwitchOff";
      // Each state slides the knob to its own end: SwitchOff from 1 to 0, SwitchOn from 0 to 1.
      // The knob's x therefore tells which clip has played through.
      animator->states = {Slide("SwitchOff", 1.0f, 0.0f, true), Slide("SwitchOn", 0.0f, 1.0f, false)};
      button._animator.Set(animator);
    }
    button.ButtonPressed.AddListener([this] { events.push_back("pressed"); });
    // Reads the switch at the moment the event fires, so the log records whether it had already
    // toggled or was still moving on release.
    button.ButtonReleased.AddListener([this, &button] {
      events.push_back(std::string("released ") + (button.IsSwitchOn ? "on" : "off") +
                       (button.IsTransition() ? " moving" : ""));
    });
    object.SetActive(true);
    Step();  // the controller settles in its default state
    return button;
  }

  // Makes a state with one clip and one way out. `leavesWhen` is the value of "IsSwitchOn" that
  // ends the state: SwitchOff is built with true, so it goes to SwitchOn once the parameter is
  // true. The track finds the knob by its child name, "Knob".
  static platform::AnimatorState Slide(const char* name, float fromX, float toX, bool leavesWhen) {
    platform::AnimatorState state;
    state.name = name;
    state.clip.length = 0.25f;
    state.clip.tracks = {{"Knob", "localPosition", {{0.0f, glm::vec3(fromX, 0.0f, 0.0f)}, {0.25f, glm::vec3(toX, 0.0f, 0.0f)}}}};
    platform::AnimatorTransition out;
    out.destination = leavesWhen ? "SwitchOn" : "SwitchOff";
    out.conditions = {{"IsSwitchOn", leavesWhen}};
    state.transitions = {out};
    return state;
  }

  // Runs frames until the switch has arrived; returns how many it took.
  int Arrive(const SwitchButton& button, int limit = 60) {
    int frames = 0;
    // The limit keeps a switch that never arrives from hanging the test; the checks on its state
    // after the call then fail instead.
    while (button.IsTransition() && frames < limit) {
      Step();
      ++frames;
    }
    return frames;
  }

  float KnobX() const { return knob->GetTransform().LocalPosition().x; }

  platform::GameObject* knob = nullptr;
  platform::CanvasGroup* group = nullptr;
  platform::Animator* animator = nullptr;
  // Filled by the listeners that capture this fixture, in firing order; tests clear it to look at
  // a second tap alone.
  std::vector<std::string> events;
};

TEST_F(SwitchButtonTest, ATapTogglesOnceTheControllerHasPlayedTheSwitch) {
  SwitchButton& button = MakeSwitch();
  Tap(button.GetGameObject());
  Step();
  // Released at once: the switch is still off and now moving.
  EXPECT_EQ(events, (std::vector<std::string>{"pressed", "released off moving"}));
  // The parameter changes at release, while IsSwitchOn follows only when the controller has
  // arrived. Between the two they disagree, and IsTransition is true.
  EXPECT_TRUE(animator->GetBool(SwitchButton::ParamIsSwitchOn));
  EXPECT_FALSE(button.IsSwitchOn);
  const int frames = Arrive(button);
  // The clip lasts 4 frames; the range from 3 to 6 allows for the frames in which the controller
  // changes state and the wait notices the end.
  EXPECT_GE(frames, 3) << "waits for the clip to reach its end";
  EXPECT_LE(frames, 6);
  EXPECT_TRUE(button.IsSwitchOn);
  EXPECT_FALSE(button.IsTransition());
  EXPECT_EQ(animator->CurrentStateName(), "SwitchOn");
  EXPECT_FLOAT_EQ(KnobX(), 1.0f);

  events.clear();
  Tap(button.GetGameObject());
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"pressed", "released on moving"}));
  EXPECT_FALSE(animator->GetBool(SwitchButton::ParamIsSwitchOn));
  Arrive(button);
  EXPECT_FALSE(button.IsSwitchOn);
  EXPECT_EQ(animator->CurrentStateName(), "SwitchOff");
  EXPECT_FLOAT_EQ(KnobX(), 0.0f);
}

TEST_F(SwitchButtonTest, ASecondTapDuringTheTransitionIsIgnored) {
  SwitchButton& button = MakeSwitch();
  Tap(button.GetGameObject());
  Step();
  Tap(button.GetGameObject());  // the switch is still moving: this release asks for on again
  Step();
  EXPECT_TRUE(button.IsTransition());
  Arrive(button);
  // Longer than another 4-frame slide, so a second toggle left over from the ignored tap would
  // show up in the checks below.
  Step(10);
  EXPECT_TRUE(button.IsSwitchOn) << "toggled once";
  EXPECT_EQ(animator->CurrentStateName(), "SwitchOn");
  EXPECT_EQ(events.size(), 4u) << "both taps still fire their events";
}

TEST_F(SwitchButtonTest, RequestsThatDoNotChangeTheStateOrComeMidwayAreIgnored) {
  SwitchButton& button = MakeSwitch();
  button.SwitchOff();  // already off
  EXPECT_FALSE(button.IsTransition());
  EXPECT_FALSE(animator->GetBool("IsSwitchOn"));

  button.SwitchOn();
  EXPECT_TRUE(button.IsTransition());
  button.SwitchOff();  // not on yet
  button.SwitchOn();   // moving
  EXPECT_TRUE(animator->GetBool("IsSwitchOn"));
  // Each accepted request runs one task that waits for the controller. A second one would mean
  // that a request made midway had been taken.
  EXPECT_EQ(button.RunningTaskCount(), 1u) << "the ignored requests start no second wait";
  Arrive(button);
  EXPECT_TRUE(button.IsSwitchOn);

  button.SwitchOn();  // already on
  EXPECT_FALSE(button.IsTransition());
  button.SwitchOff();
  EXPECT_TRUE(button.IsTransition());
  button.SwitchOff();  // moving
  button.SwitchOn();   // moving
  EXPECT_EQ(button.RunningTaskCount(), 1u);
  Arrive(button);
  EXPECT_FALSE(button.IsSwitchOn);
  EXPECT_FALSE(animator->GetBool("IsSwitchOn"));
}

TEST_F(SwitchButtonTest, PressDimsTheGroupAndReleaseRestoresItWithAnOutCubicEase) {
  SwitchButton& button = MakeSwitch();
  Press(button.GetGameObject());
  Step();  // delivered; the fade starts moving next frame
  EXPECT_EQ(events, (std::vector<std::string>{"pressed"}));
  Step();
  // Two frames have run, but only one moved the fade: 1.0 - 0.2 * 0.595 is about 0.881.
  EXPECT_NEAR(group->alpha, FeedbackAt(1.0f, 0.8f, 1), 1e-4f);
  // Brings the fade to 5 moving frames, about 0.31 s, which is past its 0.24 s, so the alpha must
  // be exactly at its target.
  Step(4);
  EXPECT_FLOAT_EQ(group->alpha, 0.8f);

  Release(PointOf(button.GetGameObject()));
  // One frame delivers the release and the next moves the fade, which starts from the held 0.8 and
  // not from a fixed value.
  Step(2);
  EXPECT_NEAR(group->alpha, FeedbackAt(0.8f, 1.0f, 1), 1e-4f);
  Step(4);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(SwitchButtonTest, WithoutGroupOrControllerTheEventsStillFireAndTheSwitchArrives) {
  SwitchButton& button = MakeSwitch(/*withGroup=*/false, /*withAnimator=*/false);
  Tap(button.GetGameObject());
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"pressed", "released off moving"}));
  // With no controller to wait for, the switch is still moving right after the tap and arrives one
  // frame later.
  EXPECT_EQ(Arrive(button), 1);
  EXPECT_TRUE(button.IsSwitchOn);
}

// ---- CustomButton ----

class CustomButtonTest : public InterfaceControlsTest {
 protected:
  CustomButton& MakeButton(bool withGroup = true) {
    platform::GameObject& object = MakeControl("Button");
    auto& button = object.AddComponent<CustomButton>();
    if (withGroup) {
      group = &object.AddComponent<platform::CanvasGroup>();
      button._canvasGroup.Set(group);
    }
    button.OnClick.AddListener([this] { events.push_back("click"); });
    button.ButtonPressed.AddListener([this] { events.push_back("pressed"); });
    button.ButtonReleased.AddListener([this] { events.push_back("released"); });
    return button;
  }

  // Reads x only; the test for holding checks y and z itself to show that the scale is uniform.
  float Scale(const CustomButton& button) const { return button.GetTransform().LocalScale().x; }

  platform::CanvasGroup* group = nullptr;
  std::vector<std::string> events;
};

TEST_F(CustomButtonTest, ATapPressesReleasesAndClicks) {
  CustomButton& button = MakeButton();
  Tap(button.GetGameObject());
  Step();
  // The click comes last, after the release has been reported.
  EXPECT_EQ(events, (std::vector<std::string>{"pressed", "released", "click"}));
}

TEST_F(CustomButtonTest, HoldingShrinksAndDimsReleasingRestores) {
  CustomButton& button = MakeButton();
  Press(button.GetGameObject());
  Step(2);
  // Scale and alpha share the same time and ease: after one moving frame the scale is 1.0 - 0.05 *
  // 0.595, about 0.970.
  EXPECT_NEAR(Scale(button), FeedbackAt(1.0f, 0.95f, 1), 1e-4f);
  EXPECT_NEAR(group->alpha, FeedbackAt(1.0f, 0.8f, 1), 1e-4f);
  Step(4);
  const glm::vec3 held = button.GetTransform().LocalScale();
  EXPECT_FLOAT_EQ(held.x, 0.95f);
  EXPECT_FLOAT_EQ(held.y, 0.95f);
  EXPECT_FLOAT_EQ(held.z, 0.95f) << "uniform";
  EXPECT_FLOAT_EQ(group->alpha, 0.8f);
  EXPECT_EQ(events, (std::vector<std::string>{"pressed"}));

  // Released away from the button: released, but no click.
  Release(glm::vec2(5.0f, 5.0f));
  Step(2);
  EXPECT_NEAR(Scale(button), FeedbackAt(0.95f, 1.0f, 1), 1e-4f);
  EXPECT_NEAR(group->alpha, FeedbackAt(0.8f, 1.0f, 1), 1e-4f);
  Step(4);
  EXPECT_FLOAT_EQ(Scale(button), 1.0f);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"pressed", "released"}));
}

TEST_F(CustomButtonTest, AQuickTapEndsRestored) {
  CustomButton& button = MakeButton();
  Press(button.GetGameObject());
  Step(2);  // the shrink has only just begun
  Release(PointOf(button.GetGameObject()));
  // The release comes while the shrink is unfinished. Ten frames outlast both tweens, so a shrink
  // still running beside the restore would have had time to leave its mark on the final values.
  Step(10);
  EXPECT_FLOAT_EQ(Scale(button), 1.0f);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"pressed", "released", "click"}));
}

TEST_F(CustomButtonTest, WithoutGroupTheEventsFireAndNothingMoves) {
  CustomButton& button = MakeButton(/*withGroup=*/false);
  Press(button.GetGameObject());
  // Two of these frames would already move the scale visibly, so a value of exactly 1.0 shows that
  // the shrink, and not just the dimming, depends on the group being set.
  Step(3);
  EXPECT_FLOAT_EQ(Scale(button), 1.0f);
  Release(PointOf(button.GetGameObject()));
  Step(3);
  EXPECT_FLOAT_EQ(Scale(button), 1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"pressed", "released", "click"}));
}

}  // namespace
}  // namespace kestrova
