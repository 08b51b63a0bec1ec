// The puzzle logic: the input rules of each kind, checking, resetting, the
// gauge and the lamp, the automatic answer, and input that names no element.
#include "stage/gimmick_manager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fields.h"
#include "stage/gimmick_rig.h"
#include "stage/stage_fixture.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Input = std::vector<std::int32_t>;

// Parameterised cases are named by their `name`.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // GoogleTest accepts only ASCII letters, digits and underscores in these names, and each must be
  // unique within its suite. A case name with a space or a hyphen stops the test program.
  return info.param.name;
}

// The three colours are compared exactly, both with the fields of a new GimmickManager and with
// the lamp in later tests. A change to a default in the component has to be repeated here digit
// for digit.
const glm::vec4 kDefaultLamp{0.858f, 0.858f, 0.858f, 1.0f};
const glm::vec4 kIncorrectLamp{1.0f, 0.184f, 0.184f, 1.0f};
const glm::vec4 kCorrectLamp{0.203f, 1.0f, 0.505f, 1.0f};

// A stage standing in the puzzle's room, with the puzzle's sounds.
class GimmickTest : public ::testing::Test {
 protected:
  // The order matters: the room must exist before Begin enters it. Sounds are cleared last, so
  // that whatever the start recorded is not counted by tests that compare the whole list of played
  // sounds.
  GimmickTest() : sounds(stage) {
    stage.AddRoom("gimmick_test");
    stage.Begin("gimmick_test");
    sounds.Clear();
  }

  // Members are constructed in declaration order and destroyed in reverse. The sounds are built
  // from the stage, so the stage has to stay first.
  StageFixture stage;
  PuzzleSounds sounds;
};

// ---- fields ----

TEST_F(GimmickTest, SceneFieldsAreNamedAndOrderedAsAuthorsSeeThem) {
  // The probe gets no setup at all, so the names, their order and the colours below are those of a
  // freshly added component.
  GimmickManager& probe = stage.AddObject("Probe").AddComponent<GimmickManager>();
  platform::JsonWriter writer;
  probe.WriteFields(writer);
  std::vector<std::string> keys;
  // The keys are collected in the order the writer's result yields them, and ElementsAre then
  // compares position by position. A renamed, added, removed or moved field therefore fails the
  // test.
  for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) keys.push_back(it.key());
  EXPECT_THAT(keys,
              ElementsAre("_gimmickId", "_buttonList", "_isPasscodeGimmick", "_useOutputList", "_outputList",
                          "_useOutputSpriteList", "_outputSpriteList", "_useInputLampList", "_inputLampList",
                          "_passcodeList", "_defaultPasscodeChar", "_passcodeSpriteList", "_defaultPasscodeSprite",
                          "_isSequenceGimmick", "_isAlwaysResetIncorrectInput", "_gimmickGauge",
                          "_useGimmickIndicators", "_gimmickIndicators", "_gimmickLampMesh", "_isSortingGimmick",
                          "_answerList", "_useAnswerButton", "_lastSelectedButton", "_sortingDefaultPositionList",
                          "_sortingDefaultRotationList", "_sortingDefaultScaleList", "_defaultColor",
                          "_incorrectColor", "_correctColor", "usePostLockMessage", "postLockMessageId",
                          "_isExecuted"));
  EXPECT_EQ(probe._defaultColor, kDefaultLamp);
  EXPECT_EQ(probe._incorrectColor, kIncorrectLamp);
  EXPECT_EQ(probe._correctColor, kCorrectLamp);
  EXPECT_FALSE(probe._isExecuted);
}

// ---- opening creates the record with the kind's initial input ----

