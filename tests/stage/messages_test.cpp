// The message box: paging with the close mark, replacing and unknown
// messages, the player's language, and what closing sets off (room refresh,
// move buttons, the subsequent area, the deferred object-state refresh).
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "presentation/object_state_manager.h"
#include "progress/global_records.h"
#include "stage/stage_button.h"
#include "stage/stage_fixture.h"

namespace kestrova::test {
namespace {

// Hands back the live object, not a copy, so ActiveSelf read after a step shows the state at that
// moment. The manager's close-button reference must be set before the call.
platform::GameObject& CloseMark(StageFixture& stage) { return *stage.Manager()._messageCloseButton.Get(); }

// Saves a whole settings record in which only the language differs from the defaults. The function
// returns void because ASSERT_TRUE needs it to, and a failed save leaves only this helper: the
// calling test runs on.
void SetLanguage(StageFixture& stage, LanguageValue language) {
  SaveConfig config;
  config.configLanguage = language;
  ASSERT_TRUE(SaveConfigRecord(stage.Saves(), config));
}

TEST(MessageTest, PagesThroughTheLinesWithTheCloseMarkOnAllButTheLast) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("m_three", {"一", "二", "三"}, {"One.", "Two.", "Three."});
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  struct Step {
    const char* text;  // null: the box is closed
    bool closeMark;
    int index;
  };
  // Each row is the state before the next RefreshMessage. Three lines give indexes 0, 1 and 2,
  // with the mark off at 2, and the call after that closes the box and puts the index back to 0.
  const Step steps[] = {{"One.", true, 0}, {"Two.", true, 1}, {"Three.", false, 2}, {nullptr, false, 0}};
  m.ShowMessage("m_three");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text ? step.text : "closed");
    EXPECT_EQ(m.CurrentMessageIndex(), step.index);
    if (step.text) {
      EXPECT_TRUE(m.IsAvailableMessage());
      EXPECT_EQ(stage.MessageText().text, step.text);
      EXPECT_EQ(CloseMark(stage).ActiveSelf(), step.closeMark);
      EXPECT_EQ(m.CurrentMessageId(), "m_three");
      EXPECT_FALSE(stage.MoveButtons().ActiveSelf()) << "the move buttons hide while a message is open";
    } else {
      EXPECT_FALSE(m.IsAvailableMessage());
      EXPECT_EQ(m.CurrentMessageId(), "");
      EXPECT_TRUE(stage.MoveButtons().ActiveSelf());
    }
    // Also runs after the closed row, so the last call meets a box that is already closed. Nothing
    // is checked after it.
    m.RefreshMessage();
  }
}

TEST(MessageTest, AnotherMessageReplacesTheOpenOneFromItsFirstLine) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("m_a", {"あ1", "あ2", "あ3"}, {"A1", "A2", "A3"});
  stage.AddMessage("m_b", {"い1", "い2"}, {"B1", "B2"});
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  m.ShowMessage("m_a");
  // Moves to index 1 first, so an index carried over into m_b would show B2 instead of B1.
  m.RefreshMessage();
  ASSERT_EQ(stage.MessageText().text, "A2");
  m.ShowMessage("m_b");
  EXPECT_EQ(stage.MessageText().text, "B1");
  EXPECT_EQ(m.CurrentMessageIndex(), 0);
  EXPECT_TRUE(CloseMark(stage).ActiveSelf());
  m.ShowMessage("m_b");  // the open message again: its next line
  EXPECT_EQ(stage.MessageText().text, "B2");
  EXPECT_FALSE(CloseMark(stage).ActiveSelf());
}

TEST(MessageTest, UnknownIdClosesTheOpenMessageAtOnce) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("m_two", {"一", "二"}, {"One.", "Two."});
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  // The box is still on the first of two lines here, so the close below can only come from the
  // unknown id and not from paging past the end.
  m.ShowMessage("m_two");
  ASSERT_TRUE(m.IsAvailableMessage());
  m.ShowMessage("m_nowhere");
  EXPECT_FALSE(m.IsAvailableMessage());
  EXPECT_EQ(m.CurrentMessageId(), "");
  EXPECT_EQ(m.CurrentMessageIndex(), 0);
  EXPECT_TRUE(stage.MoveButtons().ActiveSelf());
}

