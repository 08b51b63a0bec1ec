// The stage title, played through the pointer queue on a stage scene loaded
// from its file: what the title shows when the stage starts, New game with
// and without a saved game (the question, cancelling it, confirming it and
// the restart that follows), Continue, and the home and menu buttons behind
// the touch gate.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "ui/title_stage.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;

TEST(StageTitleTest, AStageOpensOnItsTitleWithContinueOnlyForASavedGame) {
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "a saved game" : "nothing saved");
    TitleStage stage;
    if (saved) stage.SaveGameIn("r02");
    stage.Load();
    EXPECT_TRUE(stage.Title().IsStageTitleActive());
    EXPECT_TRUE(stage.Manager().IsStageTitleActive());
    EXPECT_FALSE(stage.MainCamera().IsEnabled());
    EXPECT_TRUE(stage.TitleCamera().IsEnabled());
    EXPECT_FALSE(stage.StaticCanvas().IsEnabled());
    EXPECT_EQ(stage.Object("StageTitleCanvas/ContinueButton").ActiveSelf(), saved);
    EXPECT_TRUE(stage.Object("StageTitleCanvas/NewGameButton").ActiveSelf());
    // The title waits for the player: no room is entered.
    EXPECT_EQ(stage.Manager().GetCurrentRoomId(), std::nullopt);
    stage.Play(1.1f);
    EXPECT_TRUE(stage.Manager().IsAvailableTouch());
    EXPECT_TRUE(stage.Title().IsStageTitleActive());
  }
}

TEST(StageTitleTest, ShowingAndHidingTwiceChangesNothingTheSecondTime) {
  TitleStage stage;
  stage.Start();
  // Shown already: the cameras stay as they are even if someone moved them.
  stage.MainCamera().SetEnabled(true);
  stage.Title().ShowStageTitle();
  EXPECT_TRUE(stage.MainCamera().IsEnabled());

  stage.Title().HideStageTitle();
  EXPECT_FALSE(stage.Title().IsStageTitleActive());
  EXPECT_FALSE(stage.TitleCamera().IsEnabled());
  EXPECT_TRUE(stage.MainCamera().IsEnabled());
  EXPECT_TRUE(stage.StaticCanvas().IsEnabled());
  stage.MainCamera().SetEnabled(false);
  stage.Title().HideStageTitle();
  EXPECT_FALSE(stage.MainCamera().IsEnabled());
}

TEST(StageTitleTest, NewGameWithoutASaveStartsAtOnceWithoutAQuestion) {
  TitleStage stage;
  stage.Start();
  stage.Tap("StageTitleCanvas/NewGameButton");
  EXPECT_THAT(stage.Effects(), ElementsAre("button_switch12"));
  EXPECT_FALSE(stage.Question().IsShown());
  EXPECT_FALSE(stage.Title().IsStageTitleActive());
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), std::optional<std::string>("r01"));
  EXPECT_TRUE(stage.MainCamera().IsEnabled());
  EXPECT_FALSE(stage.TitleCamera().IsEnabled());
  EXPECT_TRUE(stage.StaticCanvas().IsEnabled());
  // A normal start: the screen fades in and touch waits for it.
  EXPECT_FALSE(stage.Manager().IsAvailableTouch());
  stage.Play(0.7f);
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
}