TEST_F(GimmickTest, FirstOpeningSavesTheInitialInputOfEachKind) {
  // Sequence and passcode input grows with the presses and so starts empty. Sorting starts with
  // tile i in slot i, for example {0, 1, 2, 3} for four tiles, and state starts with one zero per
  // element.
  struct Case {
    PuzzleKind kind;
    int buttons;
    Input answer;
    Input initial;
  };
  const Case cases[] = {
      {PuzzleKind::Sequence, 3, {2, 0, 1}, {}},
      {PuzzleKind::Passcode, 10, {1, 2, 3, 4}, {}},
      {PuzzleKind::Sorting, 4, {3, 2, 1, 0}, {0, 1, 2, 3}},
      {PuzzleKind::State, 3, {1, 0, 2}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    // The rigs of this loop share one stage and its list of records, so each kind gets an id of
    // its own. With a shared id the second kind would find the record of the first.
    const std::string id = std::string("gimmick_") + KindName(c.kind);
    PuzzleRig rig(stage, c.kind, c.buttons, c.answer, {}, {}, id);
    // No value means there is no record yet, which differs from a record whose input is empty. For
    // sequence and passcode only this difference shows that opening created something.
    EXPECT_EQ(rig.SavedInput(), std::nullopt);
    rig.Open();
    EXPECT_EQ(rig.SavedInput(), c.initial);
    // This must be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(rig.Manager().SavedInput(), nullptr);
    EXPECT_EQ(*rig.Manager().SavedInput(), c.initial);
    EXPECT_EQ(rig.Manager().GimmickId(), id);

    // Opening again keeps what was entered.
    rig.Tap(1);
    // The input is captured rather than written out because one tap means something different to
    // each kind. A sorting puzzle only lifts a tile on the first tap, so its input is still {0, 1,
    // 2, 3} here.
    const std::optional<Input> entered = rig.SavedInput();
    stage.Manager().CancelGimmickCanvas();
    rig.Open();
    EXPECT_EQ(rig.SavedInput(), entered);
  }
}

// Each entry point that reads or changes the input is called while there is no record. They must
// neither fail nor create one as a side effect.
TEST_F(GimmickTest, InputBeforeTheRecordExistsIsIgnored) {
  PuzzleRig rig(stage, PuzzleKind::State, 2, {1, 1});
  // Activate is used instead of Open because opening is what creates the record. The step then
  // lets a frame run on the active puzzle.
  rig.Activate();
  stage.Step();
  rig.Manager().UpdateInputValue(0, 1);
  rig.Manager().ResetInput(true);
  rig.Manager().CheckAnswer();
  rig.Manager().AutoAnswer();
  EXPECT_EQ(rig.Manager().SavedInput(), nullptr);
  EXPECT_FALSE(stage.Saved<std::vector<SaveGimmick>>("gimmicks").has_value()) << "nothing is created or saved";
  EXPECT_FALSE(rig.Manager().IsGimmickExecuted());
}

// ---- sequence ----

struct SequenceCase {
  const char* name;
  bool alwaysReset;
  // The element numbers to tap, in order, against the answer {2, 0, 1} that every case shares.
  Input presses;
  // The whole saved input expected after the last press, not only what that press added.
  Input input;
  bool solved;
};

class SequenceInputTest : public GimmickTest, public ::testing::WithParamInterface<SequenceCase> {};

// The wrong-answer sound is never expected here. With the reset flag a wrong value is dealt with
// at the press itself, so a complete wrong sequence cannot build up, and the one wrong case
// without the flag stops at two presses of three.
TEST_P(SequenceInputTest, PressesBuildTheSavedInput) {
  const SequenceCase& c = GetParam();
  PuzzleRig rig(stage, PuzzleKind::Sequence, 3, {2, 0, 1},
                [&](GimmickManager& m) { m._isAlwaysResetIncorrectInput = c.alwaysReset; });
  rig.Open();
  for (const std::int32_t press : c.presses) rig.Tap(press);
  EXPECT_EQ(rig.SavedInput(), c.input);
  EXPECT_EQ(rig.Manager().IsGimmickExecuted(), c.solved);
  EXPECT_EQ(rig.SavedExecuted(), c.solved);
  EXPECT_EQ(sounds.Heard("gimmick_clear"), c.solved);
  EXPECT_FALSE(sounds.Heard("gimmick_ng"));
}

// The answer is {2, 0, 1}. In {2, 2} the second press should have been 0, but 2 is also the first
// answer value, so it counts as a new start and {2} remains. In {2, 1} the 1 cannot start the
// answer, so nothing remains. {2, 1, 2, 0, 1} is emptied at the 1, and its last three presses then
// solve it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceInputTest,
    ::testing::Values(SequenceCase{"RestartsWhenAWrongValueIsTheFirstAnswerValue", true, {2, 2}, {2}, false},
                      SequenceCase{"AnyOtherWrongValueEmptiesTheInput", true, {2, 1}, {}, false},
                      SequenceCase{"AWrongFirstPressLeavesItEmpty", true, {0}, {}, false},
                      SequenceCase{"TheRightOrderSolves", true, {2, 0, 1}, {2, 0, 1}, true},
                      SequenceCase{"AWrongPressThenTheRightOrderSolves", true, {2, 1, 2, 0, 1}, {2, 0, 1}, true},
                      SequenceCase{"WithoutResetEveryPressIsAppended", false, {0, 0}, {0, 0}, false},
                      SequenceCase{"WithoutResetTheRightOrderSolves", false, {2, 0, 1}, {2, 0, 1}, true}),
    CaseName<SequenceCase>);

// The one-shot flag is set on every button so that the test can also see the clearing release
// them. Without that release, buttons already pressed could not be used for a second attempt.
TEST_F(GimmickTest, WrongCompleteSequenceGivesFeedbackAndClearsItselfAfterHalfASecond) {
  PuzzleRig rig(stage, PuzzleKind::Sequence, 3, {2, 0, 1}, {},
                [](ButtonAnimator& b, int) { b._isUniqueButton = true; });
  // The gauge is attached before opening, so it follows the input from the first press.
  rig.Manager()._gimmickGauge.Set(&rig.Gauge());
  rig.Open();
  // Two of three values are entered. The gauge shows how many there are and not whether they are
  // right, since 0 is already wrong as the first value.
  rig.TapAll({0, 1});
  EXPECT_FLOAT_EQ(rig.GaugeX(), 2.0f / 3.0f) << "the gauge follows the input";
  EXPECT_TRUE(rig.Button(0)._isUniqueButtonTapped);

  // The third press brings the input to the length of the answer, and that is what starts the
  // check. {0, 1, 2} is not {2, 0, 1}, so the wrong-answer sound plays at once, while the input is
  // cleared only later.
  rig.Tap(2);
  EXPECT_EQ(rig.SavedInput(), (Input{0, 1, 2}));
  EXPECT_EQ(sounds.Played(), std::vector<std::string>{"gimmick_ng"});
  stage.Play(0.25f);
  EXPECT_FALSE(stage.Manager().IsAvailableTouch()) << "the wrong answer holds touch";
  EXPECT_EQ(rig.LampColor(), kIncorrectLamp);
  EXPECT_EQ(rig.SavedInput(), (Input{0, 1, 2})) << "kept until the half second is over";

  // This makes 0.6 seconds in total, just past the half second, whereas the first 0.25 lay inside
  // it. Changing the length of the feedback means changing both steps.
  stage.Play(0.35f);
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
  EXPECT_EQ(rig.LampColor(), kDefaultLamp);
  // The record itself stays and only its input is emptied, so the comparison is with an empty list
  // and not with a missing value.
  EXPECT_EQ(rig.SavedInput(), Input{});
  EXPECT_FLOAT_EQ(rig.GaugeX(), 0.0f);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(rig.Button(i)._isUniqueButtonTapped) << "one-shot elements take presses again";
    EXPECT_EQ(rig.Button(i).ValueIndex(), 0);
  }
  EXPECT_FALSE(rig.Manager().IsGimmickExecuted());
}