TEST(MessageTest, WithoutAMessageBoxTheTextIsStillSetAndClosingWorks) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("m_one", {"一"}, {"One."});
  // Clears only the manager's reference. The fixture still has its box object, which lets the test
  // check that it stays inactive.
  stage.Manager()._messageArea.Set(nullptr);
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  m.ShowMessage("m_one");
  EXPECT_EQ(stage.MessageText().text, "One.");
  EXPECT_FALSE(stage.MessageArea().ActiveSelf());
  // Without a box this is false even though the text was set, so it does not tell whether a line
  // has been put out.
  EXPECT_FALSE(m.IsAvailableMessage());
  m.RefreshMessage();
  EXPECT_EQ(m.CurrentMessageId(), "");
  EXPECT_TRUE(stage.MoveButtons().ActiveSelf());
}

TEST(MessageTest, EachLineIsInTheLanguageTheSettingsSayWhenItIsShown) {
  struct Case {
    const char* name;
    std::optional<LanguageValue> language;  // none: no settings record
    const char* first;
  };
  // Builds a new stage for each case, so a language saved in one cannot reach the next. With no
  // settings record the English line is expected.
  for (const Case& c : {Case{"no settings", std::nullopt, "Hello."}, Case{"English", LanguageValue::EN, "Hello."},
                        Case{"Japanese", LanguageValue::JP, "こんにちは"}}) {
    SCOPED_TRACE(c.name);
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddMessage("m_hi", {"こんにちは", "二頁"}, {"Hello.", "Page two."});
    stage.Begin("r01");
    // Saved after Begin, so the case passes only if the language is read when the line is shown
    // and not when the stage starts.
    if (c.language) SetLanguage(stage, *c.language);
    stage.Manager().ShowMessage("m_hi");
    EXPECT_EQ(stage.MessageText().text, c.first);
  }

  // The language is read for every line: a change shows on the next one.
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("m_hi", {"こんにちは", "二頁"}, {"Hello.", "Page two."});
  stage.Begin("r01");
  SetLanguage(stage, LanguageValue::EN);
  stage.Manager().ShowMessage("m_hi");
  // The position is kept across the change of language: English index 0 was shown, so the next
  // line is Japanese index 1, the second page, and not the first page again.
  SetLanguage(stage, LanguageValue::JP);
  stage.Manager().RefreshMessage();
  EXPECT_EQ(stage.MessageText().text, "二頁");
}

TEST(MessageTest, LinesCountedInTheShownLanguage) {
  // Two Japanese lines, one English: in English the only line is the last.
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("m_uneven", {"一", "二"}, {"Only."});
  stage.Begin("r01");
  SetLanguage(stage, LanguageValue::EN);
  stage.Manager().ShowMessage("m_uneven");
  // English has one line, so index 0 is already the last and the mark is off. Counting the two
  // Japanese lines would turn the mark on and leave the box open after the refresh below.
  EXPECT_FALSE(CloseMark(stage).ActiveSelf());
  stage.Manager().RefreshMessage();
  EXPECT_FALSE(stage.Manager().IsAvailableMessage());
}

TEST(MessageTest, SubsequentAreaRunsOnlyOnceTheLastLineIsPassed) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("m_note", {"メモ", "裏"}, {"A note.", "Its back."});
  TouchEvent& subsequent = stage.AddTouchArea("r01", "After", {MakeEntry(TouchEventType::KEY_EVENT, "ke_read")});
  TouchEvent& area = stage.AddTouchArea("r01", "Note", {MakeEntry(TouchEventType::DISPLAY_MESSAGE, "m_note")});
  // Linked before the tap, because the tap is what opens the message that the second area has to
  // wait for.
  area.SubsequentTouchEvent.Set(&subsequent);
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  area.OnPointerDown({});
  EXPECT_EQ(stage.MessageText().text, "A note.");
  EXPECT_FALSE(m.IsExecutedEvent("ke_read")) << "not when the message opens";
  m.RefreshMessage();
  EXPECT_EQ(stage.MessageText().text, "Its back.");
  EXPECT_FALSE(m.IsExecutedEvent("ke_read")) << "not on a middle line";
  m.RefreshMessage();
  EXPECT_TRUE(m.IsExecutedEvent("ke_read"));
  // The saved reference has to be empty once the area has run, or closing a later message could
  // run it again.
  EXPECT_EQ(m.SavedSubsequentTouchEvent(), nullptr);
}

