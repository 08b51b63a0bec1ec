/*
 * Taps button elements and compares what they show and report with fixed expectations: part poses,
 * displayed value, sounds, and the calls that reach a spy puzzle. SetUp runs frames until the
 * stage opens touch, and MakeButton then builds each element inactive, lets the test configure it
 * and activates it. The spy and the stage are shared by all elements of a test, while the part
 * pointers follow the newest element, so table loops clear the spy's log between rows.
 * Instant-mode results are read straight after the call and sounds after a frame; timed results
 * are read at frames counted from the release.
 */
#include "presentation/button_animator.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "platform/fields.h"
#include "platform/scene3d.h"
#include "presentation/animator_fixture.h"
#include "presentation/register_components.h"
#include "stage/stage_manager.h"

namespace kestrova {
namespace {

using test::DueFrame;
using test::ExpectNear;
using test::kFrame;

// A puzzle that writes down what its elements tell it.
class GimmickSpy : public platform::Component, public GimmickInputSink {
  KESTROVA_COMPONENT_NO_FIELDS("GimmickSpy")
 public:
  // Tests set these flags directly to play the puzzle's side. A true executed makes elements
  // refuse touches. In the role table a reset with sequence alone sends ResetInput, and with gauge
  // as well it is followed by ResetGaugeScale.
  bool executed = false;
  bool sequence = false;
  bool gauge = false;
  // Parallel lists: entry i of callFrames is the frame of entry i of calls. A test that reads
  // frames after clearing must clear both, or the indices no longer match.
  std::vector<std::string> calls;
  std::vector<std::int64_t> callFrames;

  bool IsGimmickExecuted() const override { return executed; }
  bool IsSequenceGimmick() const override { return sequence; }
  bool IsGaugeAvailable() const override { return gauge; }
  void UpdateInputValue(int buttonIndex, int inputValueIndex) override {
    // Tests compare this text literally, so button 2 reporting value 1 must read "Update(2,1)",
    // with no space after the comma.
    Note("Update(" + std::to_string(buttonIndex) + "," + std::to_string(inputValueIndex) + ")");
  }
  void ResetInput(bool allClear) override { Note(allClear ? "ResetInput(all)" : "ResetInput(one)"); }
  void CheckAnswer() override { Note("CheckAnswer"); }
  void ResetGaugeScale() override { Note("ResetGaugeScale"); }

 private:
  void Note(std::string call) {
    // Both lists grow here and nowhere else, which keeps them the same length. A call made between
    // frames is logged with the current frame count, since no new frame has begun.
    calls.push_back(std::move(call));
    callFrames.push_back(GetEngine().Time().frameCount);
  }
};

// The cap rests at height 1 and the needle below at 10 degrees, so a part put back to zero instead
// of to its rest pose fails the check. Pressed, the cap sits at 1 - 0.1 = 0.9.
const glm::vec3 kCapRest{0.0f, 1.0f, 0.0f};
const glm::vec3 kCapRestAngles{0.0f, 0.0f, 0.0f};
const glm::vec3 kPressOffset{0.0f, -0.1f, 0.0f};
const glm::vec3 kNeedleRestAngles{0.0f, 0.0f, 10.0f};

// One puzzle element: a button object with a cap that moves, a label, a
// needle (the linked object) and a lever arm, belonging to a spy puzzle; over
// a stage manager whose touch gate is open and a sound manager that hears
// every effect the elements use.
class ButtonAnimatorTest : public test::AnimatorTest {
 protected:
  void SetUp() override {
    AddSoundManager({"button_switch1", "button_switch2", "needle", "click"});
    stage = &engine.CreateObject("Stage").AddComponent<StageManager>();
    // Touches are refused while the gate is shut, so no test can start before it opens. The wait
    // is capped at 60 frames, 3.75 s, to end in a failure rather than a hang. A failed ASSERT in
    // SetUp also keeps the test body from running, so the still-null gimmick is not used.
    for (int i = 0; i < 60 && !stage->IsAvailableTouch(); ++i) Step();
    ASSERT_TRUE(stage->IsAvailableTouch()) << "the stage start-up did not open touch";
    gimmick = &engine.CreateObject("Gimmick").AddComponent<GimmickSpy>();
  }

  // Builds one element with four child parts and points cap, needle, lever and label at them. A
  // second call moves those four members to the new element, so a test that still needs an older
  // part must copy its pointer first.
  ButtonAnimator& MakeButton(const std::function<void(ButtonAnimator&)>& configure = {},
                             const std::string& name = "Button") {
    platform::GameObject& object = engine.CreateObject(name);
    // The object stays inactive until all fields are filled in and the cap and needle stand at
    // their rest poses, so activation finds a finished element. The rest position the element
    // captures is later expected to equal kCapRest.
    object.SetActive(false);
    cap = &object.AddChild("Cap");
    cap->GetTransform().SetLocalPosition(kCapRest);
    cap->GetTransform().SetLocalEulerAngles(kCapRestAngles);
    needle = &object.AddChild("Needle");
    needle->GetTransform().SetLocalEulerAngles(kNeedleRestAngles);
    lever = &object.AddChild("Lever");
    label = &object.AddChild("Label").AddComponent<platform::TextMesh>();
    ButtonAnimator& button = object.AddComponent<ButtonAnimator>();
    button._targetObject.Set(cap);
    button._gimmickManager.Set(&gimmick->GetGameObject());
    // Index 2 differs from the value 1 that a first forward tap gives, so swapped arguments in a
    // report would show up as "Update(1,2)".
    button._buttonIndex = 2;
    button._usePosition = true;
    button._additionValueForPosition = kPressOffset;
    button._useTextMesh = true;
    button._textMesh.Set(label);
    // Four entries make 0 to 3 the displayable values. Each text equals its own index, which lets
    // tests turn a value into the expected label with to_string.
    button._charList = {"0", "1", "2", "3"};
    button._linkedObject.Set(needle);
    // Runs after the defaults and before activation, so a test can override any field set above.
    // The member pointers already refer to this element's parts by then, which is why configure
    // functions may use lever.
    if (configure) configure(button);
    object.SetActive(true);
    return button;
  }

  static void Press(ButtonAnimator& b) { b.OnPointerDown({}); }
  static void Release(ButtonAnimator& b) { b.OnPointerUp({}); }
  static void Tap(ButtonAnimator& b) {
    // No frame runs between press and release or afterwards, so whatever a test sees right after a
    // tap was done inside the two calls.
    Press(b);
    Release(b);
  }

  std::vector<std::string> SoundNames() {
    // The list covers the whole test from its start and keeps playing order; frames are dropped. A
    // loop over several elements has to compare counts instead of expecting an empty list.
    std::vector<std::string> names;
    for (const auto& [name, frame] : PlayedSounds()) names.push_back(name);
    return names;
  }