TEST_F(GimmickTest, SequenceIndicatorsCountThePresses) {
  PuzzleRig rig(stage, PuzzleKind::Sequence, 3, {2, 0, 1}, [](GimmickManager& m) { m._useGimmickIndicators = true; });
  for (platform::GameObject* indicator : rig.Indicators()) rig.Manager()._gimmickIndicators.emplace_back(indicator);
  rig.Open();
  // Value 2 lights the first indicator and not the third: the indicators show how many presses
  // were made, not which elements were pressed.
  rig.Tap(2);
  EXPECT_THAT(rig.IndicatorStates(), ElementsAre(true, false, false));
  rig.Tap(0);
  EXPECT_THAT(rig.IndicatorStates(), ElementsAre(true, true, false));
}

// ---- passcode ----

TEST_F(GimmickTest, PasscodeChecksOnTheLastPositionAndAWrongCodeClearsWithoutTheNgSound) {
  PuzzleRig rig(stage, PuzzleKind::Passcode, 10, {1, 2, 3, 4});
  rig.Open();
  // Three of four positions are filled. The rest keep the placeholder, and no check has run yet.
  rig.TapAll({1, 2, 3});
  EXPECT_THAT(rig.OutputTexts(), ElementsAre("1", "2", "3", "-"));
  EXPECT_EQ(rig.SavedInput(), (Input{1, 2, 3}));
  EXPECT_THAT(sounds.Played(), IsEmpty()) << "not checked before the last position";

  // The fourth key completes 1235, which is wrong. The display shows it until the clearing, so the
  // player can see the whole code that was entered.
  rig.Tap(5);
  EXPECT_THAT(rig.OutputTexts(), ElementsAre("1", "2", "3", "5"));
  EXPECT_THAT(sounds.Played(), IsEmpty()) << "no answer button: a wrong code is silent";
  // A wrong sequence holds touch during its half second, but a wrong passcode without an answer
  // button does not.
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
  // The two steps lie on either side of the half second: at 0.4 the code is still saved, and at
  // 0.6 it is gone.
  stage.Play(0.4f);
  EXPECT_EQ(rig.SavedInput(), (Input{1, 2, 3, 5}));
  stage.Play(0.2f);
  EXPECT_EQ(rig.SavedInput(), Input{});
  EXPECT_THAT(rig.OutputTexts(), ElementsAre("-", "-", "-", "-"));

  // Entering the right code straight afterwards shows that the clearing freed all four positions.
  rig.TapAll({1, 2, 3, 4});
  EXPECT_TRUE(rig.Manager().IsGimmickExecuted());
  EXPECT_TRUE(rig.SavedExecuted());
  EXPECT_EQ(sounds.Played(), std::vector<std::string>{"gimmick_clear"});
}

TEST_F(GimmickTest, PasscodeEntersOnlyKeysItCanShowAndOnlyIntoFreePositions) {
  PuzzleRig rig(stage, PuzzleKind::Passcode, 10, {1, 2, 3, 4}, [](GimmickManager& m) {
    // The answer button turns off the check on the last position, so the full but wrong code stays
    // in place for the comparison.
    m._useAnswerButton = true;
    m._passcodeList = {"A", "B", "C"};
  });
  rig.Open();
  // Keys 5 and 9 are dropped because the list has only three characters. Keys 0, 1, 2 and 2 fill
  // the four positions, and the last two keys, 1 and 0, find none free. The saved input holds key
  // numbers, and the list turns them into A, B, C and C.
  rig.TapAll({5, 0, 9, 1, 2, 2, 1, 0});
  EXPECT_EQ(rig.SavedInput(), (Input{0, 1, 2, 2})) << "keys 5 and 9 have no character; four positions";
  EXPECT_THAT(rig.OutputTexts(), ElementsAre("A", "B", "C", "C"));
  EXPECT_THAT(sounds.Played(), IsEmpty()) << "with an answer button nothing is checked by itself";
}

