/*
 * Checks the Walkthrough script language from two sides. The parse tests hand text to
 * Walkthrough::Parse and compare the resulting commands or the exact error, with no stage
 * involved. The stage tests build a small scene through WalkStage, start it with Begin, and then
 * use Play to parse a script and run it on that live engine, judging the exit code, the printed
 * JSON, the error text and what the scene's components recorded. The stage outlives each Play
 * call, so later scripts in a test see what earlier ones left behind. Objects and wiring mostly go
 * in before Begin, because that call starts the room the scripts act on.
 */
#include "stage/walkthrough.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "presentation/button_animator.h"
#include "progress/global_records.h"
#include "stage/gimmick_manager.h"
#include "stage/stage_button.h"
#include "stage/stage_fixture.h"
#include "stage/touch_event.h"
#include "toolkit/mot_fader.h"
#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"
#include "ui/popup_controller.h"
#include "ui/result_controller.h"

namespace kestrova {
namespace {

// ---- the language ----------------------------------------------------------

struct BadLineCase {
  // Serves twice: as the test's name suffix and as the text printed for the parameter. GoogleTest
  // needs it to be unique in the suite and made of letters, digits and underscores.
  const char* name;
  // GoogleTest finds this friend by argument-dependent lookup. Without it a failing case would be
  // printed as the raw bytes of the struct.
  friend void PrintTo(const BadLineCase& c, std::ostream* os) { *os << c.name; }
  // One script line without its newline; the test adds that and puts a good line in front.
  const char* line;
  const char* error;  // after "t.walk:2: "
};

class WalkthroughParseTest : public ::testing::TestWithParam<BadLineCase> {};

// A bad line stops the script before anything plays, naming the line.
TEST_P(WalkthroughParseTest, RefusesTheLineWithItsNumber) {
  const BadLineCase& c = GetParam();
  std::string error;
  const std::optional<Walkthrough> script =
      Walkthrough::Parse(std::string("settle\n") + c.line + "\n", "t.walk", error);
  EXPECT_FALSE(script.has_value());
  EXPECT_EQ(error, std::string("t.walk:2: ") + c.error);
}

// Rows pair a line with the exact message, so rewording a usage text means changing it here too.
// Several rows sit just past a limit: page 6 of 5, pixel 1024 of 0 to 1023. The stroke limit of 3
// to 129 arguments is a path plus 1 to 64 points of two numbers (1 + 2 * 64 = 129).
// "StrokeHalfAPoint" has 4 arguments, which is inside that range, so it must be caught by the odd
// count of numbers instead. The lambda at the end turns each row's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkthroughParseTest,
    ::testing::Values(
        BadLineCase{"UnknownCheck", "expect colour red", "unknown check \"colour\""},
        BadLineCase{"ExpectAlone", "expect room", "\"expect\" takes at least 2 argument(s), got 1"},
        BadLineCase{"MessageLineNotANumber", "expect message msg_note first",
                    "usage: expect message ID [LINE], LINE a line index from 0"},
        BadLineCase{"MessageLineNegative", "expect message msg_note -1",
                    "usage: expect message ID [LINE], LINE a line index from 0"},
        BadLineCase{"NoMessageHasNoLine", "expect message none 0",
                    "usage: expect message ID [LINE], LINE a line index from 0"},
        BadLineCase{"TextWithoutPath", "expect text", "\"expect\" takes at least 2 argument(s), got 1"},
        BadLineCase{"GimmickInputNotNumbers", "expect gimmick gimmick_a input 2,x",
                    "usage: expect gimmick ID input 2,0,1|solved|open (an empty input is none)"},
        BadLineCase{"GimmickInputEmptyEntry", "expect gimmick gimmick_a input 2,,1",
                    "usage: expect gimmick ID input 2,0,1|solved|open (an empty input is none)"},
        BadLineCase{"GimmickInputWithoutList", "expect gimmick gimmick_a input",
                    "usage: expect gimmick ID input 2,0,1|solved|open (an empty input is none)"},
        BadLineCase{"GimmickUnknownState", "expect gimmick gimmick_a closed",
                    "usage: expect gimmick ID input 2,0,1|solved|open (an empty input is none)"},
        BadLineCase{"DialogUnknownState", "expect dialog Dialogs/Ok open", "usage: expect dialog PATH shown|hidden"},
        BadLineCase{"ResultUnknownState", "expect result up", "usage: expect result shown|hidden"},
        BadLineCase{"RecordTwoIds", "expect record a b", "usage: expect record ID"},
        BadLineCase{"TouchNeitherOnNorOff", "expect touch maybe", "usage: expect touch on|off"},
        BadLineCase{"EventWrongState", "expect event ke_a done", "usage: expect event ID executed|not-executed"},
        BadLineCase{"ScreenshotWithoutFile", "screenshot", "\"screenshot\" takes 1 argument(s), got 0"},
        BadLineCase{"ShowWithoutPath", "show", "\"show\" takes 1 argument(s), got 0"},
        BadLineCase{"WaitNan", "wait nan", "\"wait\" needs a number of seconds from 0 to 3600"},
        BadLineCase{"WaitInfinite", "wait inf", "\"wait\" needs a number of seconds from 0 to 3600"},
        BadLineCase{"WaitNegative", "wait -0.5", "\"wait\" needs a number of seconds from 0 to 3600"},
        BadLineCase{"WaitTooLargeForADouble", "wait 1e999", "\"wait\" needs a number of seconds from 0 to 3600"},
        BadLineCase{"SettleNan", "settle NaN", "\"settle\" needs a number of seconds from 0 to 3600"},
        BadLineCase{"StepNan", "step nan", "\"step\" needs a whole number of frames"},
        BadLineCase{"ClockNotADate", "clock tomorrow", "\"clock\" needs a local date and time: clock YYYY-MM-DD HH:MM:SS"},
        BadLineCase{"ClockNoSuchDay", "clock 2027-02-30 10:00:00",
                    "\"clock\" needs a local date and time: clock YYYY-MM-DD HH:MM:SS"},
        BadLineCase{"AdsUnknownFault", "ads fault sometimes",
                    "\"ads\" takes: ads fault none|load-fails|no-fill|show-fails|reward-twice|reward-after-close, "
                    "ads watch, ads close"},
        BadLineCase{"AdsWatchWithAWord", "ads watch now",
                    "\"ads\" takes: ads fault none|load-fails|no-fill|show-fails|reward-twice|reward-after-close, "
                    "ads watch, ads close"},
        BadLineCase{"AdsStateUnknown", "expect ads 3", "usage: expect ads no-ad|loading|ready|showing [ERROR_COUNT]"},
        BadLineCase{"DragNan", "drag Canvas/Knob nan 0", "\"drag\" needs a path and a distance in screen pixels: drag PATH DX DY"},
        // The memo pad's stroke and checks.
        BadLineCase{"StrokeHalfAPoint", "stroke Memo/Area 0.1 0.2 0.3",
                    "\"stroke\" needs a path and one or more points as fractions of its rectangle (from -10 to 10): "
                    "stroke PATH X1 Y1 X2 Y2 ..."},
        BadLineCase{"StrokeFarOff", "stroke Memo/Area 0.1 0.2 30 0.5",
                    "\"stroke\" needs a path and one or more points as fractions of its rectangle (from -10 to 10): "
                    "stroke PATH X1 Y1 X2 Y2 ..."},
        BadLineCase{"StrokeWithoutPoints", "stroke Memo/Area", "\"stroke\" takes 3 to 129 argument(s), got 1"},
        BadLineCase{"MemoUnknownState", "expect memo open", "usage: expect memo shown|hidden"},
        BadLineCase{"MemoPixelPageSix", "expect memo-pixel 6 0 0 black",
                    "usage: expect memo-pixel PAGE X Y transparent|black|red|blue|yellow, PAGE from 1 to 5, X and Y "
                    "from 0 to 1023"},
        BadLineCase{"MemoPixelOffThePage", "expect memo-pixel 1 1024 0 black",
                    "usage: expect memo-pixel PAGE X Y transparent|black|red|blue|yellow, PAGE from 1 to 5, X and Y "
                    "from 0 to 1023"},
        BadLineCase{"MemoPixelUnknownColour", "expect memo-pixel 1 0 0 green",
                    "usage: expect memo-pixel PAGE X Y transparent|black|red|blue|yellow, PAGE from 1 to 5, X and Y "
                    "from 0 to 1023"},
        // The review and share buttons of the mission cells.
        BadLineCase{"TapMissionUnknownButton", "tap-mission mis_review_app receive",
                    "\"tap-mission\" needs a mission id and review or share"},
        BadLineCase{"TapMissionWithoutButton", "tap-mission mis_review_app",
                    "\"tap-mission\" takes 2 argument(s), got 1"},
        BadLineCase{"MissionRequestUnknownKind", "expect mission-request daily set",
                    "usage: expect mission-request review|share set|unset"},
        BadLineCase{"MissionRequestUnknownState", "expect mission-request share yes",
                    "usage: expect mission-request review|share set|unset"},
        BadLineCase{"LongUnknownActionIsQuotedInPart",
                    "tapxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                    "unknown action \"tapxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
        BadLineCase{"LongUnknownCheckIsQuotedInPart",
                    "expect colourxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx red",
                    "unknown check \"colourxxxxxxxxxxxxxxxxxxxxxxxxxx...\""}),
    [](const ::testing::TestParamInfo<BadLineCase>& p) { return std::string(p.param.name); });

// A script over the size cap is refused before any line is read, and a file
// that never ends (a device) is refused without being read whole.
TEST(WalkthroughReadTest, AScriptOverTheSizeCapIsRefused) {
  // Shared by the calls below; each refused call is expected to leave its own message here.
  std::string error;
  // The tail "\nsettle\n" is 8 bytes long, so the comment line of kMaxBytes - 8 characters brings
  // the text to exactly the cap.
  const std::string text = std::string(Walkthrough::kMaxBytes - 8, '#') + "\nsettle\n";
  // Exactly 1048576 bytes is still accepted: the limit is inclusive.
  EXPECT_TRUE(Walkthrough::Parse(text, "t.walk", error).has_value()) << error;
  // One more byte gives 1048577, the smallest size that must be refused.
  EXPECT_FALSE(Walkthrough::Parse(text + "x", "t.walk", error).has_value());
  EXPECT_EQ(error, "t.walk: the script is 1048577 bytes, more than the 1048576 bytes allowed");
  // The device yields zero bytes without end, so a reader that waited for end of file would hang
  // here. The reported size of cap plus one shows that reading stops at the first byte too many.
  EXPECT_FALSE(Walkthrough::ReadFile("/dev/zero", error).has_value());
  EXPECT_EQ(error, "/dev/zero: the script is 1048577 bytes, more than the 1048576 bytes allowed");
}

// Covers the accepted spellings that the table of bad lines has no room for, then looks closely at
// two commands to see how words are split and stored.
TEST(WalkthroughParseGoodTest, AcceptsEveryFormOfTheNewChecks) {
  std::string error;
  const std::optional<Walkthrough> script = Walkthrough::Parse(
      "expect message msg_note 2\n"
      "expect message none\n"
      "expect text Canvas/Label  two   words  # a comment\n"
      "expect gimmick gimmick_a input 2,0,1\n"
      "expect gimmick gimmick_a input none\n"
      "expect gimmick gimmick_a solved\n"
      "expect gimmick gimmick_a open\n"
      "expect dialog Dialogs/Ok shown\n"
      "expect record stage_clear\n"
      "expect result hidden\n"
      "screenshot shots/one.png\n",
      "t.walk", error);
  ASSERT_TRUE(script.has_value()) << error;
  // One command per line, in script order, which is what lets the checks below pick commands by
  // index.
  ASSERT_EQ(script->Commands().size(), 11u);
  // Index 2 is the third line, the one with doubled spaces and a trailing comment.
  const auto* text = std::get_if<walk::Expect>(&script->Commands()[2].action);
  ASSERT_NE(text, nullptr);
  // The word after "expect" is kept apart from its arguments, so the path is args[0] and not
  // args[1].
  EXPECT_EQ(text->what, "text");
  // Runs of spaces separate words just as one space does, and the part from "#" on is dropped. The
  // text to compare therefore arrives as the separate words "two" and "words".
  EXPECT_EQ(text->args, (std::vector<std::string>{"Canvas/Label", "two", "words"}));
  const auto* shot = std::get_if<walk::Screenshot>(&script->Commands()[10].action);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->file, "shots/one.png");
}

// Compares against mktime, which reads its fields as local time. The expected value thus follows
// the time zone of the machine and no fixed epoch number has to be written down.
TEST(WalkthroughParseGoodTest, AClockLineIsLocalTime) {
  std::string error;
  const std::optional<Walkthrough> script =
      Walkthrough::Parse("clock 2027-01-01 23:59:50\nclock 2027-01-02\n", "t.walk", error);
  ASSERT_TRUE(script.has_value()) << error;
  // Zeroed first, so tm_mon stays 0, which is January.
  std::tm beforeMidnight{};
  // tm_year counts from 1900: 1900 + 127 = 2027.
  beforeMidnight.tm_year = 127;
  beforeMidnight.tm_mday = 1;
  beforeMidnight.tm_hour = 23;
  beforeMidnight.tm_min = 59;
  beforeMidnight.tm_sec = 50;
  // A negative value makes mktime work out for itself whether daylight saving time applies.
  // Leaving 0 would claim standard time and could shift the result by an hour in some zones.
  beforeMidnight.tm_isdst = -1;
  const auto* clock = std::get_if<walk::Clock>(&script->Commands()[0].action);
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->secondsSinceEpoch, static_cast<std::int64_t>(std::mktime(&beforeMidnight)));
  const auto* midnight = std::get_if<walk::Clock>(&script->Commands()[1].action);
  ASSERT_NE(midnight, nullptr);
  // A date without a time means midnight at its start, so from 23:59:50 on the first to 00:00:00
  // on the second is 10 seconds.
  EXPECT_EQ(midnight->secondsSinceEpoch - clock->secondsSinceEpoch, 10);
}