  const glm::vec3& CapPosition() const { return cap->GetTransform().LocalPosition(); }

  // SetUp fills stage and gimmick once per test; the other four pointers stay null until the first
  // MakeButton.
  StageManager* stage = nullptr;
  GimmickSpy* gimmick = nullptr;
  platform::GameObject* cap = nullptr;
  platform::GameObject* needle = nullptr;
  platform::GameObject* lever = nullptr;
  platform::TextMesh* label = nullptr;
};

// The same orientation as the Euler angles `expected`, however the angles
// read back.
void ExpectSameRotation(const platform::Transform& actual, const glm::vec3& expected) {
  // A quaternion and its negative describe the same orientation, so the size of the dot product is
  // compared with 1. That size is the cosine of half the angle between the two, so the tolerance
  // of 1e-4 allows about 1.6 degrees.
  const glm::quat want = glm::quat(glm::radians(expected));
  const float dot = glm::dot(actual.LocalRotation(), want);
  EXPECT_NEAR(std::abs(dot), 1.0f, 1e-4f) << "angles " << actual.LocalEulerAngles().x << ", "
                                         << actual.LocalEulerAngles().y << ", " << actual.LocalEulerAngles().z;
}

// ---- fields ----

TEST_F(ButtonAnimatorTest, SceneFieldsAreNamedAndOrderedAsAuthorsSeeThem) {
  ButtonAnimator& button = engine.CreateObject("Probe").AddComponent<ButtonAnimator>();
  // The keys are collected in the order the writer yields them and compared as a sequence, so a
  // field that is renamed, added, dropped or moved fails the test. _isAnimating is not among them,
  // as it is run-time state, while _valueIndex and the two tapped flags are.
  platform::JsonWriter writer;
  button.WriteFields(writer);
  std::vector<std::string> keys;
  for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) keys.push_back(it.key());

  const std::vector<std::string> expected = {
      "_targetObject", "_useTimeAndAnimation", "_usePosition", "_additionValueForPosition", "_useRotation",
      "_additionValueForRotation", "_useScale", "_additionValueForScale", "_defaultPosition", "_defaultRotation",
      "_defaultScale", "_onDelayTime", "_onTime", "_offDelayTime", "_offTime", "_onSoundDelayTime", "_onSound",
      "_offSoundDelayTime", "_offSound", "_gimmickManager", "_buttonIndex", "_useTextMesh", "_textMesh",
      "_charList", "_useSprite", "_sprite", "_spriteList", "_useSpriteColor", "_spriteColorList", "_useMesh",
      "_mesh", "_meshColorList", "_valueIndex", "_useLinkedObject", "_linkedObject", "_useLinkedObjectEnabled",
      "_linkedObjectEnabled", "_delayLinkedTime", "_linkedTime", "_linkedSoundDelayTime", "_linkedSound",
      "_maxCountForLinkedObject", "_useAdditionValueForLinkedObjectPosition",
      "_additionValueForLinkedObjectPosition", "_useAdditionValueForLinkedObjectRotation",
      "_useWorldAxisAddRotateMode", "_additionValueForLinkedObjectRotation",
      "_useAdditionValueForLinkedObjectScale", "_additionValueForLinkedObjectScale",
      "_defaultPositionForLinkedObject", "_defaultRotationForLinkedObject", "_defaultScaleForLinkedObject",
      "_isUniqueButton", "_isUniqueButtonTapped", "_isSortingButton", "_isKeepingPositionY",
      "_isSortingButtonTapped", "_isOutputButton", "_isLeverButton", "_leverObject", "_useLeverPosition",
      "_leverPositionList", "_useLeverRotation", "_leverRotationList", "_isReverseButton", "_linkedButtonAnimator",
      "_isResetButton", "_useClear1Char", "_isAnswerButton"};
  EXPECT_EQ(keys, expected);
}

TEST_F(ButtonAnimatorTest, NewElementHasTheAuthoringDefaults) {
  ButtonAnimator& b = engine.CreateObject("Probe").AddComponent<ButtonAnimator>();
  struct Default {
    const char* name;
    float actual;
    float expected;
  };
  // All delays start at zero, and the press, return and linked durations at 0.25 s, which is four
  // frames. The trace prints the field name, because a failed comparison inside the loop would
  // show just d.actual and d.expected.
  const Default times[] = {{"_onDelayTime", b._onDelayTime, 0.0f},
                           {"_onTime", b._onTime, 0.25f},
                           {"_offDelayTime", b._offDelayTime, 0.0f},
                           {"_offTime", b._offTime, 0.25f},
                           {"_onSoundDelayTime", b._onSoundDelayTime, 0.0f},
                           {"_offSoundDelayTime", b._offSoundDelayTime, 0.0f},
                           {"_delayLinkedTime", b._delayLinkedTime, 0.0f},
                           {"_linkedTime", b._linkedTime, 0.25f},
                           {"_linkedSoundDelayTime", b._linkedSoundDelayTime, 0.0f}};
  for (const Default& d : times) {
    SCOPED_TRACE(d.name);
    EXPECT_FLOAT_EQ(d.actual, d.expected);
  }
  EXPECT_EQ(b._onSound, "button_switch1");
  EXPECT_EQ(b._offSound, "button_switch2");
  EXPECT_TRUE(b._linkedSound.empty());
  EXPECT_EQ(b._buttonIndex, 0);
  EXPECT_EQ(b._valueIndex, 0);
  EXPECT_EQ(b._maxCountForLinkedObject, 0);
  EXPECT_FALSE(b._useTimeAndAnimation);
  EXPECT_FALSE(b._isUniqueButtonTapped);
  EXPECT_FALSE(b._isSortingButtonTapped);
  EXPECT_FALSE(b._isAnimating);
}

TEST_F(ButtonAnimatorTest, SceneFileWiresTheElementToItsPuzzleAndDisplay) {
  // Component types must be known to the registry before the scene text names them. The spy and
  // the stage manager are registered here one by one, since the loaded scene needs its own of
  // each.
  RegisterPresentationComponents(engine.Registry());
  engine.Registry().Register<GimmickSpy>();
  engine.Registry().Register<StageManager>();
  const char* scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Stage", "components": [{"type": "StageManager"}]},
    {"name": "Dial", "components": [{"type": "GimmickSpy"}]},
    {"name": "Wheel", "children": [{"name": "Digit", "components": [{"type": "TextMesh"}]}],
     "components": [{"type": "ButtonAnimator", "_gimmickManager": "Dial", "_buttonIndex": 1,
                     "_useTextMesh": true, "_textMesh": "Wheel/Digit", "_charList": ["A", "B", "C"],
                     "_onSound": "", "_offSound": ""}]}]})";
  ASSERT_TRUE(engine.LoadSceneFromText("Dial", scene, "fixture.json"));
  Step(20);  // the stage's start-up opens touch
  platform::GameObject* wheel = engine.Find("Wheel");
  ASSERT_NE(wheel, nullptr);
  ButtonAnimator* button = wheel->GetComponent<ButtonAnimator>();
  ASSERT_NE(button, nullptr);
  // The value steps from 0 to 1, which selects "B" in the three-entry list. The report carries
  // button index 1 from the scene text instead of the 2 that MakeButton uses.
  Tap(*button);
  EXPECT_EQ(wheel->FindChild("Digit")->GetComponent<platform::TextMesh>()->text, "B");
  // The spy is looked up by name because the gimmick member still refers to the one SetUp made,
  // which the loaded element is not linked to.
  GimmickSpy* spy = engine.Find("Dial")->GetComponent<GimmickSpy>();
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"Update(1,1)"}));
}