// What one position of a passcode display shows, for each kind of display.
struct DisplayCase {
  const char* name;
  // Adds three positions of one kind of display to the manager. It has to run before the puzzle
  // opens, because the start already draws every position.
  std::function<void(GimmickManager&, platform::GameObject&)> build;
  // Reads one position back as text, so that labels, sprites and lamps can go through the same
  // comparisons.
  std::function<std::string(GimmickManager&, std::size_t)> shown;
  std::vector<std::string> empty;    // three empty positions
  std::vector<std::string> pressed;  // after keys 3 and 7
};

class PasscodeDisplayTest : public GimmickTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(PasscodeDisplayTest, EachPositionShowsItsKeyOrTheEmptyLook) {
  const DisplayCase& c = GetParam();
  PuzzleRig rig(stage, PuzzleKind::Passcode, 10, {1, 2, 3}, [](GimmickManager& m) {
    // The label output is switched off and emptied first, so that only the display built by the
    // case is in use.
    m._useOutputList = false;
    m._outputList.clear();
    m._useAnswerButton = true;
    m._passcodeSpriteList = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7", "key8", "key9"};
    m._defaultPasscodeSprite = "key_empty";
  });
  c.build(rig.Manager(), rig.Object());
  rig.Open();
  ButtonAnimator& reset = rig.AddResetButton(true);
  auto shown = [&] {
    std::vector<std::string> all;
    for (std::size_t p = 0; p < 3; ++p) all.push_back(c.shown(rig.Manager(), p));
    return all;
  };
  EXPECT_EQ(shown(), c.empty) << "the puzzle's start draws every position";

  rig.TapAll({3, 7});
  EXPECT_EQ(shown(), c.pressed);

  PuzzleRig::Tap(reset);  // clears one character
  EXPECT_EQ(rig.SavedInput(), Input{3});
  // Only the last key entered is taken back: {3, 7} becomes {3}, position 0 keeps its look and
  // position 1 returns to the empty one.
  EXPECT_EQ(shown(), (std::vector<std::string>{c.pressed[0], c.empty[1], c.empty[2]}));

  rig.Tap(7);
  // Called directly with true, the reset removes the whole input at once, here {3, 7}, unlike the
  // button above, which took back a single key.
  rig.Manager().ResetInput(true);
  EXPECT_EQ(rig.SavedInput(), Input{});
  EXPECT_EQ(shown(), c.empty);
}

// Each case switches on one kind of output and fills the matching list, since the position p is
// used as the index into that list. The key picks the look: key 7 shows the text 7 or the sprite
// key7.
INSTANTIATE_TEST_SUITE_P(
    Displays, PasscodeDisplayTest,
    ::testing::Values(
        DisplayCase{"Labels",
                    [](GimmickManager& m, platform::GameObject& object) {
                      m._useOutputList = true;
                      for (int p = 0; p < 3; ++p) {
                        auto& label = object.AddChild("L" + std::to_string(p)).AddComponent<platform::TextMesh>();
                        m._outputList.emplace_back(&label);
                      }
                    },
                    [](GimmickManager& m, std::size_t p) { return m._outputList[p]->text; },
                    {"-", "-", "-"},
                    {"3", "7", "-"}},
        DisplayCase{"Sprites",
                    [](GimmickManager& m, platform::GameObject& object) {
                      m._useOutputSpriteList = true;
                      for (int p = 0; p < 3; ++p) {
                        auto& sprite =
                            object.AddChild("S" + std::to_string(p)).AddComponent<platform::SpriteRenderer>();
                        m._outputSpriteList.emplace_back(&sprite);
                      }
                    },
                    [](GimmickManager& m, std::size_t p) { return m._outputSpriteList[p]->sprite; },
                    {"key_empty", "key_empty", "key_empty"},
                    {"key3", "key7", "key_empty"}},
        DisplayCase{"Lamps",
                    [](GimmickManager& m, platform::GameObject& object) {
                      m._useInputLampList = true;
                      for (int p = 0; p < 3; ++p) {
                        platform::GameObject& lamp = object.AddChild("P" + std::to_string(p));
                        lamp.SetActive(false);
                        m._inputLampList.emplace_back(&lamp);
                      }
                    },
                    [](GimmickManager& m, std::size_t p) {
                      // A lamp shows no key, only whether the position is taken.
                      return std::string(m._inputLampList[p]->ActiveSelf() ? "on" : "off");
                    },
                    {"off", "off", "off"},
                    {"on", "on", "off"}}),
    CaseName<DisplayCase>);

TEST_F(GimmickTest, ResettingAnEmptyPasscodeSavesNothing) {
  PuzzleRig rig(stage, PuzzleKind::Passcode, 10, {1, 2, 3, 4});
  rig.Open();
  // Opening has written the stage file. With the file removed, any later save would bring it back,
  // so its absence at the end shows that neither reset saved.
  std::filesystem::remove(stage.StageFilePath());
  rig.Manager().ResetInput(true);
  rig.Manager().ResetInput(false);
  EXPECT_FALSE(std::filesystem::exists(stage.StageFilePath()));
}

// ---- state ----

