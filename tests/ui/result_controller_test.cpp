// The result screen: showing and hiding it with the room camera and the stage
// interface, the badges (new ones animated, one "shine1" per screen), the
// buttons and the English label.
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/save_store.h"
#include "stage/clear_stage.h"
#include "stage/stage_button.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These names select the badge objects on the screen, and the record ids in the tests end with
// them, as in "series01_stage01_badge003" for gold.
constexpr const char* kGold = "badge003";
constexpr const char* kSilver = "badge002";
constexpr const char* kBronze = "badge001";

// Stands in for the credits screen and only counts calls. It is a component as well as a hook
// because the result controller is given a game object, not the hook itself, and has to reach
// ShowCredit through that object.
class CreditStub : public platform::Component, public CreditHook {
  KESTROVA_COMPONENT_NO_FIELDS("CreditStub")
 public:
  int shown = 0;
  void ShowCredit() override { ++shown; }
};

// The two flags are independent: earned decides whether a badge shows, and newForResult whether it
// also animates. An earlier clear is therefore earned but not new.
SaveRecord Record(const std::string& recordId, bool earned, bool newForResult) {
  SaveRecord record;
  record.recordId = recordId;
  record.unlockRecord = earned;
  record.unlockNewForStageResult = newForResult;
  return record;
}

// Returns a number instead of a yes or no, so a sound played twice is caught as well as a missing
// one.
int Count(const std::vector<std::string>& list, const std::string& value) {
  return static_cast<int>(std::count(list.begin(), list.end(), value));
}

TEST(ResultControllerTest, ShowingSwitchesTheRoomCameraAndStageInterfaceAndHidingBringsThemBack) {
  ClearStage stage;
  stage.Begin();
  ResultController& result = stage.Result();
  int completed = 0;
  result.CompleteHandler = [&] { ++completed; };

  result.ShowResult();
  EXPECT_TRUE(result.IsShown());
  EXPECT_FALSE(stage.MainCamera().IsEnabled());
  EXPECT_FALSE(stage.StaticCanvas().IsEnabled());

  result.HideResult();
  EXPECT_FALSE(result.IsShown());
  EXPECT_TRUE(stage.MainCamera().IsEnabled());
  EXPECT_TRUE(stage.StaticCanvas().IsEnabled());
  // A total of one after a show and a hide means that hiding reports and showing does not.
  EXPECT_EQ(completed, 1);

  // Hiding a hidden screen changes nothing but still reports.
  stage.MainCamera().SetEnabled(false);
  // The camera was switched off by hand just before, because after the first hide it was already
  // on and a second restore would go unnoticed.
  result.HideResult();
  EXPECT_FALSE(stage.MainCamera().IsEnabled());
  EXPECT_EQ(completed, 2);
}