// ---- roles, instant mode ----

struct RoleCase {
  const char* name;
  // Called while the element is still inactive. It also receives the puzzle, because the outcome
  // of a reset depends on the puzzle's flags as well as on the element's.
  std::function<void(ButtonAnimator&, GimmickSpy&)> configure;
  std::vector<std::string> reports;
  // Zero has a second meaning in the check: the label must still be empty, since no role in the
  // table that leaves the value at 0 writes a character.
  std::int32_t valueAfter;
  bool pressedAfter;  // the cap stays at its pressed pose
  bool tappedAfter;   // one-shot tapped
  bool liftedAfter;   // sorting tile lifted
};

TEST_F(ButtonAnimatorTest, EachRoleStepsShowsAndReportsAsItsRowSays) {
  // With four characters a forward step gives 0 + 1 = 1 and a reverse step 0 - 1 = -1, which wraps
  // to 3. Answer, reset, output and sorting roles leave the value at 0; output keys and sorting
  // tiles still report it. Sorting tiles and one-shot elements keep the cap down after the
  // release, and each sets its own tapped flag.
  const RoleCase cases[] = {
      {"value element", [](ButtonAnimator&, GimmickSpy&) {}, {"Update(2,1)"}, 1, false, false, false},
      {"reverse value element", [](ButtonAnimator& b, GimmickSpy&) { b._isReverseButton = true; },
       {"Update(2,3)"}, 3, false, false, false},
      {"answer", [](ButtonAnimator& b, GimmickSpy&) { b._isAnswerButton = true; }, {"CheckAnswer"}, 0, false,
       false, false},
      {"answer wins over reset",
       [](ButtonAnimator& b, GimmickSpy&) { b._isAnswerButton = b._isResetButton = true; }, {"CheckAnswer"}, 0,
       false, false, false},
      {"reset all", [](ButtonAnimator& b, GimmickSpy&) { b._isResetButton = true; }, {"ResetInput(all)"}, 0, false,
       false, false},
      {"reset one entry",
       [](ButtonAnimator& b, GimmickSpy&) {
         b._isResetButton = true;
         b._useClear1Char = true;
       },
       {"ResetInput(one)"}, 0, false, false, false},
      {"reset of a sequence puzzle with a gauge",
       [](ButtonAnimator& b, GimmickSpy& g) {
         b._isResetButton = true;
         g.sequence = g.gauge = true;
       },
       {"ResetInput(all)", "ResetGaugeScale"}, 0, false, false, false},
      {"reset of a sequence puzzle without a gauge",
       [](ButtonAnimator& b, GimmickSpy& g) {
         b._isResetButton = true;
         g.sequence = true;
       },
       {"ResetInput(all)"}, 0, false, false, false},
      {"output key", [](ButtonAnimator& b, GimmickSpy&) { b._isOutputButton = true; }, {"Update(2,0)"}, 0, false,
       false, false},
      {"sorting tile", [](ButtonAnimator& b, GimmickSpy&) { b._isSortingButton = true; }, {"Update(2,0)"}, 0, true,
       false, true},
      {"one-shot element", [](ButtonAnimator& b, GimmickSpy&) { b._isUniqueButton = true; }, {"Update(2,1)"}, 1,
       true, true, false},
  };
  int index = 0;
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    gimmick->calls.clear();
    // The flags must be cleared before MakeButton, whose configure step may set them for this row.
    // Otherwise the gauge reset of one row would leak into the next.
    gimmick->sequence = gimmick->gauge = false;
    ButtonAnimator& b = MakeButton([&](ButtonAnimator& button) { c.configure(button, *gimmick); },
                                   "Button" + std::to_string(index++));
    int pressed = 0;
    int released = 0;
    // The listeners hold references to counters that live for this pass of the loop, so an element
    // from an earlier row must not be tapped again later.
    b.ButtonPressed.AddListener([&] { ++pressed; });
    b.ButtonReleased.AddListener([&] { ++released; });

    Press(b);
    EXPECT_EQ(pressed, 1);
    // Checked before any frame has run: in instant mode the pose is set inside the press call
    // itself. The spy is still silent here because reports belong to the release.
    ExpectNear(CapPosition(), kCapRest + kPressOffset, "pressed pose");
    EXPECT_TRUE(gimmick->calls.empty()) << "a press reports nothing";

    Release(b);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(gimmick->calls, c.reports);
    EXPECT_EQ(b._valueIndex, c.valueAfter);
    EXPECT_EQ(label->text, c.valueAfter == 0 ? "" : std::to_string(c.valueAfter)) << "shown value";
    ExpectNear(CapPosition(), c.pressedAfter ? kCapRest + kPressOffset : kCapRest, "pose after release");
    EXPECT_EQ(b._isUniqueButtonTapped, c.tappedAfter);
    EXPECT_EQ(b._isSortingButtonTapped, c.liftedAfter);
    EXPECT_TRUE(stage->IsAvailableTouch()) << "the instant mode blocks nothing";
  }
}

TEST_F(ButtonAnimatorTest, InstantPressAndReleasePlayTheDefaultSoundsAtOnce) {
  ButtonAnimator& b = MakeButton();
  Press(b);
  // Sounds are read from the audio back end's record, so a frame runs before each look. The record
  // keeps growing, which is why the second expectation lists both names.
  Step();
  EXPECT_EQ(SoundNames(), (std::vector<std::string>{"button_switch1"}));
  Release(b);
  Step();
  EXPECT_EQ(SoundNames(), (std::vector<std::string>{"button_switch1", "button_switch2"}));
}