TEST_F(GimmickTest, StateWithAnswerButtonTurnsTheLampRedForHalfASecondAndKeepsTheInput) {
  PuzzleRig rig(stage, PuzzleKind::State, 3, {1, 0, 2}, [](GimmickManager& m) { m._useAnswerButton = true; });
  ButtonAnimator& answer = rig.AddAnswerButton();
  rig.Open();
  // One tap moves the element from 0 to 1. In a state puzzle the input has one value per element,
  // at the element's own position.
  rig.Tap(0);
  EXPECT_EQ(rig.SavedInput(), (Input{1, 0, 0}));
  EXPECT_THAT(sounds.Played(), IsEmpty()) << "only the answer button checks";

  PuzzleRig::Tap(answer);
  EXPECT_EQ(sounds.Played(), std::vector<std::string>{"gimmick_ng"});
  stage.Play(0.25f);
  EXPECT_EQ(rig.LampColor(), kIncorrectLamp);
  EXPECT_FALSE(stage.Manager().IsAvailableTouch());
  stage.Play(0.35f);
  EXPECT_EQ(rig.LampColor(), kDefaultLamp);
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
  EXPECT_EQ(rig.SavedInput(), (Input{1, 0, 0})) << "a state puzzle keeps its wrong input";
  EXPECT_EQ(rig.LabelTexts(), (std::vector<std::string>{"1", "0", "0"}));

  // The wrong input was kept, so only element 2 is still off. Two taps take it from 0 to 2, which
  // gives {1, 0, 2}, and the answer button then has to be pressed again to check it.
  rig.TapAll({2, 2});
  PuzzleRig::Tap(answer);
  EXPECT_TRUE(rig.Manager().IsGimmickExecuted());
  EXPECT_EQ(sounds.Played(), (std::vector<std::string>{"gimmick_ng", "gimmick_clear"}));
}

TEST_F(GimmickTest, StateWithoutAnswerButtonChecksEveryPressSilently) {
  PuzzleRig rig(stage, PuzzleKind::State, 2, {1, 2});
  rig.Open();
  // One tap on each element gives {1, 1}. The answer is {1, 2}, so the check after each press
  // fails without a sound.
  rig.TapAll({0, 1});
  EXPECT_EQ(rig.SavedInput(), (Input{1, 1}));
  EXPECT_FALSE(rig.Manager().IsGimmickExecuted());
  EXPECT_THAT(sounds.Played(), IsEmpty()) << "wrong states give no feedback";
  // Plain white differs from the default lamp colour, so this also shows that the lamp was not
  // reset to its default.
  EXPECT_EQ(rig.LampColor(), glm::vec4(1.0f)) << "the lamp is untouched";
  // More than half a second passes, to show that a wrong state is not cleared late either, as a
  // wrong sequence or passcode would be.
  stage.Play(0.6f);
  EXPECT_EQ(rig.SavedInput(), (Input{1, 1}));

  rig.Tap(1);
  EXPECT_TRUE(rig.Manager().IsGimmickExecuted());
  EXPECT_EQ(sounds.Played(), std::vector<std::string>{"gimmick_clear"});
}

// ---- sorting ----

TEST_F(GimmickTest, SortingTileTappedTwiceIsPutDownWithoutASwap) {
  PuzzleRig rig(stage, PuzzleKind::Sorting, 3, {1, 0, 2});
  rig.Open();
  rig.Tap(0);
  // The first tap only marks the tile as the one to swap. The input changes when a second,
  // different tile is tapped.
  EXPECT_EQ(rig.Manager().GetLastSelectedButton(), &rig.Button(0));
  EXPECT_TRUE(rig.Button(0)._isSortingButtonTapped);
  EXPECT_EQ(rig.CapPosition(0), CapRest(0) + kCapPress) << "lifted";

  rig.Tap(0);
  EXPECT_EQ(rig.Manager().GetLastSelectedButton(), nullptr);
  EXPECT_FALSE(rig.Button(0)._isSortingButtonTapped);
  EXPECT_EQ(rig.CapPosition(0), CapRest(0));
  EXPECT_EQ(rig.SavedInput(), (Input{0, 1, 2}));
  EXPECT_THAT(sounds.Played(), IsEmpty());
}

TEST_F(GimmickTest, SortingSwapsPlaceTheTilesInEachOthersSlotAndTheLastSwapSolves) {
  // The input names the tile lying in each slot, so the answer {2, 0, 1} puts tile 2 in slot 0,
  // tile 0 in slot 1 and tile 1 in slot 2.
  PuzzleRig rig(stage, PuzzleKind::Sorting, 3, {2, 0, 1});
  rig.Open();
  // Slots [0, 1, 2] → swap tiles 0 and 1 → [1, 0, 2].
  rig.TapAll({0, 1});
  EXPECT_EQ(rig.SavedInput(), (Input{1, 0, 2}));
  // CapRest takes a slot here: tile 0 now rests where tile 1 started, and the other way round.
  EXPECT_EQ(rig.CapPosition(0), CapRest(1));
  EXPECT_EQ(rig.CapPosition(1), CapRest(0));
  EXPECT_FALSE(rig.Button(0)._isSortingButtonTapped);
  EXPECT_FALSE(rig.Button(1)._isSortingButtonTapped);
  // The selection has to be dropped after a swap. Otherwise the next tap would pair with a tile
  // that was already placed, rather than pick up a new one.
  EXPECT_EQ(rig.Manager().GetLastSelectedButton(), nullptr);
  EXPECT_FALSE(rig.Manager().IsGimmickExecuted());
  EXPECT_THAT(sounds.Played(), IsEmpty()) << "a wrong order without an answer button is silent";

  // Tile 2 (slot 2) with tile 1 (slot 0) → [2, 0, 1]: solved at once.
  rig.TapAll({2, 1});
  EXPECT_EQ(rig.SavedInput(), (Input{2, 0, 1}));
  EXPECT_EQ(rig.CapPosition(2), CapRest(0));
  EXPECT_EQ(rig.CapPosition(1), CapRest(2));
  EXPECT_TRUE(rig.Manager().IsGimmickExecuted());
  EXPECT_EQ(sounds.Played(), std::vector<std::string>{"gimmick_clear"});
}