// ---- playing on a stage ------------------------------------------------------

// Records what a puzzle element reports.
class InputSinkStub : public platform::Component, public GimmickInputSink {
  KESTROVA_COMPONENT_NO_FIELDS("InputSinkStub")
 public:
  // Kept in order of arrival and not cleared between scripts, so expected lists grow over the
  // course of a test.
  std::vector<std::pair<int, int>> inputs;  // (button index, value)

  // These three answers describe a puzzle that is not solved yet, is not a sequence and has no
  // gauge, so taps keep being reported as plain value changes.
  bool IsGimmickExecuted() const override { return false; }
  bool IsSequenceGimmick() const override { return false; }
  bool IsGaugeAvailable() const override { return false; }
  void UpdateInputValue(int buttonIndex, int inputValueIndex) override {
    // Stores the value as the button sent it. Nothing is wrapped or checked against an answer,
    // which is why repeated taps show up as 1, 2 and so on.
    inputs.emplace_back(buttonIndex, inputValueIndex);
  }
  void ResetInput(bool) override {}
  void CheckAnswer() override {}
  void ResetGaugeScale() override {}
};

// A stage in room r01 whose main camera (at the origin, looking along +Z)
// sees a panel of puzzle buttons in the scene.
struct WalkStage {
  WalkStage() {
    stage.AddRoom("r01");
    // Two lines in each of two languages. The double space in "First  page." is deliberate: the
    // text check must treat it as one space while the state print must keep both.
    stage.AddMessage("msg_note", {"一", "二"}, {"First  page.", "Second page."});
    // The object lands under "Furniture", so scripts address its children as
    // "Furniture/Panel/NAME".
    sink = &stage.AddObject("Panel").AddComponent<InputSinkStub>();
  }