TEST(ResultControllerTest, BadgesShowWhenEarnedAndAnimateWhileNew) {
  struct Case {
    const char* name;
    std::vector<SaveRecord> records;
    std::vector<bool> shown;     // gold, silver, bronze
    std::vector<bool> animated;  // gold, silver, bronze
    int shines;
  };
  // In the second case gold was earned before and bronze is new: both show, only bronze animates,
  // and one shine plays. Two new badges still give one shine, not two.
  const Case cases[] = {
      {"two new",
       {Record("series01_stage01_badge003", true, true), Record("series01_stage01_badge002", true, true)},
       {true, true, false},
       {true, true, false},
       1},
      {"one earned on an earlier clear, one new",
       {Record("series01_stage01_badge003", true, false), Record("series01_stage01_badge001", true, true)},
       {true, false, true},
       {false, false, true},
       1},
      {"earned earlier only", {Record("series01_stage01_badge002", true, false)}, {false, true, false},
       {false, false, false}, 0},
      {"another stage's badges", {Record("series01_stage02_badge003", true, true)}, {false, false, false},
       {false, false, false}, 0},
  };
  // Badges, states and each case's vectors share the order gold, silver, bronze, since one index
  // reads them all.
  const char* badges[] = {kGold, kSilver, kBronze};
  const char* states[] = {"GetGoldBadgeInResultUIAnimation1", "GetSilverBadgeInResultUIAnimation1",
                          "GetBronzeBadgeInResultUIAnimation1"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    // Records are stored before Begin so that the stage starts with them already saved.
    ASSERT_TRUE(SaveRecordList(stage.Saves(), c.records));
    stage.Begin();
    stage.Result().ShowResult();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(badges[i]);
      EXPECT_EQ(stage.ResultBadge(badges[i]).ActiveSelf(), c.shown[static_cast<std::size_t>(i)]);
      const bool animated = c.animated[static_cast<std::size_t>(i)];
      // An enabled animator is what marks a badge as new on screen. A badge earned earlier is
      // active with its animator off.
      EXPECT_EQ(stage.ResultAnimator(badges[i]).IsEnabled(), animated);
      if (animated) {
        EXPECT_EQ(stage.ResultAnimator(badges[i]).CurrentStateName(), states[i]);
      }
      // Checked for all three badges, so the mark must be gone after showing whether or not the
      // badge was new.
      EXPECT_FALSE(stage.Manager().IsRecordUnlockNewForStageResult(stage.BadgeRecord(badges[i])))
          << "the mark is cleared once seen";
    }
    EXPECT_EQ(Count(stage.Effects(), "shine1"), c.shines);
    EXPECT_EQ(stage.Result().IsShine(), c.shines > 0);
  }
}

TEST(ResultControllerTest, NewBadgeAnimationsEndAfterOneSecondOfRealTime) {
  ClearStage stage;
  ASSERT_TRUE(SaveRecordList(stage.Saves(), {Record("series01_stage01_badge003", true, true),
                                             Record("series01_stage01_badge001", true, true)}));
  stage.Begin();
  // With game time stopped, an animation timed by scaled time would never end, so the checks below
  // pass only if real time is used.
  stage.Engine().SetTimeScale(0.0f);
  stage.Result().ShowResult();
  // 0.875 s falls short of the one-second limit, and the further 0.25 s brings the total to 1.125
  // s, just past it. Both animations must run through the first check and be over by the second.
  stage.Play(0.875f);
  EXPECT_TRUE(stage.ResultAnimator(kGold).IsEnabled());
  EXPECT_TRUE(stage.ResultAnimator(kBronze).IsEnabled());
  stage.Play(0.25f);
  EXPECT_FALSE(stage.ResultAnimator(kGold).IsEnabled());
  EXPECT_FALSE(stage.ResultAnimator(kBronze).IsEnabled());
}

TEST(ResultControllerTest, ShowingAgainWhileShownDoesNothing) {
  ClearStage stage;
  ASSERT_TRUE(SaveRecordList(stage.Saves(), {Record("series01_stage01_badge003", true, true)}));
  stage.Begin();
  stage.Result().ShowResult();
  // Lets the first show's one-second animation finish. Clearing the sounds afterwards drops its
  // shine, so any effect found at the end must come from the second show.
  stage.Play(1.25f);
  stage.ClearSounds();
  stage.Manager().UnlockRecord("series01_stage01_badge002");  // new again, but the screen is already up
  stage.Result().ShowResult();
  EXPECT_FALSE(stage.ResultBadge(kSilver).ActiveSelf());
  EXPECT_FALSE(stage.ResultAnimator(kSilver).IsEnabled());
  EXPECT_THAT(stage.Effects(), IsEmpty());
}