// ---- resetting every kind ----

TEST_F(GimmickTest, ResetReturnsEveryKindToItsInitialInput) {
  struct Case {
    PuzzleKind kind;
    int buttons;
    Input answer;
    Input presses;
    Input before;
    Input after;
  };
  // In the sorting case, taps on 0 and 2 swap the outer tiles and give {2, 1, 0}. In the state
  // case, one tap on element 0 and two on element 2 give {1, 0, 2}.
  const Case cases[] = {
      {PuzzleKind::Sequence, 3, {2, 0, 1}, {2, 0}, {2, 0}, {}},
      {PuzzleKind::Passcode, 10, {1, 2, 3, 4}, {7, 8}, {7, 8}, {}},
      {PuzzleKind::Sorting, 3, {2, 1, 0}, {0, 2}, {2, 1, 0}, {0, 1, 2}},
      {PuzzleKind::State, 3, {3, 3, 3}, {0, 2, 2}, {1, 0, 2}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    // With an answer button nothing is checked by itself. The sorting case needs this, since its
    // input before the reset already equals its answer and would otherwise be solved.
    PuzzleRig rig(stage, c.kind, c.buttons, c.answer, [](GimmickManager& m) { m._useAnswerButton = true; }, {},
                  std::string("gimmick_reset_") + KindName(c.kind));
    rig.Open();
    for (const std::int32_t press : c.presses) rig.Tap(press);
    // Were the input not changed first, the comparison after the reset could pass without the
    // reset having done anything.
    ASSERT_EQ(rig.SavedInput(), c.before);
    rig.Manager().ResetInput(true);
    EXPECT_EQ(rig.SavedInput(), c.after);
    for (int i = 0; i < c.buttons; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rig.Button(i).ValueIndex(), 0);
      EXPECT_EQ(rig.CapPosition(i), CapRest(i)) << "every element back at rest";
    }
    stage.Manager().CancelGimmickCanvas();
  }
}

// ---- out-of-range input ----