TEST(MessageTest, DeferredObjectStateRefreshWaitsForTheLastLine) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("m_lamp", {"点いた", "明るい"}, {"It is on.", "It is bright."});
  platform::GameObject& lamp = stage.AddObject("Lamp", false);
  ObjectStateManager& states = stage.AddObject("LampStates").AddComponent<ObjectStateManager>();
  TargetObject target;
  target.target.Set(&lamp);
  target.isEnabled = true;
  // One group with one condition: the lamp is to be enabled once ke_lamp counts as executed.
  target.andOrLockRestrictEnableList = {AndOrLockRestrictListItem{{AndOrLockRestrictItem{"ke_lamp", true}}}};
  // The list gets a copy, so the target must be filled in completely before this line.
  states._targetObjects.push_back(target);

  TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_lamp");
  entry.isOnetimeEvent = true;
  entry.usePostEventMessage = true;
  entry.postEventMessageId = "m_lamp";
  entry.useImmediatelyRefreshObjectState = true;
  // With this flag set next to the immediate one above, the lamp must change when the message
  // closes and not at the tap.
  entry.useRefreshAfterPostEventMessageForKeyEvent = true;
  entry.objectStateManager.Set(&states.GetGameObject());
  TouchEvent& area = stage.AddTouchArea("r01", "Switch", {entry});
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  // The tap opens m_lamp at its first line. The first refresh shows the second line, and the
  // second refresh closes the box and switches the lamp on.
  area.OnPointerDown({});
  EXPECT_FALSE(lamp.ActiveSelf()) << "not before the message";
  m.RefreshMessage();
  EXPECT_FALSE(lamp.ActiveSelf()) << "not on a middle line";
  m.RefreshMessage();
  EXPECT_TRUE(lamp.ActiveSelf());
  EXPECT_FALSE(m.SavedTouchEventItem().has_value());
}

TEST(MessageTest, ClosingRefreshesTheRoomsTouchAreasForProgressMadeMeanwhile) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddMessage("m_one", {"一"}, {"One."});
  TouchEvent& hatch =
      stage.AddTouchArea("r01", "Hatch", {WithCondition(MakeEntry(TouchEventType::KEY_EVENT, "ke_hatch"), "ke_open", true)});
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  // Makes sure the hatch starts hidden for want of ke_open; otherwise the last check would prove
  // nothing.
  ASSERT_FALSE(hatch.GetGameObject().ActiveSelf());

  m.ShowMessage("m_one");
  // Adding the event does not refresh the touch areas by itself, so the hatch stays hidden until
  // the message closes.
  m.AddKeyEventInSaveData("ke_open", true, true);
  EXPECT_FALSE(hatch.GetGameObject().ActiveSelf());
  m.RefreshMessage();
  EXPECT_TRUE(hatch.GetGameObject().ActiveSelf());
}

TEST(MessageTest, MoveButtonsStayHiddenAfterClosingWhileAnItemIsInspected) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddItemModel("key", {"keya"});
  stage.AddMessage("m_one", {"一"}, {"One."});
  stage.Begin("r01");
  stage.GiveItem("key");
  stage.InspectItem("key");
  StageManager& m = stage.Manager();

  m.ShowMessage("m_one");
  m.RefreshMessage();
  // Checked before the buttons, so that their staying hidden cannot be put down to a message that
  // is still open.
  EXPECT_FALSE(m.IsAvailableMessage());
  EXPECT_FALSE(stage.MoveButtons().ActiveSelf());
}

TEST(MessageTest, TheMessageBoxTapShowsTheNextLineUnderEitherActionName) {
  for (const char* action : {"RefreshMessage", "CloseMessage"}) {
    SCOPED_TRACE(action);
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddMessage("m_two", {"一", "二"}, {"One.", "Two."});
    StageButton& box = stage.AddObject("Box").AddComponent<StageButton>();
    box.action = action;
    EXPECT_TRUE(StageButton::IsKnownAction(action));
    stage.Begin("r01");
    StageManager& m = stage.Manager();

    m.ShowMessage("m_two");
    // Under both names the first click only moves from the first line to the second. CloseMessage
    // does not close a box that has lines left.
    box.OnPointerClick({});
    EXPECT_EQ(stage.MessageText().text, "Two.");
    box.OnPointerClick({});
    EXPECT_FALSE(m.IsAvailableMessage());
  }
}

}  // namespace
}  // namespace kestrova::test