TEST_F(ButtonAnimatorTest, EmptySoundNamesPlayNothingAndAnElementWithoutPuzzleStillGivesFeedback) {
  ButtonAnimator& b = MakeButton([](ButtonAnimator& button) {
    button._onSound.clear();
    button._offSound.clear();
    // The spy object still exists but is no longer linked, so its empty log shows that nothing was
    // sent. The value, the label and the pose must work without a puzzle: the tap still shows "1".
    button._gimmickManager.Set(nullptr);
  });
  Tap(b);
  Step();
  EXPECT_TRUE(SoundNames().empty());
  EXPECT_EQ(label->text, "1");
  ExpectNear(CapPosition(), kCapRest, "back at rest");
  EXPECT_TRUE(gimmick->calls.empty());
}

TEST_F(ButtonAnimatorTest, PressedOffsetIsAddedOnlyAtRest) {
  ButtonAnimator& b = MakeButton([](ButtonAnimator& button) {
    button._useRotation = button._useScale = true;
    button._additionValueForRotation = glm::vec3(0.0f, 0.0f, 30.0f);
    button._additionValueForScale = glm::vec3(-0.5f);
  });
  b.SetButtonOn();
  // The second call finds the parts already pressed and must change nothing. Added twice, the
  // offsets would give a height of 0.8, an angle of 60 degrees and a scale of 0; the expected
  // values are 0.9, 30 and 0.5.
  b.SetButtonOn();
  ExpectNear(CapPosition(), kCapRest + kPressOffset, "position offset once");
  ExpectNear(cap->GetTransform().LocalEulerAngles(), glm::vec3(0.0f, 0.0f, 30.0f), "angles offset once");
  ExpectNear(cap->GetTransform().LocalScale(), glm::vec3(0.5f), "scale offset once");
  b.SetButtonOff();
  ExpectNear(CapPosition(), kCapRest, "rest position");
  ExpectNear(cap->GetTransform().LocalEulerAngles(), kCapRestAngles, "rest angles");
  ExpectNear(cap->GetTransform().LocalScale(), glm::vec3(1.0f), "rest scale");
}

// ---- value display and wrap rules ----