TEST(StageTitleTest, NewGameOverASaveAsksInTheSettingsLanguage) {
  struct Case {
    const char* name;
    std::optional<LanguageValue> language;  // nullopt: there is no settings record
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {"Japanese", LanguageValue::JP, "確認", "セーブデータを削除して\n最初からやり直しますか？"},
      {"English", LanguageValue::EN, "CONFIRM", "Would you like to delete the saved data and restart?"},
      {"no settings record", std::nullopt, "CONFIRM", "Would you like to delete the saved data and restart?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitleStage stage("Japanese");
    stage.SaveGameIn("r02");
    if (c.language) {
      stage.SetLanguage(*c.language);
    } else {
      stage.Saves().DeleteFile("f_config.es3");
    }
    stage.Start();
    stage.Tap("StageTitleCanvas/NewGameButton");
    ASSERT_TRUE(stage.Question().IsShown());
    EXPECT_EQ(stage.Question()._headerTitleText.Get()->text, c.title);
    EXPECT_EQ(stage.Question()._messageText.Get()->text, c.message);
    EXPECT_TRUE(stage.Title().IsStageTitleActive()) << "the title stays up under the question";
    EXPECT_TRUE(stage.HasSave());
  }
}

TEST(StageTitleTest, CancellingTheQuestionKeepsTheSavedGame) {
  TitleStage stage;
  stage.SaveGameIn("r02");
  stage.Start();
  stage.Tap("StageTitleCanvas/NewGameButton");
  ASSERT_TRUE(stage.Question().IsShown());
  stage.Tap("TitleDialog/CancelButton");
  EXPECT_FALSE(stage.Question().IsShown());
  stage.Play(1.0f);
  EXPECT_TRUE(stage.HasSave());
  EXPECT_EQ(stage.Saves().Load<std::string>("rooms", stage.StageFile()), std::optional<std::string>("r02"));
  EXPECT_FALSE(LoadSystem(stage.Saves()).systemRequestRestartForStageTitle);
  EXPECT_TRUE(stage.Title().IsStageTitleActive());
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
  EXPECT_EQ(stage.Engine().ActiveSceneName(), kTitleStageId);
  // Continue is still there and still resumes the saved room.
  stage.Tap("StageTitleCanvas/ContinueButton");
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), std::optional<std::string>("r02"));
}

TEST(StageTitleTest, ConfirmingDeletesTheSaveAndTheReloadedStageStartsWithoutTitleOrFade) {
  TitleStage stage;
  stage.SaveGameIn("r02");
  stage.Start();
  const platform::Weak<StageManager> before(&stage.Manager());
  stage.Tap("StageTitleCanvas/NewGameButton");
  stage.Tap("TitleDialog/OkButton");
  EXPECT_FALSE(stage.HasSave()) << "the save goes when the player confirms";
  EXPECT_TRUE(LoadSystem(stage.Saves()).systemRequestRestartForStageTitle);
  // Leaving: touch off, the screen covered over half a second, then the reload.
  EXPECT_FALSE(stage.Manager().IsAvailableTouch());
  EXPECT_TRUE(stage.Fader().IsFading());

  int frames = 0;
  while (before.Get() && frames < 600) {
    stage.Step();
    ++frames;
  }
  ASSERT_EQ(before.Get(), nullptr) << "the stage was not reloaded";
  // The reload has run its first frame: straight into play.
  StageManager* reloaded = StageManager::Instance(stage.Engine());
  ASSERT_NE(reloaded, nullptr);
  if (!reloaded->GetCurrentRoomId()) stage.Step();
  EXPECT_EQ(stage.Engine().ActiveSceneName(), kTitleStageId);
  EXPECT_FALSE(stage.Title().IsStageTitleActive());
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), std::optional<std::string>("r01"));
  EXPECT_TRUE(stage.Manager().IsAvailableTouch()) << "a restart opens touch as soon as play starts";
  EXPECT_FALSE(LoadSystem(stage.Saves()).systemRequestRestartForStageTitle) << "the flag is used once";
  // A later start of the stage shows its title again.
  stage.Load();
  EXPECT_TRUE(stage.Title().IsStageTitleActive());
}

TEST(StageTitleTest, ContinueResumesTheSavedRoom) {
  TitleStage stage;
  stage.SaveGameIn("r02");
  stage.Start();
  stage.Tap("StageTitleCanvas/ContinueButton");
  EXPECT_THAT(stage.Effects(), ElementsAre("button_switch12"));
  EXPECT_FALSE(stage.Title().IsStageTitleActive());
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), std::optional<std::string>("r02"));
  EXPECT_TRUE(stage.MainCamera().IsEnabled());
  EXPECT_FALSE(stage.TitleCamera().IsEnabled());
  EXPECT_TRUE(stage.HasSave());
  EXPECT_FALSE(stage.Question().IsShown());
}