  // A pressable box of `size` at `position` reporting as element `index`.
  ButtonAnimator& AddButton(platform::GameObject& parent, const std::string& name, glm::vec3 position, int index,
                            float size = 1.0f) {
    platform::GameObject& object = parent.AddChild(name);
    object.GetTransform().SetLocalPosition(position);
    // The collider is what a finger can hit; no mesh or picture is needed. Its size is a full edge
    // length, so a size of 1 reaches 0.5 to each side.
    object.AddComponent<platform::BoxCollider>().size = glm::vec3(size);
    ButtonAnimator& button = object.AddComponent<ButtonAnimator>();
    // The reference is to the game object that carries the sink, not to the sink component.
    // Whatever the parent is, the button first reports to the panel's stub; a test with a real
    // puzzle has to set this again.
    button._gimmickManager.Set(&sink->GetGameObject());
    button._buttonIndex = index;
    button._onSound.clear();
    button._offSound.clear();
    return button;
  }
  // Shorthand for a unit box directly under the panel.
  ButtonAnimator& AddButton(const std::string& name, glm::vec3 position, int index) {
    return AddButton(sink->GetGameObject(), name, position, index);
  }

  struct Result {
    // Stays -1 when the script did not parse, which sets that apart from the 0 of a good run and
    // the 1 of a failed command.
    int code = -1;
    std::string out;
    std::string err;
  };
  // Parses and runs a script on the current stage. Line numbers start again at 1 with each call,
  // so a one-line script reports its failure as "t.walk:1:". Leaving out the second argument gives
  // a script without a screenshot hook.
  Result Play(const std::string& text, const std::function<std::string(const std::string&)>& screenshot = {}) {
    std::string error;
    std::optional<Walkthrough> script = Walkthrough::Parse(text, "t.walk", error);
    // An EXPECT and a separate return, because GoogleTest's ASSERT macros return without a value
    // and can not be used in a function that returns a Result.
    EXPECT_TRUE(script.has_value()) << error;
    if (!script) return {};
    // The hook belongs to the parsed script, so it has to be set between parsing and running.
    script->screenshotHandler = screenshot;
    std::ostringstream out;
    std::ostringstream err;
    // Printed state and error messages go to separate streams, which lets a test assert that a
    // failed script printed nothing after the failure.
    const int code = script->Run(stage.Engine(), out, err);
    return {code, out.str(), err.str()};
  }
  // Runs a script and parses its output as one JSON document, so the text should hold exactly one
  // "print". Checks may stand around it, and a failing one is reported with its message.
  platform::Json PrintedState(const std::string& text = "print\n") {
    const Result r = Play(text);
    EXPECT_EQ(r.code, 0) << r.err;
    // Output that is empty, as after a script that failed before its print, is replaced by an
    // empty object instead of being given to the JSON parser.
    return platform::Json::parse(r.out.empty() ? std::string("{}") : r.out);
  }

  test::StageFixture stage;
  // Points at a component on an object that `stage` created, so it is of use as long as that stage
  // exists.
  InputSinkStub* sink = nullptr;
};

// The fixture is both a GoogleTest class and a WalkStage, so test bodies use the stage, the sink
// and Play as their own members.
class WalkthroughStageTest : public ::testing::Test, public WalkStage {};

// A puzzle button in the room's view is tapped by its path through the main
// camera's ray cast: the element under the finger reports, its neighbour not.
TEST_F(WalkthroughStageTest, TapReachesAPuzzleButtonThroughTheMainCamera) {
  // With unit boxes at x = -1 and x = 1 the two span -1.5 to -0.5 and 0.5 to 1.5. The gap between
  // them means a tap aimed at one centre can not graze the other.
  AddButton("Left", glm::vec3(-1.0f, 0.0f, 5.0f), 0);
  AddButton("Right", glm::vec3(1.0f, 0.0f, 5.0f), 1);
  stage.Begin("r01");

  const Result r = Play("tap Furniture/Panel/Right\ntap Furniture/Panel/Right\ntap Furniture/Panel/Left\n");
  EXPECT_EQ(r.code, 0) << r.err;
  // Pairs are (button index, value). Each button counts for itself: two taps on Right give 1 and
  // then 2, and the first tap on Left starts at 1 again.
  EXPECT_EQ(sink->inputs, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {0, 1}}));
}