TEST_F(GimmickTest, InputNamingNoElementIsIgnored) {
  struct Case {
    PuzzleKind kind;
    Input answer;
    Input initial;
    std::vector<int> badIndices;
  };
  // For sorting and state the limit is the number of elements, so with two elements index 2 is the
  // first that is out of range. The passcode case also has two buttons, yet its first index past
  // the end is 10.
  const Case cases[] = {
      // A passcode key counts when the display has a character for it.
      {PuzzleKind::Passcode, {1, 2}, {}, {-1, 10, 99}},
      {PuzzleKind::Sorting, {1, 0}, {0, 1}, {-1, 2, 99}},
      {PuzzleKind::State, {1, 1}, {0, 0}, {-1, 2, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    PuzzleRig rig(stage, c.kind, 2, c.answer, {}, {}, std::string("gimmick_range_") + KindName(c.kind));
    rig.Open();
    // The manager is called directly, because no button exists that could be tapped with these
    // indices.
    for (const int index : c.badIndices) rig.Manager().UpdateInputValue(index, 1);
    EXPECT_EQ(rig.SavedInput(), c.initial);
    // A bad index must not leave a tile selected either, as that would turn the next tap into a
    // swap.
    EXPECT_EQ(rig.Manager().GetLastSelectedButton(), nullptr);
    EXPECT_FALSE(rig.Manager().IsGimmickExecuted());
    stage.Manager().CancelGimmickCanvas();
  }
}

TEST_F(GimmickTest, RestoringDamagedInputSkipsWhatNamesNoElement) {
  PuzzleRig sequence(stage, PuzzleKind::Sequence, 2, {0, 1}, {}, {}, "gimmick_damaged_seq");
  PuzzleRig sorting(stage, PuzzleKind::Sorting, 2, {1, 0}, {}, {}, "gimmick_damaged_sort");
  PuzzleRig state(stage, PuzzleKind::State, 2, {1, 1}, {}, {}, "gimmick_damaged_state");
  // Each puzzle is opened once and closed again only to create its record, which the next step
  // then damages.
  for (PuzzleRig* rig : {&sequence, &sorting, &state}) {
    rig->Open();
    stage.Manager().CancelGimmickCanvas();
  }
  for (SaveGimmick& g : stage.Manager().MutableSaveGimmickList()) g.inputValueList = {5, -3, 1, 7};
  // LoadProcess reads {5, -3, 1, 7} differently for each kind. A sequence takes the values as
  // elements pressed, sorting takes them as tiles with the position as the slot, and state takes
  // them as values with the position as the element.
  for (PuzzleRig* rig : {&sequence, &sorting, &state}) rig->Manager().LoadProcess();
  EXPECT_EQ(sequence.Button(0).ValueIndex(), 0);
  EXPECT_EQ(sequence.Button(1).ValueIndex(), 1) << "the one valid press is shown";
  EXPECT_EQ(sorting.CapPosition(0), CapRest(0));
  EXPECT_EQ(sorting.CapPosition(1), CapRest(1)) << "tile 1 would lie in slot 2, which does not exist";
  // The position names the element here, so 5 is the value of element 0 and not an element number.
  EXPECT_EQ(state.Button(0).ValueIndex(), 5);
}

// A game stopped within the half second before a complete wrong sequence or
// code clears itself finds that input saved: restored, it clears itself
// then. Other input stays as saved.
TEST_F(GimmickTest, RestoredCompleteWrongInputClearsItselfAfterHalfASecond) {
  struct Case {
    const char* name;
    PuzzleKind kind;
    Input answer;
    Input saved;
    Input after;  // the saved input a second later
  };
  const Case cases[] = {
      {"wrong passcode", PuzzleKind::Passcode, {1, 2, 3, 4}, {1, 2, 3, 5}, {}},
      {"right passcode (an automatic answer)", PuzzleKind::Passcode, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"passcode begun", PuzzleKind::Passcode, {1, 2, 3, 4}, {1, 2}, {1, 2}},
      {"wrong sequence", PuzzleKind::Sequence, {2, 0, 1}, {0, 1, 2}, {}},
      {"sequence begun", PuzzleKind::Sequence, {2, 0, 1}, {2}, {2}},
      {"tiles half sorted", PuzzleKind::Sorting, {2, 1, 0}, {1, 0, 2}, {1, 0, 2}},
      {"dials half turned", PuzzleKind::State, {1, 1, 1}, {1, 0, 0}, {1, 0, 0}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A passcode needs all ten digit keys and the other kinds have three elements. The running
    // number gives each case a record of its own, as several cases share a kind.
    PuzzleRig rig(stage, c.kind, c.kind == PuzzleKind::Passcode ? 10 : 3, c.answer, {}, {},
                  "gimmick_restored_" + std::to_string(index++));
    rig.Open();
    stage.Manager().CancelGimmickCanvas();
    for (SaveGimmick& g : stage.Manager().MutableSaveGimmickList()) {
      // Records of earlier cases are still in the list, so the right one is found by its id.
      if (g.gimmickId == rig.Manager().GimmickId()) g.inputValueList = c.saved;
    }
    // The list was changed only in memory. Saving it puts the input where a stopped game would
    // have left it, before the puzzle is restored from it.
    stage.Manager().SaveProcessForGimmick(false, nullptr);
    rig.Manager().LoadProcess();
    // 0.3 seconds lie within the half second, and the 0.7 reached by the next step lie beyond it.
    stage.Play(0.3f);
    EXPECT_EQ(rig.SavedInput(), c.saved) << "kept for the half second";
    stage.Play(0.4f);
    EXPECT_EQ(rig.SavedInput(), c.after);
    // This holds for the right passcode too: restoring a matching input neither clears it nor
    // solves the puzzle.
    EXPECT_FALSE(rig.Manager().IsGimmickExecuted());
  }
}

// ---- gauge ----

TEST(GimmickGaugeValueTest, IsTheShareOfTheAnswerOrZero) {
  struct Case {
    int input;
    int answer;
    float value;
  };
  // One of four gives 0.25. An answer length of zero or less gives 0 rather than a division by
  // zero or a negative share, and so does a negative input: 2 over -2 is 0, not -1.
  for (const Case& c : {Case{0, 4, 0.0f}, Case{1, 4, 0.25f}, Case{4, 4, 1.0f}, Case{3, 0, 0.0f}, Case{-1, 4, 0.0f},
                        Case{2, -2, 0.0f}}) {
    SCOPED_TRACE(std::to_string(c.input) + "/" + std::to_string(c.answer));
    EXPECT_FLOAT_EQ(GimmickManager::GetGaugeValue(c.input, c.answer), c.value);
  }
}

TEST_F(GimmickTest, GaugeScalesAlongXAndIndicatorsOnlyEverSwitchOnUntilReset) {
  PuzzleRig rig(stage, PuzzleKind::Sequence, 3, {2, 0, 1});
  GimmickManager& m = rig.Manager();
  // The puzzle is only activated, not opened, so there is no record and the share of the answer is
  // 0.
  rig.Activate();
  EXPECT_FALSE(m.IsGaugeAvailable());
  EXPECT_FLOAT_EQ(m.GetGaugeValue(), 0.0f) << "no record";

  m._useGimmickIndicators = true;
  for (platform::GameObject* indicator : rig.Indicators()) m._gimmickIndicators.emplace_back(indicator);
  EXPECT_TRUE(m.IsGaugeAvailable());
  // For indicators the argument is a count: 2 switches on the first two of three. For the gauge
  // further down, the same argument is the scale along x.
  m.UpdateGaugeScale(2.0f);
  EXPECT_THAT(rig.IndicatorStates(), ElementsAre(true, true, false));
  m.UpdateGaugeScale(1.0f);
  EXPECT_THAT(rig.IndicatorStates(), ElementsAre(true, true, false)) << "none is switched off";
  // Ten is more than the three indicators in the list, so the switching has to stop at the end of
  // the list.
  m.UpdateGaugeScale(10.0f);
  EXPECT_THAT(rig.IndicatorStates(), ElementsAre(true, true, true));
  m.ResetGaugeScale();
  EXPECT_THAT(rig.IndicatorStates(), ElementsAre(false, false, false));

  m._gimmickGauge.Set(&rig.Gauge());
  m.UpdateGaugeScale(0.5f);
  EXPECT_EQ(rig.Gauge().GetTransform().LocalScale(), glm::vec3(0.5f, 1.0f, 1.0f));
  EXPECT_THAT(rig.IndicatorStates(), ElementsAre(false, false, false)) << "a gauge takes precedence";
  // Only x goes to 0. The other two axes keep their scale of 1.
  m.ResetGaugeScale();
  EXPECT_EQ(rig.Gauge().GetTransform().LocalScale(), glm::vec3(0.0f, 1.0f, 1.0f));
}

TEST_F(GimmickTest, LampTakesEachColourAndAMissingLampIsNoFault) {
  PuzzleRig rig(stage, PuzzleKind::State, 1, {1});
  GimmickManager& m = rig.Manager();
  m.ChangeLampColorForIncorrect();
  EXPECT_EQ(rig.LampColor(), kIncorrectLamp);
  m.ChangeLampColorForCorrect();
  EXPECT_EQ(rig.LampColor(), kCorrectLamp);
  m.ChangeLampColorForDefault();
  EXPECT_EQ(rig.LampColor(), kDefaultLamp);
  // The manager loses its reference while the rig still holds the lamp. The lamp keeping its
  // default colour shows that the call for the correct colour reached nothing.
  m._gimmickLampMesh.Set(nullptr);
  m.ChangeLampColorForCorrect();
  EXPECT_EQ(rig.LampColor(), kDefaultLamp);
}

// ---- the automatic answer ----

TEST_F(GimmickTest, AutoAnswerEntersACopyOfTheAnswerAndSolves) {
  struct Case {
    PuzzleKind kind;
    int buttons;
    Input answer;
  };
  const Case cases[] = {
      {PuzzleKind::Sequence, 3, {2, 0, 1}},
      {PuzzleKind::Passcode, 10, {9, 8, 7, 6}},
      {PuzzleKind::Sorting, 3, {2, 0, 1}},
      {PuzzleKind::State, 3, {1, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    PuzzleRig rig(stage, c.kind, c.buttons, c.answer, {}, {}, std::string("gimmick_auto_") + KindName(c.kind));
    rig.Open();
    // The tap leaves something behind, such as {1} in the passcode or a lifted tile in sorting.
    // The automatic answer must replace it, not add to it.
    rig.Tap(1);
    // Cleared so that the list below holds only what the automatic answer itself plays.
    sounds.Clear();
    rig.Manager().AutoAnswer();
    EXPECT_EQ(rig.SavedInput(), c.answer);
    EXPECT_TRUE(rig.Manager().IsGimmickExecuted());
    EXPECT_TRUE(rig.SavedExecuted());
    EXPECT_EQ(sounds.Played(), std::vector<std::string>{"gimmick_clear"});

    // Later changes reach the saved input only.
    rig.Manager().ResetInput(true);
    rig.Manager().UpdateInputValue(0, 3);
    EXPECT_NE(rig.SavedInput(), c.answer);
    // If the input shared its list with the answer, the reset and the change above would have
    // altered the answer as well, and the puzzle could no longer be solved by it.
    EXPECT_EQ(rig.Manager()._answerList, c.answer);
    stage.Play(1.1f);  // the solved feedback ends (and moves back)
    stage.Manager().CancelGimmickCanvas();
  }
}

TEST_F(GimmickTest, AutoAnswerShowsTheAnswerOnTheElements) {
  PuzzleRig passcode(stage, PuzzleKind::Passcode, 10, {9, 8, 7, 6}, {}, {}, "gimmick_auto_code");
  passcode.Open();
  passcode.Manager().AutoAnswer();
  EXPECT_THAT(passcode.OutputTexts(), ElementsAre("9", "8", "7", "6"));
  stage.Step();  // the solved feedback starts
  EXPECT_EQ(passcode.LampColor(), kCorrectLamp);
  // The solved feedback has to run out and the puzzle be closed before the next one opens, since
  // all three share this stage.
  stage.Play(1.1f);
  stage.Manager().CancelGimmickCanvas();

  PuzzleRig state(stage, PuzzleKind::State, 3, {1, 0, 2}, {}, {}, "gimmick_auto_dials");
  state.Open();
  state.Manager().AutoAnswer();
  EXPECT_EQ(state.LabelTexts(), (std::vector<std::string>{"1", "0", "2"}));
  stage.Play(1.1f);
  stage.Manager().CancelGimmickCanvas();

  PuzzleRig sorting(stage, PuzzleKind::Sorting, 3, {2, 0, 1}, {}, {}, "gimmick_auto_tiles");
  sorting.Open();
  sorting.Manager().AutoAnswer();
  // The answer {2, 0, 1} is read slot by slot, so tile 2 lies in slot 0, tile 0 in slot 1 and tile
  // 1 in slot 2. The tiles are moved there without any tap.
  EXPECT_EQ(sorting.CapPosition(2), CapRest(0));
  EXPECT_EQ(sorting.CapPosition(0), CapRest(1));
  EXPECT_EQ(sorting.CapPosition(1), CapRest(2));
}

}  // namespace
}  // namespace kestrova::test