TEST_F(ButtonAnimatorTest, SuccessiveReleasesWalkThroughTheCharactersBothWays) {
  struct Case {
    const char* name;
    bool reverse;
    // Six taps cover a full round of four and the start of the next. Forward, 3 + 1 = 4 wraps to
    // "0"; in reverse, the very first step from 0 goes to "3".
    std::vector<std::string> shown;
  };
  const Case cases[] = {{"forward", false, {"1", "2", "3", "0", "1", "2"}},
                        {"reverse", true, {"3", "2", "1", "0", "3", "2"}}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonAnimator& b = MakeButton([&](ButtonAnimator& button) { button._isReverseButton = c.reverse; },
                                   "Wheel" + std::to_string(index++));
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      Tap(b);
      shown.push_back(label->text);
      // The label can stand in for the reported number because each character equals its index.
      // The spy's log is not cleared between taps or wheels, so just its last entry is compared.
      EXPECT_EQ(gimmick->calls.back(), "Update(2," + label->text + ")") << "reports the wrapped value";
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(ButtonAnimatorTest, ChangeButtonStateWrapsOnceAgainstEachDisplayList) {
  struct Case {
    // An index at or past the end has the list length taken off once: 6 - 4 = 2, but 9 - 4 = 5,
    // which is still outside the list and is stored as it is. Any negative index in the table
    // becomes the last entry, so -6 gives 3 and not -6 + 4 = -2.
    int index;
    std::int32_t value;  // _valueIndex afterwards
    const char* shown;   // "" = the display keeps what it showed
  };
  // Four characters.
  const Case cases[] = {{0, 0, "0"}, {3, 3, "3"}, {4, 0, "0"}, {6, 2, "2"}, {8, 4, ""},
                        {9, 5, ""},  {-1, 3, "3"}, {-6, 3, "3"}};
  ButtonAnimator& b = MakeButton();
  for (const Case& c : cases) {
    SCOPED_TRACE("ChangeButtonState(" + std::to_string(c.index) + ")");
    // Emptying the label first tells "nothing written" apart from a character left by the row
    // before. Values 4 and 5 have no character, so the label must stay empty.
    label->text = "";
    b.ChangeButtonState(c.index);
    EXPECT_EQ(b._valueIndex, c.value);
    EXPECT_EQ(label->text, c.shown);
  }
}

TEST_F(ButtonAnimatorTest, SpriteColourAndMeshFollowTheWrappedValue) {
  const glm::vec4 red{1, 0, 0, 1};
  const glm::vec4 green{0, 1, 0, 1};
  const glm::vec4 blue{0, 0, 1, 1};
  platform::SpriteRenderer* sprite = nullptr;
  platform::MeshRenderer* mesh = nullptr;
  ButtonAnimator& b = MakeButton([&](ButtonAnimator& button) {
    // With text off the four characters take no part in wrapping. Index 3, valid for them, becomes
    // 3 - 3 = 0 by the three sprites and three mesh colours.
    button._useTextMesh = false;
    sprite = &button.GetGameObject().AddChild("Face").AddComponent<platform::SpriteRenderer>();
    mesh = &button.GetGameObject().AddChild("Lamp").AddComponent<platform::MeshRenderer>();
    button._useSprite = true;
    button._sprite.Set(sprite);
    button._spriteList = {"moon", "sun", "star"};
    button._useSpriteColor = true;
    button._spriteColorList = {red, green};  // shorter than the sprite list
    button._useMesh = true;
    button._mesh.Set(mesh);
    button._meshColorList = {red, green, blue};
  });
  struct Case {
    int index;
    std::int32_t value;
    const char* sprite;
    glm::vec4 spriteColor;
    glm::vec4 meshColor;
  };
  const Case cases[] = {
      {1, 1, "sun", green, green},
      {3, 0, "moon", red, red},
      {2, 2, "star", red, blue},  // no colour for value 2: the tint stays
      {-1, 2, "star", red, blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ChangeButtonState(" + std::to_string(c.index) + ")");
    // The rows share one element and depend on their order. Value 2 has no entry in the two-colour
    // list, so the sprite keeps the red painted by the row for index 3, while the sprite and the
    // mesh colour do change. The short list does not wrap the value either, or 2 would become 0.
    b.ChangeButtonState(c.index);
    EXPECT_EQ(b._valueIndex, c.value);
    EXPECT_EQ(sprite->sprite, c.sprite);
    EXPECT_EQ(sprite->color, c.spriteColor);
    EXPECT_EQ(mesh->material.color, c.meshColor);
  }
}

TEST_F(ButtonAnimatorTest, LeverValueWrapsByItsPoseListAndTheLeverTakesThePose) {
  const std::vector<glm::vec3> positions = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  const std::vector<glm::vec3> angles = {{0, 0, 0}, {0, 0, 45}, {0, 0, 90}};
  ButtonAnimator& b = MakeButton([&](ButtonAnimator& button) {
    button._useTextMesh = false;
    button._isLeverButton = true;
    button._leverObject.Set(lever);
    button._useLeverPosition = button._useLeverRotation = true;
    button._leverPositionList = positions;
    button._leverRotationList = angles;
  });
  // Three poses give the round 0, 1, 2, so the third tap comes back to 0. Text is off, leaving the
  // pose lists to set the length. The same value picks the position and the angles and is the one
  // reported.
  const std::int32_t expected[] = {1, 2, 0, 1};
  for (const std::int32_t value : expected) {
    SCOPED_TRACE(value);
    Tap(b);
    EXPECT_EQ(b._valueIndex, value);
    ExpectNear(lever->GetTransform().LocalPosition(), positions[static_cast<std::size_t>(value)], "lever position");
    ExpectNear(lever->GetTransform().LocalEulerAngles(), angles[static_cast<std::size_t>(value)], "lever angles");
    EXPECT_EQ(gimmick->calls.back(), "Update(2," + std::to_string(value) + ")");
  }
  // Levers wrap by remainder: 7 % 3 = 1. Taking the length off once, as the character list does,
  // would leave 4, for which there is no pose.
  b.ChangeButtonState(7);
  EXPECT_EQ(b._valueIndex, 1) << "the remainder of the division";
}

TEST_F(ButtonAnimatorTest, LeverWithoutItsOwnPartMovesTheTarget) {
  ButtonAnimator& b = MakeButton([](ButtonAnimator& button) {
    button._isLeverButton = true;
    button._useLeverRotation = true;
    button._leverRotationList = {{0, 0, 0}, {0, 0, 60}};
  });
  // The value is set by hand and the pose applied directly, without a tap, so no stepping or
  // wrapping comes in between. _leverObject is left unset, which makes the cap, as the target,
  // take the 60 degrees of entry 1.
  b._valueIndex = 1;
  b.ChangeLeverButtonState();
  ExpectNear(cap->GetTransform().LocalEulerAngles(), glm::vec3(0, 0, 60), "target turned");
  b._valueIndex = -1;  // no defined pose: nothing moves
  b.ChangeLeverButtonState();
  ExpectNear(cap->GetTransform().LocalEulerAngles(), glm::vec3(0, 0, 60), "unchanged");
}

TEST_F(ButtonAnimatorTest, LinkedElementReceivesTheValueWithoutRedisplay) {
  ButtonAnimator& twin = MakeButton({}, "Twin");
  // The second MakeButton points label at the new element, so the twin's label has to be saved
  // before that.
  platform::TextMesh* twinLabel = label;
  twinLabel->text = "unchanged";
  ButtonAnimator& b = MakeButton([&](ButtonAnimator& button) { button._linkedButtonAnimator.Set(&twin); });
  // Index 6 wraps to 6 - 4 = 2 before it is handed on, so the twin holds 2 and not 6. Its label
  // still shows the old text, which means a linked element has to be redisplayed separately.
  b.ChangeButtonState(6);
  EXPECT_EQ(twin._valueIndex, 2);
  EXPECT_EQ(twinLabel->text, "unchanged");
}

// ---- the linked object ----

TEST_F(ButtonAnimatorTest, DialWithEightNeedlePositionsReportsOneToSevenThenZero) {
  ButtonAnimator& b = MakeButton([](ButtonAnimator& button) {
    // With text on, the four characters would wrap the value at 4. Off, the count of eight alone
    // decides, and eight steps of 45 degrees make one full turn.
    button._useTextMesh = false;
    button._useLinkedObject = true;
    button._maxCountForLinkedObject = 8;
    button._useAdditionValueForLinkedObjectRotation = true;
    button._additionValueForLinkedObjectRotation = glm::vec3(0.0f, 0.0f, 45.0f);
    button._linkedSound = "needle";
  });
  std::vector<std::string> reports;
  for (int i = 0; i < 9; ++i) {
    Tap(b);
    // The angle is computed from the rest pose and the value: value 7 gives 10 + 315 = 325
    // degrees, and the wrap to 0 gives 10 again, not 370.
    ExpectNear(needle->GetTransform().LocalEulerAngles(),
               kNeedleRestAngles + glm::vec3(0, 0, 45.0f * static_cast<float>(b._valueIndex)), "needle");
  }
  EXPECT_EQ(gimmick->calls, (std::vector<std::string>{"Update(2,1)", "Update(2,2)", "Update(2,3)", "Update(2,4)",
                                                      "Update(2,5)", "Update(2,6)", "Update(2,7)", "Update(2,0)",
                                                      "Update(2,1)"}));
  // All nine taps happened between two frames, so this one frame lets their sounds be heard. The
  // wrapping tap sounds as well, hence nine and not eight.
  Step();
  std::size_t needleSounds = 0;
  for (const std::string& name : SoundNames()) needleSounds += name == "needle" ? 1 : 0;
  EXPECT_EQ(needleSounds, 9u);
}

TEST_F(ButtonAnimatorTest, LinkedObjectPoseFromTheRestOrFromWhereItIs) {
  ButtonAnimator& b = MakeButton([](ButtonAnimator& button) {
    button._useLinkedObject = true;
    button._maxCountForLinkedObject = 4;
    button._useAdditionValueForLinkedObjectPosition = true;
    button._additionValueForLinkedObjectPosition = glm::vec3(0.5f, 0, 0);
    button._useAdditionValueForLinkedObjectRotation = true;
    button._additionValueForLinkedObjectRotation = glm::vec3(0, 0, 90);
    button._useAdditionValueForLinkedObjectScale = true;
    button._additionValueForLinkedObjectScale = glm::vec3(1.0f);
  });
  platform::Transform& t = needle->GetTransform();
  b._valueIndex = 2;
  b.ChangeLinkedObjectState(2, false);
  // From rest, two steps give x = 0 + 2 x 0.5 = 1, an angle of 10 + 2 x 90 = 190 degrees and a
  // scale of 1 + 2 = 3.
  ExpectNear(t.LocalPosition(), glm::vec3(1.0f, 0, 0), "rest + 2 steps");
  ExpectNear(t.LocalEulerAngles(), kNeedleRestAngles + glm::vec3(0, 0, 180), "rest + 2 angle steps");
  ExpectNear(t.LocalScale(), glm::vec3(3.0f), "rest + 2 scale steps");

  // Restoring a sequence input: one angle step from the current angles.
  b.ChangeLinkedObjectState(2, true);
  // With true, a single step is added to the present angle although the argument is still 2: 190 +
  // 90 = 280. Starting from rest would have given 190 again.
  ExpectNear(t.LocalEulerAngles(), kNeedleRestAngles + glm::vec3(0, 0, 270), "one more step");

  // The value is set to 3 first so that the drop to 0 can be seen. Argument 4 equals the count,
  // and the pose goes back to rest from 280 degrees instead of taking a fourth step.
  b._valueIndex = 3;
  b.ChangeLinkedObjectState(4, false);  // at the count: back to 0
  EXPECT_EQ(b._valueIndex, 0);
  ExpectNear(t.LocalPosition(), glm::vec3(0.0f), "rest position");
  ExpectNear(t.LocalEulerAngles(), kNeedleRestAngles, "rest angles");
  ExpectNear(t.LocalScale(), glm::vec3(1.0f), "rest scale");
}

// ---- one-shot elements and sorting tiles ----

TEST_F(ButtonAnimatorTest, OneShotElementTakesOneTapUntilItsPuzzleRearmsIt) {
  struct Case {
    bool linkedObjectEnabled;
    bool linkedActiveAfterTap;
  };
  const Case cases[] = {{true, true}, {false, false}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkedObjectEnabled ? "shows its lid" : "hides its lid");
    gimmick->calls.clear();
    ButtonAnimator& b = MakeButton(
        [&](ButtonAnimator& button) {
          button._isUniqueButton = true;
          button._useLinkedObjectEnabled = true;
          button._linkedObjectEnabled = c.linkedObjectEnabled;
        },
        "Switch" + std::to_string(index++));
    // The linked object starts in the opposite state, so the tap has to switch it. Left in the
    // expected state, the check would pass even if nothing happened.
    needle->SetActive(!c.linkedActiveAfterTap);
    int pressed = 0;
    b.ButtonPressed.AddListener([&] { ++pressed; });

    Tap(b);
    EXPECT_EQ(needle->ActiveSelf(), c.linkedActiveAfterTap);
    EXPECT_TRUE(b._isUniqueButtonTapped);
    // Both halves of these taps must be ignored: the press count stays at 1 and the spy has one
    // report. A lifted sorting tile differs, as its release still gets through.
    Tap(b);
    Tap(b);
    EXPECT_EQ(pressed, 1) << "touches after the first release are ignored";
    EXPECT_EQ(gimmick->calls, (std::vector<std::string>{"Update(2,1)"}));

    // The puzzle's reset: at rest, untapped, the linked object back.
    b.ChangeUniqueButtonState(false);
    EXPECT_FALSE(b._isUniqueButtonTapped);
    ExpectNear(CapPosition(), kCapRest, "rest pose");
    EXPECT_EQ(needle->ActiveSelf(), !c.linkedActiveAfterTap);
    b.ChangeUniqueButtonState(true);  // restoring a tapped switch
    // Restoring sets the pressed pose and the linked object but raises no ButtonPressed, as the
    // final count of 2 stands for the two real presses alone.
    ExpectNear(CapPosition(), kCapRest + kPressOffset, "pressed pose");
    EXPECT_EQ(needle->ActiveSelf(), c.linkedActiveAfterTap);
    b.ChangeUniqueButtonState(false);
    // Set back by hand so that the last tap starts from the same value as the first. The call
    // above has already rearmed the element.
    b._valueIndex = 0;
    Tap(b);
    EXPECT_EQ(pressed, 2) << "rearmed";
  }
}

TEST_F(ButtonAnimatorTest, LiftedTileRefusesPressesButItsReleaseReachesThePuzzle) {
  ButtonAnimator& b = MakeButton([](ButtonAnimator& button) { button._isSortingButton = true; });
  int pressed = 0;
  b.ButtonPressed.AddListener([&] { ++pressed; });
  Tap(b);
  ASSERT_TRUE(b._isSortingButtonTapped);
  // The press half is refused, so ButtonPressed stays at one, but the release half reports a
  // second time. The value stays 0 because tiles do not step it, which makes the two reports
  // identical.
  Tap(b);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(gimmick->calls, (std::vector<std::string>{"Update(2,0)", "Update(2,0)"}));

  b.SetSortingButtonOff();
  EXPECT_FALSE(b._isSortingButtonTapped);
  ExpectNear(CapPosition(), kCapRest, "put down");
}

TEST_F(ButtonAnimatorTest, TilePlacementKeepsItsOwnHeightWhenAsked) {
  for (const bool keepY : {false, true}) {
    SCOPED_TRACE(keepY ? "keeps its height" : "takes the slot's height");
    ButtonAnimator& b = MakeButton([&](ButtonAnimator& button) {
      button._isSortingButton = true;
      button._isKeepingPositionY = keepY;
    });
    // The captured pose must equal the one MakeButton gave the cap before activation. It is what
    // ResetSortingButtonState returns to below.
    ExpectNear(b.GetSortingButtonDefaultPosition(), kCapRest, "captured rest position");
    ExpectNear(b.GetSortingButtonDefaultScale(), glm::vec3(1.0f), "captured rest scale");
    // Placement replaces the pose instead of adding to it. With the height kept, slot (2, 5, 0)
    // puts the cap at (2, 1, 0): x and z come from the slot and y from the captured rest. Angles
    // and scale come from the slot in both cases.
    b.SetSortingButtonTransform({2, 5, 0}, {0, 90, 0}, {2, 2, 2});
    ExpectNear(CapPosition(), keepY ? glm::vec3(2, kCapRest.y, 0) : glm::vec3(2, 5, 0), "placed");
    ExpectNear(cap->GetTransform().LocalEulerAngles(), glm::vec3(0, 90, 0), "turned");
    ExpectNear(cap->GetTransform().LocalScale(), glm::vec3(2.0f), "scaled");
    b.ResetSortingButtonState();
    ExpectNear(CapPosition(), kCapRest, "back at rest");
    ExpectNear(cap->GetTransform().LocalEulerAngles(), kCapRestAngles, "rest angles");
    ExpectNear(cap->GetTransform().LocalScale(), glm::vec3(1.0f), "rest scale");
  }
}

// ---- input guard ----

TEST_F(ButtonAnimatorTest, RefusesTouchesWhileTheGateIsOffOrThePuzzleIsSolved) {
  struct Case {
    const char* name;
    std::function<void(ButtonAnimator&)> refuse;
  };
  const Case cases[] = {
      {"touch gate off", [this](ButtonAnimator&) { stage->SetAvailableTouch(false); }},
      {"puzzle solved", [this](ButtonAnimator&) { gimmick->executed = true; }},
      {"timed press running", [](ButtonAnimator& b) { b._isAnimating = true; }},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows before leave the gate shut or the puzzle solved, so both are undone here; otherwise
    // a later row would pass for the wrong reason.
    stage->SetAvailableTouch(true);
    gimmick->executed = false;
    gimmick->calls.clear();
    ButtonAnimator& b = MakeButton({}, "Guarded" + std::to_string(index++));
    int events = 0;
    b.ButtonPressed.AddListener([&] { ++events; });
    b.ButtonReleased.AddListener([&] { ++events; });
    // The sound record spans all rows, so the check is that its length does not change. The frame
    // run after the tap gives a wrongly played sound time to appear.
    const std::size_t soundsBefore = PlayedSounds().size();
    // Applied after the element is active and just before the tap. The last row sets _isAnimating
    // by hand, which shows that the element's own flag refuses touches even while the stage's gate
    // is open.
    c.refuse(b);
    Tap(b);
    Step();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(b._valueIndex, 0);
    ExpectNear(CapPosition(), kCapRest, "not pressed");
    EXPECT_TRUE(gimmick->calls.empty());
    EXPECT_EQ(PlayedSounds().size(), soundsBefore);
  }
}

// ---- timed mode ----

class TimedButtonTest : public ButtonAnimatorTest {
 protected:
  // Press 0.125 s after a delay of 0.125 s, press sound 0.0625 s into it;
  // return 0.0625 s after the press phase, release sound 0.125 s into it.
  static void Timing(ButtonAnimator& b) {
    // Counted from the release, these give: press 0.125 to 0.375, press sound at 0.1875, return
    // 0.4375 to 0.6875, release sound at 0.5625. In frames of 1/16 s that is 2 to 6, 3, 7 to 11,
    // and 9. Each time is a whole number of frames, so tests can name the exact frame.
    b._useTimeAndAnimation = true;
    b._onDelayTime = 0.125f;
    b._onTime = 0.25f;
    b._onSoundDelayTime = 0.0625f;
    b._offDelayTime = 0.0625f;
    b._offTime = 0.25f;
    b._offSoundDelayTime = 0.125f;
  }
};

TEST_F(TimedButtonTest, ValueElementPlaysPressAndReturnOnTheTimelineAndReportsAtTheEnd) {
  ButtonAnimator& b = MakeButton([](ButtonAnimator& button) {
    Timing(button);
    button._useRotation = true;
    button._additionValueForRotation = glm::vec3(0, 0, 270);  // taken literally
  });
  Press(b);
  ExpectNear(CapPosition(), kCapRest, "a timed press moves nothing");
  Step();
  EXPECT_TRUE(SoundNames().empty()) << "a timed press plays nothing";

  // Times are counted from the release, since in timed mode that is what starts the sequence. The
  // press before it and the frame run since then add nothing.
  const std::int64_t released = Frame();
  Release(b);
  EXPECT_EQ(label->text, "1") << "the value steps at once";
  EXPECT_TRUE(gimmick->calls.empty());

  // E1 = 0.125 + 0.25; return from 0.4375 to 0.6875.
  struct Check {
    float at;
    glm::vec3 position;
    float angle;
  };
  // These are frames 1, 2, 6, 7 and 11 after the release. At 2 the delay is over but the movement
  // is still at its start; at 6 the press is complete; at 7 the return begins from the pressed
  // pose; at 11 it has ended. The angle must read 270 and not -90, so the turn does not take the
  // short way round.
  const Check checks[] = {{0.0625f, kCapRest, 0.0f},
                          {0.125f, kCapRest, 0.0f},
                          {0.375f, kCapRest + kPressOffset, 270.0f},
                          {0.4375f, kCapRest + kPressOffset, 270.0f},
                          {0.6875f, kCapRest, 0.0f}};
  for (const Check& c : checks) {
    SCOPED_TRACE(c.at);
    StepTo(DueFrame(released, c.at));
    ExpectNear(CapPosition(), c.position, "cap position");
    EXPECT_NEAR(cap->GetTransform().LocalEulerAngles().z, c.angle, 1e-3f);
    // The last row is left out because the sequence ends in that very frame: the flag drops, the
    // gate opens and the report goes out together, as checked after the loop.
    if (c.at < 0.6875f) {
      EXPECT_TRUE(b._isAnimating);
      EXPECT_FALSE(stage->IsAvailableTouch()) << "the stage waits for the sequence";
      EXPECT_TRUE(gimmick->calls.empty());
    }
  }
  EXPECT_FALSE(b._isAnimating);
  EXPECT_TRUE(stage->IsAvailableTouch());
  EXPECT_EQ(gimmick->calls, (std::vector<std::string>{"Update(2,1)"}));
  EXPECT_EQ(gimmick->callFrames.back(), DueFrame(released, 0.6875f));

  const auto played = PlayedSounds();
  ASSERT_EQ(played.size(), 2u);
  // The expected frames are 3 and 9 after the release: 0.125 + 0.0625 and 0.4375 + 0.125. Each
  // sound delay runs from the start of its own movement, not from the release.
  EXPECT_EQ(played[0], (std::pair<std::string, std::int64_t>{"button_switch1", DueFrame(released, 0.1875f)}));
  EXPECT_EQ(played[1], (std::pair<std::string, std::int64_t>{"button_switch2", DueFrame(released, 0.5625f)}));
}

TEST_F(TimedButtonTest, WhileAnimatingNoOtherElementTakesATouch) {
  ButtonAnimator& timed = MakeButton(Timing, "Timed");
  ButtonAnimator& other = MakeButton({}, "Other");
  Tap(timed);
  Step();
  ASSERT_TRUE(timed._isAnimating);
  // The other element is idle and is refused through the stage's gate, which the running sequence
  // holds shut. The timed one keeps value 1, so the second tap neither steps it nor is saved up
  // for later.
  Tap(other);
  Tap(timed);
  EXPECT_EQ(other._valueIndex, 0);
  EXPECT_EQ(timed._valueIndex, 1);
  // The sequence lasts 11 frames from the release and one has been run, so twelve more pass its
  // end with two to spare.
  Step(12);
  ASSERT_FALSE(timed._isAnimating);
  Tap(other);
  EXPECT_EQ(other._valueIndex, 1);
}

struct TimelineCase {
  const char* name;
  // Runs after Timing, so a row states just what departs from it. The expected report time has to
  // be worked out again from the changed fields.
  std::function<void(ButtonAnimator&)> configure;
  float reportAt;  // seconds after the release
  std::string report;
  bool pressedAtEnd;
};

TEST_F(TimedButtonTest, EachKindEndsItsTimelineWhereItsPhasesSay) {
  const TimelineCase cases[] = {
      // Press phase ends at 0.375; return 0.4375 .. 0.6875.
      {"value element", [](ButtonAnimator&) {}, 0.6875f, "Update(2,1)", false},
      // No return phase: the sequence ends with the press phase.
      {"one-shot element", [](ButtonAnimator& b) { b._isUniqueButton = true; }, 0.375f, "Update(2,1)", true},
      {"sorting tile", [](ButtonAnimator& b) { b._isSortingButton = true; }, 0.375f, "Update(2,0)", true},
      // The waits count twice: E1 = 2 x 0.25 beats the press tween's end.
      {"long press delay",
       [](ButtonAnimator& b) {
         // The press movement ends at 0.25 + 0.125 = 0.375, but twice the delay is 0.5 and the
         // later of the two counts. The return then ends at 0.5 + 0.0625 + 0.25 = 0.8125, frame
         // 13.
         b._onDelayTime = 0.25f;
         b._onTime = 0.125f;
         b._onSound.clear();
       },
       0.5f + 0.0625f + 0.25f, "Update(2,1)", false},
      // So do the return waits: 0.375 + 2 x 0.25 beats the return tween.
      {"long return delay",
       [](ButtonAnimator& b) {
         // The press phase ends at 0.375 as usual. The return movement would be over at 0.375 +
         // 0.25 + 0.125 = 0.75, but twice the delay leads to 0.875, so the report comes in frame
         // 14.
         b._offDelayTime = 0.25f;
         b._offTime = 0.125f;
         b._offSound.clear();
       },
       0.375f + 0.5f, "Update(2,1)", false},
      // A late release sound stretches the return phase.
      {"late release sound", [](ButtonAnimator& b) { b._offSoundDelayTime = 0.5f; }, 0.4375f + 0.5f, "Update(2,1)",
       false},
      // The lever turns with the return phase, over _offTime, and a longer
      // list pose changes nothing of the timing.
      {"lever",
       [](ButtonAnimator& b) {
         b._isLeverButton = true;
         b._useLeverRotation = true;
         b._leverRotationList = {{0, 0, 0}, {0, 0, 40}, {0, 0, 80}, {0, 0, 120}};
       },
       0.6875f, "Update(2,1)", false},
      // Linked needle after everything: a wait and a pause of 0.125, then
      // 0.25 of turning from 0.8125.
      {"linked needle",
       [](ButtonAnimator& b) {
         // _linkedTime keeps its default of 0.25. The return ends at 0.6875, the needle starts at
         // 0.8125 and stops at 1.0625, frame 17; the report and the reopening of touch wait for
         // it. Value 1 turns the needle from 10 to 40 degrees.
         b._useLinkedObject = true;
         b._maxCountForLinkedObject = 4;
         b._delayLinkedTime = 0.125f;
         b._useAdditionValueForLinkedObjectRotation = true;
         b._additionValueForLinkedObjectRotation = glm::vec3(0, 0, 30);
       },
       0.6875f + 0.125f + 0.25f, "Update(2,1)", false},
      {"answer", [](ButtonAnimator& b) { b._isAnswerButton = true; }, 0.6875f, "CheckAnswer", false},
  };
  int index = 0;
  for (const TimelineCase& c : cases) {
    SCOPED_TRACE(c.name);
    gimmick->calls.clear();
    gimmick->callFrames.clear();
    ButtonAnimator& b = MakeButton(
        [&](ButtonAnimator& button) {
          // Order matters: the common timing comes first so that the row can override it. The
          // lever is linked for all rows, but just the lever row sets _isLeverButton.
          Timing(button);
          button._leverObject.Set(lever);
          c.configure(button);
        },
        "Timed" + std::to_string(index++));
    const std::int64_t released = Frame();
    // A release with no press before it is enough to start the sequence, so the rows leave the
    // press out.
    Release(b);
    const std::int64_t due = DueFrame(released, c.reportAt);
    // Looking one frame early and again in the due frame pins the report to that exact frame. For
    // the value element these are frames 10 and 11 after the release.
    StepTo(due - 1);
    EXPECT_TRUE(gimmick->calls.empty()) << "reported before the end";
    EXPECT_FALSE(stage->IsAvailableTouch());
    StepTo(due);
    EXPECT_EQ(gimmick->calls, (std::vector<std::string>{c.report}));
    EXPECT_TRUE(stage->IsAvailableTouch());
    EXPECT_FALSE(b._isAnimating);
    ExpectNear(CapPosition(), c.pressedAtEnd ? kCapRest + kPressOffset : kCapRest, "cap at the end");
    if (b._isLeverButton) ExpectNear(lever->GetTransform().LocalEulerAngles(), {0, 0, 40}, "lever at value 1");
    if (b._useLinkedObject) {
      ExpectNear(needle->GetTransform().LocalEulerAngles(), kNeedleRestAngles + glm::vec3(0, 0, 30), "needle");
    }
    // Comparing each tapped flag with its role flag covers all rows at once: set for the matching
    // kind, clear for the others.
    EXPECT_EQ(b._isUniqueButtonTapped, b._isUniqueButton);
    EXPECT_EQ(b._isSortingButtonTapped, b._isSortingButton);
  }
}

TEST_F(TimedButtonTest, LinkedNeedleReturnsToRestWhenTheValueWrapsToZero) {
  for (const bool worldAxis : {false, true}) {
    SCOPED_TRACE(worldAxis ? "world-axis steps" : "steps from rest");
    ButtonAnimator& b = MakeButton([&](ButtonAnimator& button) {
      Timing(button);
      // Text off leaves the count of 2 to decide the wrap, so the two releases give the values 1
      // and 0.
      button._useTextMesh = false;
      button._useLinkedObject = true;
      button._maxCountForLinkedObject = 2;
      button._useAdditionValueForLinkedObjectRotation = true;
      button._useWorldAxisAddRotateMode = worldAxis;
      button._additionValueForLinkedObjectRotation = glm::vec3(0, 0, 90);
      button._linkedSound = "needle";
    });
    Release(b);
    // The needle starts after the return at 0.6875, with no linked delay, and turns for 0.25 s,
    // ending at 0.9375, frame 15. Sixteen frames therefore finish the sequence and reopen touch
    // for the next release.
    Step(16);
    ExpectSameRotation(needle->GetTransform(), kNeedleRestAngles + glm::vec3(0, 0, 90));
    Release(b);
    Step(16);
    EXPECT_EQ(b._valueIndex, 0);
    EXPECT_EQ(gimmick->calls.back(), "Update(2,0)");
    // From rest the needle goes back to rest; adding about the world axes
    // keeps turning the same way.
    const glm::vec3 expected = worldAxis ? kNeedleRestAngles + glm::vec3(0, 0, 180) : kNeedleRestAngles;
    // After both releases the needle stands at 10 degrees when steps are taken from rest, and at
    // 10 + 2 x 90 = 190 when they are added about the world axes. Orientations are compared
    // because the same turn may read back as different Euler angles.
    ExpectSameRotation(needle->GetTransform(), expected);
    gimmick->calls.clear();
  }
}

}  // namespace
}  // namespace kestrova