// Press and release are the two halves: the element reports on the
// release, which reaches it where it was pressed even when the press moved it
// away. A release in a later run goes to what the pointer still holds.
TEST_F(WalkthroughStageTest, PressAndReleaseSplitATapOnAPuzzleButton) {
  ButtonAnimator& button = AddButton("Key", glm::vec3(0.0f, 0.0f, 5.0f), 3);
  int pressed = 0;
  int released = 0;
  // The listener throws the button far to the side during the press, out of reach of a ray cast
  // towards its old place.
  button.ButtonPressed.AddListener([&] {
    ++pressed;
    button.GetGameObject().GetTransform().SetLocalPosition(glm::vec3(50.0f, 0.0f, 5.0f));
  });
  button.ButtonReleased.AddListener([&] { ++released; });
  stage.Begin("r01");

  // The script ends with the finger still down. Only the press has happened, so the sink must
  // still be empty.
  ASSERT_EQ(Play("press Furniture/Panel/Key\n").code, 0);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 0);
  EXPECT_TRUE(sink->inputs.empty());

  // Put back by hand before the separate release run. The run further down, with both halves in
  // one script, leaves the button where the press threw it.
  button.GetGameObject().GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 5.0f));
  Result r = Play("release Furniture/Panel/Key\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(released, 1);
  // Index 3, first value: the report comes with the release, once for the whole press and release.
  EXPECT_EQ(sink->inputs, (std::vector<std::pair<int, int>>{{3, 1}}));

  button.GetGameObject().GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 5.0f));
  r = Play("press Furniture/Panel/Key\nrelease Furniture/Panel/Key\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(released, 2);
  // The second pair of halves adds a single report although the button had moved away by the time
  // of the release.
  EXPECT_EQ(sink->inputs, (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}}));
}

// A tap a finger could not make fails, names what is in the way, and
// reaches nothing.
TEST_F(WalkthroughStageTest, TapOnAPuzzleButtonFailsWhenAFingerCouldNotReachIt) {
  // `arrange` changes a stage that already has the button "Key" at depth 5, and `error` is the
  // whole of the expected error output.
  struct Case {
    const char* name;
    std::function<void(WalkStage&)> arrange;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"behind another box",
       [](WalkStage& t) {
         platform::GameObject& blocker = t.stage.AddObject("Blocker");
         // Depth 3 lies between the camera at 0 and the key at 5, on the same line of sight.
         blocker.GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 3.0f));
         blocker.AddComponent<platform::BoxCollider>();
       },
       "t.walk:1: \"Furniture/Panel/Key\" is covered by \"Furniture/Blocker\" in the view of \"Main Camera\"\n"},
      {"under a touch area of the interface",
       [](WalkStage& t) { t.stage.AddTouchArea("r01", "Wall", {}); },
       "t.walk:1: \"Furniture/Panel/Key\" is covered by \"Canvas/RoomEvents/Panel/r01/Wall\" over the view of \"Main "
       "Camera\"\n"},
      {"out of view",
       [](WalkStage& t) {
         // The camera looks along +Z, so a depth of -5 is behind it.
         t.sink->GetGameObject().FindChild("Key")->GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, -5.0f));
       },
       "t.walk:1: \"Furniture/Panel/Key\" is in the view of no enabled stage camera\n"},
      {"collider switched off",
       [](WalkStage& t) {
         // The button component stays on; switching off the collider alone is enough to make it
         // untouchable, and the message names that cause.
         t.sink->GetGameObject().FindChild("Key")->GetComponent<platform::BoxCollider>()->SetEnabled(false);
       },
       "t.walk:1: \"Furniture/Panel/Key\" can not be touched: its BoxCollider is off\n"},
      {"inside a bigger box",
       [](WalkStage& t) {
         platform::GameObject& shelf = t.stage.AddObject("Shelf");
         // A box of edge 4 at depth 8 spans 6 to 10, while the key moved to depth 9 spans 8.5 to
         // 9.5. The key is wholly inside, so the ray meets the shelf's front face at 6 first.
         shelf.GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 8.0f));
         shelf.AddComponent<platform::BoxCollider>().size = glm::vec3(4.0f);
         t.sink->GetGameObject().FindChild("Key")->GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 9.0f));
       },
       "t.walk:1: \"Furniture/Panel/Key\" is covered by \"Furniture/Shelf\" in the view of \"Main Camera\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stage for each case, so a blocker from one can not cover the key in the next.
    WalkStage t;
    t.AddButton("Key", glm::vec3(0.0f, 0.0f, 5.0f), 0);
    // Runs after the button exists, since several cases look it up by name, and before Begin, so
    // the room starts with the obstacle in place.
    c.arrange(t);
    t.stage.Begin("r01");
    const Result r = t.Play("tap Furniture/Panel/Key\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, c.error);
    // Failing with the right message is not enough: the refused tap must not have reached the
    // button either.
    EXPECT_TRUE(t.sink->inputs.empty());
  }
}