TEST(ResultControllerTest, LeavingButtonsWaitForTouchAndTheCreditsDoNot) {
  struct Case {
    const char* name;
    // A pointer to member lets one loop press different buttons; it is called on the stage's own
    // result controller.
    void (ResultController::*press)();
    bool touch;
    bool leaves;  // the stage starts leaving (touch off, screen covered)
  };
  const Case cases[] = {
      {"home", &ResultController::ButtonClickForHome, true, true},
      {"home, touch off", &ResultController::ButtonClickForHome, false, false},
      {"stage title", &ResultController::ButtonClickForStageTitle, true, true},
      {"stage title, touch off", &ResultController::ButtonClickForStageTitle, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    stage.Begin();
    StageManager& m = stage.Manager();
    // Set after Begin so that the case's value is the one in force when the button is pressed.
    m.SetAvailableTouch(c.touch);
    (stage.Result().*c.press)();
    // A refused press must be silent too, so the click sound tells an accepted press from an
    // ignored one.
    EXPECT_EQ(Count(stage.Effects(), "button_switch12"), c.leaves ? 1 : 0);
    // Checked only for accepted presses: with touch off from the start, this would hold even if
    // the button did nothing.
    if (c.leaves) {
      EXPECT_FALSE(m.IsAvailableTouch()) << "leaving switches touch off";
    }
  }

  ClearStage stage;
  CreditStub& credits = stage.Engine().CreateObject("Credits").AddComponent<CreditStub>();
  stage.Result()._creditController.Set(&credits.GetGameObject());
  stage.Begin();
  stage.Manager().SetAvailableTouch(false);
  stage.Result().ButtonClickForCredit();
  EXPECT_EQ(credits.shown, 1);
  // Matches the whole effect list, so the credits button must play its click once and nothing
  // else, even with touch off.
  EXPECT_THAT(stage.Effects(), ElementsAre("button_switch12"));
}

TEST(ResultControllerTest, TheOfficialLabelReadsInEnglishOnlyWhenTheSettingsSaySo) {
  struct Case {
    const char* name;
    std::optional<LanguageValue> language;  // none: no settings record
    const char* expected;
  };
  for (const Case& c : {Case{"English", LanguageValue::EN, "Official SNS"}, Case{"Japanese", LanguageValue::JP, "公式SNS"},
                        Case{"no settings", std::nullopt, "公式SNS"}}) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    platform::Text& label = stage.Engine().CreateObject("Official").AddComponent<platform::Text>();
    // The label starts out in Japanese, so two of the cases expect it untouched and only English
    // has to rewrite it.
    label.text = "公式SNS";
    stage.Result()._officialText.Set(&label);
    if (c.language) {
      stage.SetLanguage(*c.language);
    } else {
      // Deletes the config file so that start-up finds no language at all, which must leave the
      // label as it was.
      stage.Saves().DeleteFile("f_config.es3");
    }
    stage.Begin();  // the screen's start-up runs with the scene
    EXPECT_EQ(label.text, c.expected);
  }
}

}  // namespace
}  // namespace kestrova::test

namespace kestrova::test {
namespace {

// Clicks go straight to OnPointerClick, without the pointer input, to check that each action text
// reaches the matching result screen method.
TEST(ResultControllerTest, StageButtonsReachTheResultScreenThroughTheStage) {
  ClearStage stage;
  CreditStub& credits = stage.Engine().CreateObject("Credits").AddComponent<CreditStub>();
  stage.Result()._creditController.Set(&credits.GetGameObject());
  StageButton& creditButton = stage.Engine().CreateObject("CreditButton").AddComponent<StageButton>();
  creditButton.action = "ResultCredit";
  StageButton& homeButton = stage.Engine().CreateObject("HomeButton").AddComponent<StageButton>();
  homeButton.action = "ResultHome";
  stage.Begin();
  StageManager& m = stage.Manager();
  // The home button is ignored while touch is off, so touch must be on for its click to count.
  m.SetAvailableTouch(true);

  creditButton.OnPointerClick({});
  EXPECT_EQ(credits.shown, 1);
  // Home is clicked last because leaving switches touch off for the whole stage.
  homeButton.OnPointerClick({});
  EXPECT_FALSE(m.IsAvailableTouch()) << "the home button leaves the stage";
  // The stage title action is checked by name only, as no button in this test clicks it.
  for (const char* action : {"ResultHome", "ResultStageTitle", "ResultCredit"}) {
    EXPECT_TRUE(StageButton::IsKnownAction(action)) << action;
  }
}

}  // namespace
}  // namespace kestrova::test