// A saved room that is no room of the stage (gone in a newer scene, or a
// damaged value) would leave the player in no room: Continue starts in the
// start room instead and says so in the log.
TEST(StageTitleTest, ContinueWithASavedRoomThatDoesNotExistStartsInTheStartRoom) {
  for (const std::string& saved : std::vector<std::string>{"r09", "r01/r02", "../r02", "", std::string(3000, 'r')}) {
    SCOPED_TRACE("saved room \"" + saved.substr(0, 20) + "\"");
    test::LogCapture log;
    TitleStage stage;
    stage.SaveGameIn(saved);
    stage.Start();
    stage.Tap("StageTitleCanvas/ContinueButton");
    stage.Play(1.0f);
    EXPECT_EQ(stage.Manager().GetCurrentRoomId(), std::optional<std::string>("r01"));
    EXPECT_TRUE(stage.MainCamera().IsEnabled());
    EXPECT_TRUE(stage.Manager().IsAvailableTouch());
    EXPECT_TRUE(log.Contains("does not exist; starting in the start room \"r01\""));
  }
}

TEST(StageTitleTest, HomeAndMenuAnswerOnlyWhileTheStageAcceptsTouches) {
  struct Case {
    const char* button;
    bool touch;
    int menuOpenings;
    bool leaves;
    std::vector<std::string> effects;
  };
  const Case cases[] = {
      {"StageTitleCanvas/MenuButton", true, 1, false, {"button_switch12"}},
      {"StageTitleCanvas/MenuButton", false, 0, false, {}},
      {"StageTitleCanvas/HomeButton", true, 0, true, {"button_switch12"}},
      {"StageTitleCanvas/HomeButton", false, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.touch ? ", touch on" : ", touch off"));
    TitleStage stage;
    stage.Start();
    // Something holds the gate (an animation, a camera move) or not.
    stage.Manager().SetAvailableTouch(c.touch);
    stage.Tap(c.button);
    EXPECT_EQ(stage.Menu().opened, c.menuOpenings);
    EXPECT_EQ(stage.Effects(), c.effects);
    // Leaving home: touch off and the screen covering.
    EXPECT_EQ(stage.Fader().IsFading(), c.leaves);
    if (c.touch) {
      EXPECT_EQ(stage.Manager().IsAvailableTouch(), !c.leaves);
    }
    EXPECT_TRUE(stage.Title().IsStageTitleActive());
  }
}

TEST(StageTitleTest, NewGameAndContinueDoNotWaitForTheTouchGate) {
  struct Case {
    const char* button;
    bool asks;      // the new-game question is shown
    bool resumes;   // play started in the saved room
  };
  const Case cases[] = {
      {"StageTitleCanvas/NewGameButton", true, false},
      {"StageTitleCanvas/ContinueButton", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    TitleStage stage;
    stage.SaveGameIn("r02");
    stage.Start();
    stage.Manager().SetAvailableTouch(false);
    stage.Tap(c.button);
    EXPECT_THAT(stage.Effects(), ElementsAre("button_switch12"));
    EXPECT_EQ(stage.Question().IsShown(), c.asks);
    EXPECT_EQ(stage.Title().IsStageTitleActive(), !c.resumes);
    EXPECT_EQ(stage.Manager().GetCurrentRoomId(), c.resumes ? std::optional<std::string>("r02") : std::nullopt);
  }
}

TEST(StageTitleTest, TheTitleCatchesPressesMeantForTheRoomBeneath) {
  TitleStage stage;
  stage.Start();
  platform::GameObject* hit = stage.Engine().Input().HitTest(glm::vec2(240.0f, 400.0f));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Path(), "StageTitleCanvas/Shade");
}

}  // namespace
}  // namespace kestrova::test