// The inspected item's picture: the tap lands on the popup image at the
// point that shows the element, and the popup's ray caster carries it into
// the item stage.
TEST_F(WalkthroughStageTest, TapReachesAnItemButtonThroughThePopupPicture) {
  platform::GameObject& itemStage = stage.AddObject("ItemStage");
  // Far to the side of the main camera at the origin, so these buttons have to be reached through
  // the item camera.
  itemStage.GetTransform().SetLocalPosition(glm::vec3(100.0f, 0.0f, 0.0f));
  AddButton(itemStage, "DialA", glm::vec3(-0.8f, 0.5f, 4.0f), 0, 0.5f);
  AddButton(itemStage, "DialB", glm::vec3(0.8f, -0.5f, 4.0f), 1, 0.5f);
  platform::Camera& itemCamera = stage.ItemCamera();
  // The same offset as the item stage. The buttons' local positions are therefore also their
  // positions as seen from this camera.
  itemCamera.GetGameObject().GetTransform().SetLocalPosition(glm::vec3(100.0f, 0.0f, 0.0f));
  // A square view to match the square picture below, so a point in the view and a point in the
  // picture correspond without stretching.
  itemCamera.aspect = 1.0f;

  // The popup picture: 320 x 320, its centre below the screen's.
  platform::GameObject& popup = stage.Engine().Find("Canvas")->AddChild("Popup");
  auto& rect = popup.AddComponent<platform::RectTransform>();
  rect.SetSizeDelta(glm::vec2(320.0f));
  // Off centre on purpose: a tap that mapped the camera's view to the whole screen instead of to
  // this rectangle would miss.
  rect.SetAnchoredPosition(glm::vec2(0.0f, -100.0f));
  auto& image = popup.AddComponent<platform::Image>();
  // Links the three parts the tap is carried through: the camera that sees the item, the image
  // that shows it and the rectangle that places it on the screen.
  auto& raycaster = popup.AddComponent<RenderTextureRaycaster>();
  raycaster.renderItemCamera.Set(&itemCamera);
  raycaster.renderTextureImage.Set(&image);
  raycaster.renderTextureImageRect.Set(&rect);
  stage.Begin("r01");
  // A camera that is off shows nothing that can be tapped, so it is switched on before the script
  // runs.
  itemCamera.SetEnabled(true);

  const Result r = Play("tap Furniture/ItemStage/DialB\ntap Furniture/ItemStage/DialA\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(sink->inputs, (std::vector<std::pair<int, int>>{{1, 1}, {0, 1}}));

  // Something drawn over the picture takes the finger instead.
  platform::GameObject& cover = stage.Engine().Find("Canvas")->AddChild("Cover");
  cover.AddComponent<platform::RectTransform>().SetSizeDelta(glm::vec2(480.0f, 800.0f));
  cover.AddComponent<platform::Image>();
  const Result covered = Play("tap Furniture/ItemStage/DialA\n");
  EXPECT_EQ(covered.code, 1);
  EXPECT_EQ(covered.err,
            "t.walk:1: \"Furniture/ItemStage/DialA\" is covered by \"Canvas/Cover\" on the item picture\n");
  // Still the two reports from the first script; the covered tap added none.
  EXPECT_EQ(sink->inputs.size(), 2u);
}

// A real puzzle opened by the stage: taps on its buttons by path change its
// saved input until it is solved, and the checks and the state print follow.
TEST_F(WalkthroughStageTest, PuzzleChecksFollowTapsOnItsButtons) {
  platform::GameObject& puzzle = stage.AddObject("Dials");
  GimmickManager& manager = puzzle.AddComponent<GimmickManager>();
  manager._gimmickId = "gimmick_dials";
  // Both buttons must reach the value 1. They start at 0 and a tap adds 1, so one tap on each
  // solves the puzzle.
  manager._answerList = {1, 1};
  for (int i = 0; i < 2; ++i) {
    ButtonAnimator& button = AddButton(puzzle, i == 0 ? "A" : "B", glm::vec3(i == 0 ? -1.0f : 1.0f, 0.0f, 5.0f), i);
    // Replaces the stub that AddButton wired in, so the taps reach the real manager.
    button._gimmickManager.Set(&puzzle);
    // The position in this list and the index given to AddButton must agree: button i supplies
    // entry i of the input.
    manager._buttonList.emplace_back(&button);
  }
  stage.Begin("r01");
  // Opens the puzzle the way a touch event of the stage does; the script's "open" check and the
  // printed openGimmick depend on it.
  stage.Manager().Gimmick(test::MakeEntry(TouchEventType::GIMMICK, "gimmick_dials"), &puzzle, false);

  // The input goes from 0,0 to 0,1 with B (index 1) and to the answer 1,1 with A. The print sits
  // between the two taps, so its JSON shows the puzzle half done, and "settle" gives the solution
  // time to take effect before it is checked.
  const Result r = Play(
      "expect gimmick gimmick_dials open\n"
      "expect gimmick gimmick_dials input 0,0\n"
      "tap Furniture/Dials/B\n"
      "expect gimmick gimmick_dials input 0,1\n"
      "print\n"
      "tap Furniture/Dials/A\n"
      "settle\n"
      "expect gimmick gimmick_dials solved\n");
  EXPECT_EQ(r.code, 0) << r.err;
  const platform::Json state = platform::Json::parse(r.out);
  EXPECT_EQ(state["openGimmick"], "gimmick_dials");
  EXPECT_EQ(state["gimmicks"],
            platform::Json::parse(R"([{"id": "gimmick_dials", "input": [0, 1], "executed": false}])"));

  // The checks fail with what they found.
  const struct {
    const char* line;
    const char* error;
  } failures[] = {
      {"expect gimmick gimmick_dials input 0,1", "expected gimmick gimmick_dials input 0,1, found 1,1"},
      {"expect gimmick gimmick_other input none", "expected gimmick gimmick_other input none, found no saved gimmick"},
      {"expect gimmick gimmick_other solved", "expected gimmick gimmick_other solved, found no saved gimmick"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.line);
    const Result failed = Play(std::string(f.line) + "\n");
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err, std::string("t.walk:1: ") + f.error + "\n");
  }
}

TEST_F(WalkthroughStageTest, OpenNamesTheGimmickThatIsOpen) {
  platform::GameObject& puzzle = stage.AddObject("Dials");
  puzzle.AddComponent<GimmickManager>()._gimmickId = "gimmick_dials";
  stage.Begin("r01");
  // The puzzle exists in the scene and has the right id, but nothing has opened it, so the check
  // must not be satisfied by its mere presence.
  const Result closed = Play("expect gimmick gimmick_dials open\n");
  EXPECT_EQ(closed.err, "t.walk:1: expected gimmick gimmick_dials open, found no gimmick open\n");
  stage.Manager().Gimmick(test::MakeEntry(TouchEventType::GIMMICK, "gimmick_dials"), &puzzle, false);
  EXPECT_EQ(Play("expect gimmick gimmick_dials open\n").code, 0);
  // With another gimmick open the message gives that one's id, which tells a wrong id apart from
  // nothing being open.
  const Result r = Play("expect gimmick gimmick_lock open\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "t.walk:1: expected gimmick gimmick_lock open, found gimmick gimmick_dials open\n");
}

// The open message and its line, in the checks and in the state print.
TEST_F(WalkthroughStageTest, MessageChecksTheOpenLine) {
  stage.Begin("r01");
  stage.Manager().ShowMessage("msg_note");
  // The script writes "First page." with one space and still matches the stored text, which has
  // two.
  platform::Json state = PrintedState(
      "expect message msg_note\n"
      "expect message msg_note 0\n"
      "expect text Canvas/MessageArea/Text First page.\n"
      "print\n");
  EXPECT_EQ(state["message"], "msg_note");  // the id alone, as before
  // The print gives the stored text untouched, double space included, unlike the comparison in
  // "expect text".
  EXPECT_EQ(state["openMessage"], platform::Json::parse(R"({"id": "msg_note", "line": 0, "text": "First  page."})"));

  // Showing the message that is already open moves it on by one line, from 0 to 1.
  stage.Manager().ShowMessage("msg_note");
  const Result wrongLine = Play("expect message msg_note 0\n");
  EXPECT_EQ(wrongLine.code, 1);
  EXPECT_EQ(wrongLine.err, "t.walk:1: expected message msg_note line 0, found line 1\n");
  EXPECT_EQ(Play("expect message msg_note 1\n").code, 0);

  // With no message open both keys are still printed, with null as their value.
  stage.Manager().HideMessage();
  state = PrintedState("expect message none\nprint\n");
  EXPECT_TRUE(state["openMessage"].is_null());
  EXPECT_TRUE(state["message"].is_null());
}

// Text and TextMesh: white space runs compare as one space; quotes around
// the text may be the script's.
TEST_F(WalkthroughStageTest, TextComparesTheShownText) {
  platform::GameObject& label = stage.Engine().Find("Canvas")->AddChild("Label");
  platform::Text& text = label.AddComponent<platform::Text>();
  platform::TextMesh& digit = stage.AddObject("Digit").AddComponent<platform::TextMesh>();
  digit.text = "7";
  stage.Begin("r01");

  // `shown` is put in the label, `line` is run against it, and `holds` says whether the check
  // should pass.
  struct Case {
    const char* shown;
    const char* line;
    bool holds;
  };
  // The bytes C2 A0 are a no-break space in UTF-8, which counts as white space here, as a newline
  // does. Quotes in the script match a label with or without them. Case and punctuation must
  // agree. An empty label is written as \"\" because "expect" needs a second argument.
  const Case cases[] = {
      {"Press the panel.", "expect text Canvas/Label Press the panel.", true},
      {"Press  the\npanel.", "expect text Canvas/Label Press the panel.", true},
      {"Press\xC2\xA0the\xC2\xA0panel.", "expect text Canvas/Label Press the panel.", true},
      {"Press the panel.", "expect text Canvas/Label \"Press the panel.\"", true},
      {"\"Quoted.\"", "expect text Canvas/Label \"Quoted.\"", true},
      {"Press the panel.", "expect text Canvas/Label Press the panel", false},
      {"Press the panel.", "expect text Canvas/Label press the panel.", false},
      {"", "expect text Canvas/Label \"\"", true},
      {"", "expect text Canvas/Label x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Changed directly between scripts without starting the room again, so the check has to read
    // the label's present text.
    text.text = c.shown;
    const Result r = Play(std::string(c.line) + "\n");
    EXPECT_EQ(r.code, c.holds ? 0 : 1) << r.err;
  }
  text.text = "Hello";
  const Result r = Play("expect text Canvas/Label Bye\n");
  EXPECT_EQ(r.err, "t.walk:1: expected text of Canvas/Label \"Bye\", found \"Hello\"\n");

  // The same check reads a TextMesh in the scene, not just a Text of the interface.
  EXPECT_EQ(Play("expect text Furniture/Digit 7\n").code, 0);

  // A path with spaces is given in quotes (as a text may be).
  platform::GameObject& spaced = stage.Engine().Find("Canvas")->AddChild("Master Cell 0");
  spaced.AddComponent<platform::Text>().text = "Two  words";
  EXPECT_EQ(Play("expect text \"Canvas/Master Cell 0\" \"Two words\"\n").code, 0);
  EXPECT_EQ(Play("expect active \"Canvas/Master Cell 0\" yes\n").code, 0);
  // Without quotes the path ends at the first space, so the lookup is for "Canvas/Master" and the
  // rest would count as text.
  EXPECT_EQ(Play("expect text Canvas/Master Cell 0 Two words\n").err,
            "t.walk:1: no object at \"Canvas/Master\"\n");
  // This parses, as "text" and a path are the two arguments needed; it fails when run, because the
  // object has nothing that shows text.
  const Result noText = Play("expect text Furniture\n");
  EXPECT_EQ(noText.err, "t.walk:1: \"Furniture\" has no Text or TextMesh\n");
}

// Dialogs: the dialogs and popups of the interface, and other "Dialog..."
// components by their panel.
class DialogProbe : public platform::Component {
  KESTROVA_COMPONENT("CoinDialogProbe")
 public:
  platform::ComponentRef<platform::Canvas> _dialogCanvas;
  template <class V>
  void Fields(V& v) {
    // The field is visited under the name `_dialogCanvas`, the same as in the dialog controllers,
    // which makes the panel findable without knowing the class.
    v("_dialogCanvas", _dialogCanvas);
  }
};
KESTROVA_COMPONENT_FIELDS(DialogProbe)

// A "Dialog..." component without a panel: shown while active and enabled.
class DialogPlainProbe : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("DialogPlainProbe")
};

TEST_F(WalkthroughStageTest, DialogsAreListedAndCheckedByTheirPanels) {
  platform::GameObject& dialogs = stage.Engine().CreateObject("Dialogs");
  // Makes a child whose canvas is on or off from the start. For dialogs with a panel that switch
  // decides between shown and hidden.
  auto addPanel = [&](const std::string& name, bool shown) -> platform::GameObject& {
    platform::GameObject& object = dialogs.AddChild(name);
    object.AddComponent<platform::Canvas>().SetEnabled(shown);
    return object;
  };
  platform::GameObject& ok = addPanel("DialogOk", true);
  ok.AddComponent<DialogOkController>()._dialogCanvas.Set(ok.GetComponent<platform::Canvas>());
  platform::GameObject& select = addPanel("DialogSelect", false);
  select.AddComponent<DialogSelectController>()._dialogCanvas.Set(select.GetComponent<platform::Canvas>());
  // The popup keeps its panel in `_canvas`, not `_dialogCanvas`, so this covers a second field
  // name.
  platform::GameObject& popup = addPanel("Popup", true);
  popup.AddComponent<PopupController>()._canvas.Set(popup.GetComponent<platform::Canvas>());
  platform::GameObject& coins = addPanel("Coins", true);
  coins.AddComponent<DialogProbe>()._dialogCanvas.Set(coins.GetComponent<platform::Canvas>());
  // A visible canvas without a dialog component: it must be left out of the list, and asking about
  // it is an error.
  addPanel("JustACanvas", true);
  dialogs.AddChild("Plain").AddComponent<DialogPlainProbe>();
  // The object is active and the component is off, which is enough to hide a dialog without a
  // panel.
  dialogs.AddChild("PlainOff").AddComponent<DialogPlainProbe>().SetEnabled(false);
  stage.Begin("r01");

  const platform::Json state = PrintedState();
  // The order is that of the children under "Dialogs". DialogSelect is missing because its canvas
  // is off, PlainOff because its component is off, and JustACanvas because it is no dialog.
  EXPECT_EQ(state["dialogs"],
            platform::Json::parse(R"(["Dialogs/DialogOk", "Dialogs/Popup", "Dialogs/Coins", "Dialogs/Plain"])"));
  EXPECT_EQ(Play("expect dialog Dialogs/DialogOk shown\n"
                 "expect dialog Dialogs/DialogSelect hidden\n"
                 "expect dialog Dialogs/Coins shown\n"
                 "expect dialog Dialogs/PlainOff hidden\n")
                .code,
            0);

  // A dialog under an inactive object is not shown.
  ok.SetActive(false);
  EXPECT_EQ(Play("expect dialog Dialogs/DialogOk hidden\n").code, 0);

  // "hidden" is expected of a canvas without a dialog and of a path that does not exist, and both
  // must fail. Otherwise a mistyped path would pass as a hidden dialog.
  const struct {
    const char* line;
    const char* error;
  } failures[] = {
      {"expect dialog Dialogs/DialogSelect shown", "expected dialog Dialogs/DialogSelect shown, found hidden"},
      {"expect dialog Dialogs/JustACanvas hidden", "\"Dialogs/JustACanvas\" holds no dialog"},
      {"expect dialog Dialogs/Nowhere hidden", "no object at \"Dialogs/Nowhere\""},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.line);
    const Result r = Play(std::string(f.line) + "\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, std::string("t.walk:1: ") + f.error + "\n");
  }
}

// Records of this stage (by the lower-case id prefix) are printed; any
// earned record can be checked.
TEST_F(WalkthroughStageTest, RecordsComeFromTheRecordFile) {
  std::vector<SaveRecord> records;
  EarnRecord(records, StageClearRecordId(stage.StageId()), "2026-01-01 00:00:00");
  EarnRecord(records, "other_stage_clear", "2026-01-01 00:00:00");
  // Present in the file with its flags false. Having an entry does not make a record earned.
  records.push_back(SaveRecord{BadgeRecordId(stage.StageId(), "badge002"), false, false, false, false, ""});
  // Written before Begin, so the records are in the stage's saves when the room starts.
  ASSERT_TRUE(SaveRecordList(stage.Saves(), records));
  stage.Begin("r01");

  const platform::Json state = PrintedState();
  // Both records of this stage are printed, earned or not, in file order; "other_stage_clear"
  // lacks the stage's prefix and is left out.
  EXPECT_EQ(state["records"], platform::Json::parse(R"([{"id": "series01_stage01_clear", "unlockRecord": true},
                                                        {"id": "series01_stage01_badge002", "unlockRecord": false}])"));
  // The prefix filter applies to the print alone: a record of another stage can still be checked.
  EXPECT_EQ(Play("expect record series01_stage01_clear\nexpect record other_stage_clear\n").code, 0);
  const Result r = Play("expect record series01_stage01_badge002\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "t.walk:1: expected record series01_stage01_badge002 earned, found it not earned\n");
}

TEST_F(WalkthroughStageTest, ResultFollowsTheResultPanel) {
  platform::GameObject& object = stage.Engine().CreateObject("Result");
  platform::Canvas& panel = object.AddComponent<platform::Canvas>();
  // Off at first, so that the first script sees the result hidden.
  panel.SetEnabled(false);
  object.AddComponent<ResultController>()._resultCanvas.Set(&panel);
  stage.Begin("r01");

  EXPECT_EQ(PrintedState("expect result hidden\nprint\n")["result"], false);
  // Switching the canvas by hand is enough for the next script to see the change; the controller
  // is not asked to show anything.
  panel.SetEnabled(true);
  EXPECT_EQ(PrintedState("expect result shown\nprint\n")["result"], true);
  const Result r = Play("expect result hidden\n");
  EXPECT_EQ(r.err, "t.walk:1: expected result hidden, found shown\n");
}

// The state print keeps the keys it always had, next to the new ones.
TEST_F(WalkthroughStageTest, StatePrintKeepsItsKeys) {
  stage.Begin("r01");
  const platform::Json state = PrintedState();
  // Tests for presence and allows additional keys. Renaming or dropping one of these would break
  // whatever reads the print by key.
  for (const char* key : {"frame", "time", "scene", "stage", "room", "lastRoom", "selectedItem", "popupItem",
                          "itemState", "message", "touch", "eventProcessing", "gimmickOpen", "objectActions", "saves",
                          "gimmicks", "openGimmick", "openMessage", "dialogs", "records", "result"}) {
    EXPECT_TRUE(state.contains(key)) << key;
  }
  EXPECT_EQ(state["room"], "r01");
  // A key with nothing to report holds null instead of being left out.
  EXPECT_TRUE(state["openGimmick"].is_null());
  EXPECT_EQ(state["result"], false);
}

// The desktop's rewarded video from a script: the fault chosen, the video
// watched out or closed at once by a tap on its close button, the slot's
// state in the print and the checks.
class WalkthroughAdsTest : public WalkthroughStageTest {
 protected:
  WalkthroughAdsTest() {
    // The first two settings are seconds: 0.5 to load a video and 5 for its length. The times used
    // in the tests below rest on them.
    auto service =
        std::make_unique<platform::DesktopAdsService>(platform::DesktopAdsSettings{0.5f, 5.0f, platform::AdFault::None});
    // Taken before the move, after which the engine owns the service and `service` is empty.
    ads = service.get();
    stage.Engine().SetAdsService(std::move(service));
    ads->Initialize(nullptr);
    stage.Begin("r01");
    // One second is longer than the 0.5 needed for loading, so a video is ready when the test body
    // starts.
    stage.Play(1.0f);
  }
  // What a dialog's ad button asks for.
  bool RequestVideo() { return stage.Manager().ShowRewardedAd(MovieAdsRequestType::MOVIE_ADS_UNLOCK_MEMO); }

  platform::DesktopAdsService* ads = nullptr;
};

TEST_F(WalkthroughAdsTest, WatchAndCloseTapTheVideosCloseButton) {
  ASSERT_TRUE(RequestVideo());
  // The slot goes from showing to loading as soon as the video is closed, since it fetches the
  // next one. The 0 after "showing" is the expected error count.
  platform::Json state = PrintedState("expect ads showing 0\nads watch\nexpect ads loading\nprint\n");
  EXPECT_EQ(state["ads"]["rewardsPaid"], 1);
  EXPECT_TRUE(state["ads"]["video"].is_null());
  EXPECT_EQ(state["ads"]["fault"], "none");

  // Slightly more than the 0.5 seconds the next video takes to load; without this wait the request
  // would come too early.
  stage.Play(0.6f);
  ASSERT_TRUE(RequestVideo());
  // The print comes before the close, while there is still a video to report on.
  state = PrintedState("wait 1\nprint\nads close\n");
  // A 5 second video after 1 second has 4 left. The tolerance allows for time advancing in whole
  // frames.
  EXPECT_NEAR(state["ads"]["video"].get<double>(), 4.0, 0.05);
  EXPECT_FALSE(ads->IsVideoShown());
  // The total is still the 1 from the video that was watched to its end.
  EXPECT_EQ(stage.Manager().AdSlot().RewardsPaid(), 1) << "a video closed early pays nothing";
}

TEST_F(WalkthroughAdsTest, AFaultChosenByTheScriptReachesTheService) {
  // The fault is set in one script and acts in a later one, because it is stored in the service's
  // settings and not in the script.
  const Result r = Play("ads fault reward-twice\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ads->Settings().fault, platform::AdFault::RewardTwice);
  ASSERT_TRUE(RequestVideo());
  // The short wait after closing leaves room for the second report to arrive, so the count of 1
  // shows it was ignored and not merely late.
  const platform::Json state = PrintedState("ads watch\nwait 0.2\nprint\n");
  EXPECT_EQ(state["ads"]["rewardsPaid"], 1) << "the repeated report pays nothing";

  // The video was closed by the previous script, so there is nothing to watch and the command
  // fails instead of passing quietly.
  const Result noVideo = Play("ads watch\n");
  EXPECT_NE(noVideo.code, 0);
  EXPECT_EQ(noVideo.err, "t.walk:1: ads: no video is shown\n");
  const Result wrongState = Play("expect ads showing\n");
  EXPECT_NE(wrongState.code, 0);
}

// `screenshot` goes to the driver's hook; without one it fails clearly.
// An interface rectangle of `size` at `position` (lower-left corner) with an
// image that catches the pointer.
platform::RectTransform& PlaceOnScreen(platform::GameObject& object, glm::vec2 position, glm::vec2 size) {
  platform::RectTransform& rect = object.AddComponent<platform::RectTransform>();
  // With anchors and pivot at the lower-left corner the anchored position is the distance from the
  // parent's corner. For example {10, 700} with size {60, 60} covers x 10 to 70 and y 700 to 760.
  rect.SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
  rect.pivot = glm::vec2(0.0f);
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  object.AddComponent<platform::Image>();
  return rect;
}

// The back key presses, as a finger, the most urgent button shown: a shown
// dialog's cancel button before the room's back button.
TEST_F(WalkthroughStageTest, TheBackKeyPressesADialogsCancelBeforeTheBackButton) {
  stage.AddRoom("r00");
  // The second argument is the room that going back from r02 leads to; r00 has none.
  stage.AddRoom("r02", "r00");
  platform::GameObject* back = stage.Engine().Find("Canvas/MoveButtons/Back");
  ASSERT_NE(back, nullptr);
  PlaceOnScreen(*back, {10, 700}, {60, 60});
  back->AddComponent<StageButton>().action = "MoveBack";

  platform::GameObject& panel = stage.Engine().CreateObject("Dialog");
  panel.SetActive(false);  // woken once wired, as a scene's dialog is
  // A higher sorting order puts the dialog's canvas in front of the room's interface, back button
  // included.
  panel.AddComponent<platform::Canvas>().sortingOrder = 10;
  PlaceOnScreen(panel.AddChild("Shade"), {0, 0}, {480, 800});  // covers everything under the dialog
  platform::GameObject& cancel = panel.AddChild("Cancel");
  PlaceOnScreen(cancel, {200, 300}, {80, 40});
  platform::Button& cancelButton = cancel.AddComponent<platform::Button>();
  DialogSelectController& dialog = panel.AddComponent<DialogSelectController>();
  dialog._dialogCanvas.Set(panel.GetComponent<platform::Canvas>());
  dialog.cancelButton.Set(&cancelButton);
  panel.SetActive(true);
  std::vector<DialogSelectCallbackItem> answers;
  stage.Begin("r02");
  // The callback collects each answer, which shows both that Cancel was the button pressed and
  // that it was pressed once.
  dialog.ShowDialog("Title", "Message", [&](DialogSelectCallbackItem answer) { answers.push_back(answer); });

  // The first key press goes to the dialog. The room must still be r02 afterwards, so one press
  // must not act on both buttons.
  Result r = Play("back\nsettle\nexpect room r02\nexpect dialog Dialog hidden\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(answers, (std::vector<DialogSelectCallbackItem>{DialogSelectCallbackItem::CANCEL}));

  // With the dialog gone the same key reaches the back button and leaves r02 for r00.
  r = Play("back\nsettle\nexpect room r00\n");
  EXPECT_EQ(r.code, 0) << r.err;
  // In r00 no back button is shown: the key presses nothing.
  r = Play("back\nsettle\nexpect room r00\n");
  EXPECT_EQ(r.code, 0) << r.err;
}

// `settle` waits for a fader that still covers the screen, even one that
// has stopped fading (a scene reloading behind it), not only for fades.
TEST_F(WalkthroughStageTest, SettleWaitsWhileAFaderCoversTheScreen) {
  platform::GameObject& fader = stage.Engine().CreateObject("Fader");
  fader.AddComponent<platform::Canvas>();
  // Whether the screen counts as covered depends on this group's alpha and on the image being
  // enabled; the steps below change one at a time.
  platform::CanvasGroup& group = fader.AddComponent<platform::CanvasGroup>();
  platform::Image& image = fader.AddComponent<platform::Image>();
  fader.AddComponent<MotFader>();
  stage.Begin("r01");  // the opening fade ends with the overlay switched off
  // Set by hand instead of by starting a fade, so a "settle" that looked for running fades alone
  // would return at once.
  image.SetEnabled(true);
  group.alpha = 0.5f;
  // The number is the longest time to wait. The overlay stays half visible throughout, so the
  // limit runs out and the command fails.
  Result r = Play("settle 0.2\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "t.walk:1: the stage did not settle within 0.2 s\n");
  group.alpha = 0.0f;
  EXPECT_EQ(Play("settle 0.2\n").code, 0) << "a clear overlay hides nothing";
  group.alpha = 1.0f;
  image.SetEnabled(false);
  EXPECT_EQ(Play("settle 0.2\n").code, 0) << "a switched-off overlay hides nothing";
}

TEST_F(WalkthroughStageTest, ScreenshotCallsTheDriversHook) {
  stage.Begin("r01");
  std::vector<std::string> files;
  // The hook gets the file name as written in the script, and an empty string returned from it
  // means success.
  const Result r = Play("screenshot a.png\nstep 1\nscreenshot shots/b.png\n", [&](const std::string& file) {
    files.push_back(file);
    return std::string();
  });
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(files, (std::vector<std::string>{"a.png", "shots/b.png"}));

  // A non-empty string from the hook is the reason for the failure and is copied into the message.
  // The script stops there, so the "print" after it produces nothing.
  const Result failed = Play("screenshot c.png\nprint\n", [](const std::string&) { return std::string("disk full"); });
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.err, "t.walk:1: screenshot \"c.png\": disk full\n");
  EXPECT_TRUE(failed.out.empty());

  // Play is called without a hook here, so the script holds an empty function. That must end in a
  // clear message, not in a call to it.
  const Result noHook = Play("screenshot d.png\n");
  EXPECT_EQ(noHook.code, 1);
  EXPECT_EQ(noHook.err, "t.walk:1: screenshot needs --render (no picture is drawn without it)\n");
}

TEST_F(WalkthroughStageTest, ShowRevealsAHiddenPanelAndFailsOnAMissingOne) {
  // Two kinds of hidden are set up: the panel's canvas is disabled while its object is active, and
  // the child object itself is inactive.
  platform::GameObject& panel = stage.AddObject("Promotion");
  platform::Canvas& canvas = panel.AddComponent<platform::Canvas>();
  canvas.SetEnabled(false);
  platform::GameObject& inner = panel.AddChild("Band");
  inner.SetActive(false);
  stage.Begin("r01");

  // The panel is shown first, then its child. The paths come from the objects themselves, so they
  // do not depend on where the fixture puts them.
  const Result r = Play("show " + panel.Path() + "\nshow " + inner.Path() + "\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(canvas.IsEnabled());
  EXPECT_TRUE(inner.ActiveInHierarchy());

  // A missing path stops the script, as the absent output of the following "print" confirms.
  const Result missing = Play("show Nowhere\nprint\n");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "t.walk:1: no object at \"Nowhere\"\n");
  EXPECT_TRUE(missing.out.empty());
}

}  // namespace
}  // namespace kestrova
