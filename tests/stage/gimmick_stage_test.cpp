// Puzzles from the stage's side: opening and closing them in a room and on
// an inspected item, what a solve and a wrong answer set off, the reset and
// automatic-answer buttons with their dialogs and video, restoring saved
// input in a fresh engine, and the scene checks of a puzzle's configuration.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "coins/coin_types.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "presentation/object_state_manager.h"
#include "progress/global_records.h"
#include "stage/gimmick_manager.h"
#include "stage/gimmick_rig.h"
#include "stage/stage_fixture.h"
#include "stage/stage_hooks.h"
#include "stage/touch_event.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Input = std::vector<std::int32_t>;

// Parameterised cases are named by their `name`.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // googletest accepts only letters, digits and underscores in a case name and wants it unique
  // within the suite, so the `name` of a new case has to keep to that.
  return info.param.name;
}

// The tests compare these with the lamp material's colour by exact equality, so each component has
// to be the very float that the puzzle code writes.
const glm::vec4 kCorrectLamp{0.203f, 1.0f, 0.505f, 1.0f};
const glm::vec4 kIncorrectLamp{1.0f, 0.184f, 0.184f, 1.0f};

// The id given is the `_gimmickId` of the puzzle to open, the same pairing that PuzzleRig::Open
// makes when its entry comes without an id.
TouchEventItem GimmickEntry(const std::string& gimmickId) { return MakeEntry(TouchEventType::GIMMICK, gimmickId); }

// ---- opening and closing ----

TEST(GimmickOpeningTest, RoomPuzzleSwitchesItsCollidersOffUntilItIsClosed) {
  StageFixture stage;
  stage.AddRoom("gimmick_safe");
  stage.Begin("gimmick_safe");
  // The rig's object is created inactive, so nothing of the puzzle runs until Open wakes it.
  PuzzleRig rig(stage, PuzzleKind::State, 2, {1, 1}, {}, {}, "gimmick_safe");
  // This second collider is off before the puzzle opens. Closing switches it on all the same,
  // which shows that colliders are not put back to their earlier state but all enabled.
  platform::BoxCollider& spare = rig.Object().AddComponent<platform::BoxCollider>();
  spare.SetEnabled(false);
  StageManager& m = stage.Manager();
  EXPECT_EQ(m.CurrentGimmick(), nullptr);

  // Open wakes the object, hands the entry to the stage and steps one frame, so the checks below
  // see the state after an update.
  rig.Open();
  EXPECT_TRUE(m.IsRoomGimmickOpen());
  EXPECT_FALSE(m.IsItemGimmickOpen());
  EXPECT_EQ(m.CurrentGimmick(), &rig.Manager());
  EXPECT_FALSE(rig.Collider().IsEnabled());
  EXPECT_FALSE(spare.IsEnabled());
  EXPECT_TRUE(stage.GimmickCanvas().IsEnabled()) << "opened where the camera stands: no move to wait for";
  ASSERT_TRUE(m.SavedGimmickTouchEventItem().has_value());
  EXPECT_EQ(m.SavedGimmickTouchEventItem()->eventId, "gimmick_safe");

  m.CancelGimmickCanvas();
  EXPECT_FALSE(m.IsGimmickOpen());
  EXPECT_EQ(m.CurrentGimmick(), nullptr);
  EXPECT_TRUE(rig.Collider().IsEnabled());
  EXPECT_TRUE(spare.IsEnabled()) << "every collider of the puzzle is switched back on";
}

// A press pushed into the engine's input queue, where a finger on the room's
// picture would land, reaches a puzzle piece through the main camera's ray
// caster and changes the puzzle's input.
TEST(GimmickOpeningTest, APointerPressOnAPieceInTheRoomChangesTheInput) {
  StageFixture stage;
  stage.AddRoom("gimmick_dials");
  stage.Begin("gimmick_dials");
  PuzzleRig rig(stage, PuzzleKind::State, 2, {1, 1}, {}, {}, "gimmick_dials");
  platform::GameObject& piece = rig.Button(1).GetGameObject();
  // The same coordinates serve below as a world point, which holds only while the puzzle object
  // sits at the origin without rotation or scale.
  piece.GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 5.0f));
  // The rig's elements have no collider of their own, so the ray could not find the piece without
  // this one. The puzzle's own collider is off while it is open and does not take the hit.
  piece.AddComponent<platform::BoxCollider>();
  rig.Open();
  // Opening has made a record with one zero per element. The extra parentheses keep the commas of
  // the braced list from splitting the macro's arguments.
  ASSERT_EQ(rig.SavedInput(), (Input{0, 0}));

  const glm::vec3 viewport = stage.MainCamera().WorldToViewportPoint(glm::vec3(0.0f, 0.0f, 5.0f));
  // Viewport coordinates are fractions of the picture, so they are scaled to logical pixels: a
  // fraction of 0.5 lands at half the screen's width or height. The conversion to vec2 drops the
  // depth.
  const glm::vec2 point = glm::vec2(viewport) * glm::vec2(platform::kLogicalScreenWidth, platform::kLogicalScreenHeight);
  // Checking the aim first separates a press that misses the piece from one that lands but does
  // not change the input.
  ASSERT_EQ(stage.Engine().Input().HitTest(point), &piece);
  // Both halves of the press are queued before a single frame, which must handle them in order.
  // The tap steps element 1 from 0 to 1, and {0, 1} is still short of the answer {1, 1}, so no
  // solve gets in the way.
  stage.Engine().Input().Push({platform::PointerEventType::Down, point, 0});
  stage.Engine().Input().Push({platform::PointerEventType::Up, point, 0});
  stage.Step();
  EXPECT_EQ(rig.SavedInput(), (Input{0, 1}));
}

TEST(GimmickOpeningTest, ItemPuzzleIsTheCurrentOneWhileTheItemIsInspected) {
  StageFixture stage;
  stage.AddRoom("gimmick_safe");
  stage.AddItemModel("box", {"boxa", "gimmick_box"});
  stage.Begin("gimmick_safe");
  PuzzleRig room(stage, PuzzleKind::State, 2, {1, 1}, {}, {}, "gimmick_safe");
  PuzzleRig item(stage, PuzzleKind::State, 2, {1, 1}, {}, {}, "gimmick_box");
  StageManager& m = stage.Manager();
  // The room puzzle is opened first and stays open underneath, so that from here on the test can
  // tell the open puzzle from the one in view.
  room.Open();
  stage.GiveItem("box");
  stage.InspectItem("box");
  EXPECT_EQ(m.CurrentGimmick(), nullptr) << "the room puzzle is not the one in view";

  TouchEventItem entry = GimmickEntry("gimmick_box");
  // Because this entry has an id, PuzzleRig::Open passes it on unchanged, room list included,
  // where an empty entry would be filled in.
  entry.eventRoomIdList = {"boxa"};
  item.Open(true, entry);
  EXPECT_TRUE(m.IsItemGimmickOpen());
  EXPECT_EQ(m.CurrentGimmick(), &item.Manager());
  EXPECT_FALSE(item.Collider().IsEnabled());
  ASSERT_NE(item.Manager().SavedInput(), nullptr) << "opening made its record";

  // Cancelling acts on the puzzle in view, here the item's. The room puzzle keeps its open state
  // and its collider stays off.
  m.CancelGimmickCanvas();
  EXPECT_FALSE(m.IsItemGimmickOpen());
  EXPECT_TRUE(m.IsRoomGimmickOpen()) << "only the puzzle in view is forgotten";
  EXPECT_TRUE(item.Collider().IsEnabled());
  EXPECT_FALSE(room.Collider().IsEnabled());

  // Leaving the item is enough to bring the room puzzle back. It is not opened a second time.
  m.HideItemCamera();
  EXPECT_EQ(m.CurrentGimmick(), &room.Manager());
  EXPECT_TRUE(stage.GimmickCanvas().IsEnabled()) << "back in the room puzzle";
}

TEST(GimmickOpeningTest, OpeningASequencePuzzleShowsItsSavedProgress) {
  StageFixture stage;
  stage.AddRoom("gimmick_order");
  stage.Begin("gimmick_order");
  PuzzleRig rig(stage, PuzzleKind::Sequence, 3, {2, 0, 1}, {}, {}, "gimmick_order");
  rig.Manager()._gimmickGauge.Set(&rig.Gauge());
  rig.Activate();
  stage.Step();  // started without a record: nothing shown
  ASSERT_FLOAT_EQ(rig.GaugeX(), 0.0f);
  const SaveGimmick saved{"gimmick_order", {2}, false};
  // The record is written after the puzzle's Start has run on an empty one, so a filled gauge can
  // only come from the opening that follows. The saved 2 is the first entry of the answer {2, 0,
  // 1}: one step of three, hence a gauge of 1/3.
  stage.Manager().SaveProcessForGimmick(true, &saved);
  rig.Open();
  EXPECT_FLOAT_EQ(rig.GaugeX(), 1.0f / 3.0f);
}

TEST(GimmickOpeningTest, AMissingObjectOpensNothing) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  // Both routes, room and item, are given a null object. Neither may mark a puzzle as open, and
  // the room's entry may not be kept either.
  stage.Manager().Gimmick(GimmickEntry("gimmick_none"), nullptr, false);
  stage.Manager().Gimmick(GimmickEntry("gimmick_none"), nullptr, true);
  EXPECT_FALSE(stage.Manager().IsGimmickOpen());
  EXPECT_FALSE(stage.Manager().SavedGimmickTouchEventItem().has_value());
}

// ---- solved in a room ----

// A room "desk" whose back room is "hall", a safe puzzle opened from a
// touch area in "hall" through the room "gimmick_safe" (back to "hall").
class RoomSolveTest : public ::testing::Test {
 protected:
  // Sets up the rooms, the message and the entry, but not the touch area or the puzzle. Those are
  // built in OpenSafe, so a test can choose there whether a second area follows.
  RoomSolveTest() : sounds(stage) {
    stage.AddRoom("hall");
    stage.AddRoom("gimmick_safe", "hall");
    stage.AddMessage("msg_safe_open", {"金庫が開いた"}, {"The safe is open."});
    // The object starts inactive and is switched on only by a refresh of `states` that finds the
    // puzzle solved, so its active flag tells the tests whether that refresh ran.
    lamp = &stage.AddObject("OpenDoor", false);
    states = &stage.AddObject("SafeStates").AddComponent<ObjectStateManager>();
    TargetObject target;
    target.target.Set(lamp);
    target.isEnabled = true;
    // One group with one condition: "gimmick_safe" has to be solved. With a single condition it
    // makes no difference how groups and conditions are combined.
    target.andOrLockRestrictEnableList = {AndOrLockRestrictListItem{{AndOrLockRestrictItem{"gimmick_safe", true}}}};
    // push_back stores a copy, so the target has to be complete by now; later changes to the local
    // would be lost.
    states->_targetObjects.push_back(target);
    // Running this area records the key event "ke_after_safe", which is the trace the tests look
    // for to learn whether it ran.
    after = &stage.AddTouchArea("hall", "After", {MakeEntry(TouchEventType::KEY_EVENT, "ke_after_safe")});
    // The entry asks for everything a solve can bring at once: a used item, a message and an
    // object-state refresh. The tests then see which of these remain when a subsequent area is
    // set.
    entry = GimmickEntry("gimmick_safe");
    entry.useAutoRemoveItem = true;
    entry.autoRemoveItemIdList = {RemoveItem{"safe_key"}};
    entry.usePostEventMessage = true;
    entry.postEventMessageId = "msg_safe_open";
    entry.useImmediatelyRefreshObjectState = true;
    entry.objectStateManager.Set(&states->GetGameObject());
  }

  // Builds the area and the puzzle, enters "hall" and opens the safe.
  void OpenSafe(bool withSubsequentArea) {
    // The area is given the entry as it stands at this moment, so a test that wants a different
    // one has to change `entry` before calling OpenSafe.
    area = &stage.AddTouchArea("hall", "Safe", {entry});
    rig = std::make_unique<PuzzleRig>(stage, PuzzleKind::State, 2, Input{1, 1}, PuzzleRig::Configure{},
                                      PuzzleRig::ConfigureButton{}, "gimmick_safe");
    // The puzzle is only woken here. Opening it is left to the press on the area below, which
    // reaches it through LinkedGimmickManager.
    rig->Activate();
    area->LinkedGimmickManager.Set(&rig->Object());
    if (withSubsequentArea) area->SubsequentTouchEvent.Set(after);
    stage.Begin("hall");
    stage.GiveItem("safe_key");
    // Makes sure the key is really held, so that a later count of 0 means it was used up and not
    // that it was never given.
    ASSERT_EQ(KeyCount(), 1);
    // The area acts on the press alone, so no OnPointerUp follows. The frame after it carries out
    // the move to the puzzle's room.
    area->OnPointerDown({});
    stage.Step();
    ASSERT_EQ(stage.Manager().GetCurrentRoomId(), "gimmick_safe");
    ASSERT_EQ(stage.Manager().CurrentGimmick(), &rig->Manager());
    // Drops whatever entering and opening played, so the tests hear only what their own taps set
    // off.
    sounds.Clear();
  }

  // Gives 0 both when the key has no entry in the list and when its entry has a count of 0, so
  // either way of using up an item satisfies the tests.
  int KeyCount() {
    for (const SaveItem& item : stage.Manager().SaveItemList()) {
      if (item.itemId == "safe_key") return item.itemCount;
    }
    return 0;
  }

  // The order of these members matters. `sounds` keeps a reference to `stage` and builds objects
  // in its engine while being constructed, so `stage` has to be declared first; the rig, which
  // also refers to the stage, is destroyed before it.
  StageFixture stage;
  PuzzleSounds sounds;
  platform::GameObject* lamp = nullptr;
  ObjectStateManager* states = nullptr;
  TouchEvent* after = nullptr;
  TouchEvent* area = nullptr;
  TouchEventItem entry;
  std::unique_ptr<PuzzleRig> rig;
};

TEST_F(RoomSolveTest, SolvedPuzzleHoldsTouchForASecondThenMovesBackAndRunsTheSubsequentArea) {
  OpenSafe(true);
  // Each tap steps one element, so the input goes from {0, 0} to {1, 0} to {1, 1} and the second
  // tap solves the puzzle. The solve and its sound come with that tap, before any frame is
  // stepped; the feedback starts in the next one.
  rig->TapAll({0, 1});
  EXPECT_TRUE(rig->Manager().IsGimmickExecuted());
  EXPECT_EQ(sounds.Played(), std::vector<std::string>{"gimmick_clear"});

  stage.Step();
  EXPECT_FALSE(stage.Manager().IsAvailableTouch());
  EXPECT_EQ(rig->LampColor(), kCorrectLamp);
  EXPECT_EQ(KeyCount(), 0) << "the opening entry's items are used up at the start";
  // The two waits of 0.9 and 0.15 seconds lie on either side of the one-second hold: touch is
  // still off after the first, and the move back has happened after the second.
  stage.Play(0.9f);
  EXPECT_FALSE(stage.Manager().IsAvailableTouch());
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), "gimmick_safe");

  stage.Play(0.15f);
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), "hall") << "moved back";
  EXPECT_FALSE(stage.Manager().IsGimmickOpen());
  EXPECT_TRUE(rig->Collider().IsEnabled()) << "its collider is on again";
  EXPECT_TRUE(stage.Manager().IsExecutedEvent("ke_after_safe")) << "the subsequent area ran";
  EXPECT_EQ(stage.Manager().SavedSubsequentTouchEvent(), nullptr);
  // The entry asks for a message and a refresh, yet neither happens, because the subsequent area
  // takes the place of both.
  EXPECT_EQ(stage.Manager().CurrentMessageId(), "") << "the subsequent area replaces the message";
  EXPECT_FALSE(lamp->ActiveSelf()) << "and the object-state refresh";
}

TEST_F(RoomSolveTest, WithoutASubsequentAreaThePostEventMessageAndTheRefreshFollow) {
  OpenSafe(false);
  rig->TapAll({0, 1});
  // 1.1 seconds cover the one-second hold and the move back, so everything that follows the solve
  // has happened by the checks.
  stage.Play(1.1f);
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), "hall");
  EXPECT_EQ(stage.Manager().CurrentMessageId(), "msg_safe_open");
  // The text is the English one because the sound probe saved a settings record with English as
  // its language.
  EXPECT_EQ(stage.MessageText().text, "The safe is open.");
  EXPECT_TRUE(lamp->ActiveSelf()) << "refreshed with the puzzle solved";
  EXPECT_FALSE(stage.Manager().SavedGimmickTouchEventItem().has_value()) << "the entry is forgotten after its refresh";
  EXPECT_FALSE(stage.Manager().IsExecutedEvent("ke_after_safe"));
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
}

TEST_F(RoomSolveTest, AWrongAnswerHoldsTouchForHalfASecond) {
  OpenSafe(false);
  // With this flag set the test asks for the verdict itself. One tap leaves {1, 0} against the
  // answer {1, 1}, and CheckAnswer finds it wrong.
  rig->Manager()._useAnswerButton = true;
  rig->Tap(0);
  rig->Manager().CheckAnswer();
  stage.Step();
  EXPECT_FALSE(stage.Manager().IsAvailableTouch());
  EXPECT_EQ(rig->LampColor(), kIncorrectLamp);
  // The frame stepped above has already used part of the half-second hold, so another 0.5 seconds
  // end it for certain.
  stage.Play(0.5f);
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
  EXPECT_EQ(stage.Manager().GetCurrentRoomId(), "gimmick_safe") << "a wrong answer stays";
}

TEST(GimmickFeedbackTest, WithoutACurrentPuzzleNothingHappens) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  // Each of these calls works on the current puzzle and has to return quietly when there is none.
  stage.Manager().GimmickExcuted();
  stage.Manager().StartGimmickIncorrectAnimation();
  stage.Manager().UpdateGaugeForGimmick(1.0f);
  stage.Manager().ResetGaugeForGimmick();
  stage.Manager().ButtonClickForResetGimmick();
  // 0.1 seconds is shorter than both the right and the wrong answer's hold, so a feedback started
  // by mistake would still have touch switched off at the check.
  stage.Play(0.1f);
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
}

// ---- solved on an item ----

TEST(ItemSolveTest, SolvedItemPuzzleReturnsTheItemToItsStateAndShowsTheMessage) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddItemModel("box", {"boxa", "gimmick_box"});
  stage.AddMessage("msg_box_open", {"箱が開いた"}, {"The box is open."});
  TouchEventItem entry = GimmickEntry("gimmick_box");
  // "boxa" is the item state this entry belongs to. It is also the state the item has to be back
  // in after the solve.
  entry.eventRoomIdList = {"boxa"};
  entry.usePostEventMessage = true;
  entry.postEventMessageId = "msg_box_open";
  TouchEvent& area = stage.AddItemTouchArea("boxa", "Lock", {entry});
  PuzzleRig rig(stage, PuzzleKind::Passcode, 10, {4, 2, 0, 7}, {}, {}, "gimmick_box");
  rig.Activate();
  area.LinkedGimmickManager.Set(&rig.Object());
  stage.Begin("r01");
  stage.GiveItem("box");
  stage.InspectItem("box");
  // On an item the puzzle opens within the press itself, so the checks need no frame in between.
  area.OnPointerDown({});
  ASSERT_TRUE(stage.Manager().IsItemGimmickOpen());
  ASSERT_TRUE(stage.GimmickCanvas().IsEnabled());

  // Passcode keys report their own index, so the answer list can be tapped as it is. The fourth
  // key completes the code and solves the puzzle without an answer button.
  rig.TapAll({4, 2, 0, 7});
  EXPECT_TRUE(rig.Manager().IsGimmickExecuted());
  // Half a second falls within the one-second feedback, and the 0.6 seconds that follow take the
  // total to 1.1, just past its end.
  stage.Play(0.5f);
  EXPECT_TRUE(stage.Manager().IsItemGimmickOpen()) << "open during the feedback";
  stage.Play(0.6f);
  EXPECT_FALSE(stage.Manager().IsItemGimmickOpen());
  EXPECT_FALSE(stage.GimmickCanvas().IsEnabled());
  EXPECT_TRUE(rig.Collider().IsEnabled());
  EXPECT_EQ(stage.Manager().GetCurrentItemStateId(), "boxa");
  EXPECT_TRUE(stage.ItemStateGroup("boxa").ActiveSelf());
  EXPECT_EQ(stage.Manager().CurrentMessageId(), "msg_box_open");
  EXPECT_FALSE(stage.Manager().SavedGimmickTouchEventItemOnItem().has_value());
  EXPECT_TRUE(stage.ItemCamera().IsEnabled()) << "the item stays inspected";
}

// ---- the reset button ----

TEST(GimmickResetButtonTest, ClearsTheCurrentPuzzleUnlessTouchIsOff) {
  StageFixture stage;
  PuzzleSounds sounds(stage);
  stage.AddRoom("gimmick_order");
  stage.Begin("gimmick_order");
  PuzzleRig rig(stage, PuzzleKind::Sequence, 3, {2, 0, 1}, {}, {}, "gimmick_order");
  rig.Manager()._gimmickGauge.Set(&rig.Gauge());
  rig.Open();
  // These are the first two entries of the answer {2, 0, 1}, so there is progress to clear but no
  // solve yet.
  rig.TapAll({2, 0});
  sounds.Clear();

  // With touch off the button has to do nothing at all: the input stays and not even its click is
  // heard.
  stage.Manager().SetAvailableTouch(false);
  stage.Manager().ButtonClickForResetGimmick();
  EXPECT_EQ(rig.SavedInput(), (Input{2, 0}));
  EXPECT_THAT(sounds.Played(), IsEmpty());

  stage.Manager().SetAvailableTouch(true);
  stage.Manager().ButtonClickForResetGimmick();
  // A cleared sequence is an empty list, unlike a state puzzle, whose input starts with one zero
  // per element.
  EXPECT_EQ(rig.SavedInput(), Input{});
  EXPECT_FLOAT_EQ(rig.GaugeX(), 0.0f);
  EXPECT_EQ(sounds.Played(), std::vector<std::string>{"button_switch10"});
}

// ---- the automatic answer ----

class AutoAnswerDialogProbe : public platform::Component, public AutoAnswerDialogHook {
  // Notes whether the dialog is open and keeps the handler it was opened with, so a test can give
  // the player's choice whenever it likes.
  KESTROVA_COMPONENT_NO_FIELDS("AutoAnswerDialogProbe")
 public:
  void Show(Handler handler) override {
    shown = true;
    _handler = std::move(handler);
  }
  // Hiding leaves the handler in place, and answering does not hide the dialog. A test can
  // therefore answer several times after one Show, and `shown` changes only when the stage manager
  // asks for it.
  void Hide() override { shown = false; }
  void Answer(DialogAutoAnswerCallbackItem result) {
    // Calling an empty std::function would throw, so a dialog that was never opened is reported as
    // a test failure instead.
    ASSERT_TRUE(_handler) << "the dialog was never opened";
    _handler(result);
  }
  bool shown = false;

 private:
  Handler _handler;
};

// Works like the probe above, but also keeps the kind of shortage it was opened for. An empty
// `shownType` means the dialog is closed.
class CoinShortageDialogProbe : public platform::Component, public CoinShortageDialogHook {
  KESTROVA_COMPONENT_NO_FIELDS("CoinShortageDialogProbe")
 public:
  void Show(DialogCoinShortageType type, Handler handler) override {
    shownType = type;
    _handler = std::move(handler);
  }
  void Hide() override { shownType.reset(); }
  void Answer(DialogCoinShortageCallbackItem result) {
    ASSERT_TRUE(_handler) << "the dialog was never opened";
    _handler(result);
  }
  std::optional<DialogCoinShortageType> shownType;

 private:
  Handler _handler;
};

// A room puzzle open in view, the two coin dialogs, the video and the OK
// dialog wired into the stage manager.
class AutoAnswerTest : public ::testing::Test {
 protected:
  // The language is handed to the sound probe, which saves it in the settings record before the
  // stage begins. A derived fixture can only choose another one through this parameter.
  explicit AutoAnswerTest(LanguageValue language = LanguageValue::EN) : sounds(stage, language) {
    stage.AddRoom("gimmick_code");
    platform::GameObject& dialogs = stage.AddObject("Dialogs");
    autoDialog = &dialogs.AddChild("AutoAnswer").AddComponent<AutoAnswerDialogProbe>();
    shortage = &dialogs.AddChild("Shortage").AddComponent<CoinShortageDialogProbe>();
    auto service =
        std::make_unique<platform::DesktopAdsService>(platform::DesktopAdsSettings{0.5f, 5.0f, platform::AdFault::None});
    // The plain pointer is taken before ownership moves to the engine. It stays valid as long as
    // `stage` keeps that engine and must not be deleted here.
    ads = service.get();
    stage.Engine().SetAdsService(std::move(service));
    // The service is in place before the stage begins, because the tests count on the stage's ad
    // slot being Ready from the start.
    ads->Initialize(nullptr);
    platform::GameObject& ok = dialogs.AddChild("Ok");
    okPanel = &ok.AddComponent<platform::Canvas>();
    // The panel starts switched off, so finding it enabled later means that the notice was shown.
    okPanel->SetEnabled(false);
    okTitle = &ok.AddChild("Title").AddComponent<platform::Text>();
    okMessage = &ok.AddChild("Message").AddComponent<platform::Text>();
    DialogOkController& controller = ok.AddComponent<DialogOkController>();
    controller._dialogCanvas.Set(okPanel);
    controller._headerTitleText.Set(okTitle);
    controller._messageText.Set(okMessage);
    StageManager& m = stage.Manager();
    // The two coin dialogs are referenced by their game objects, while the OK dialog is referenced
    // by its component.
    m._dialogAutoAnswerController.Set(&autoDialog->GetGameObject());
    m._dialogCoinShortageController.Set(&shortage->GetGameObject());
    m._dialogOkController.Set(&controller);
    stage.Begin("gimmick_code");
    rig = std::make_unique<PuzzleRig>(stage, PuzzleKind::Passcode, 10, Input{3, 1, 4, 1}, PuzzleRig::Configure{},
                                      PuzzleRig::ConfigureButton{}, "gimmick_code");
    rig->Open();
    // Leaves the wrong input {9} behind. A test can then see that the automatic answer replaces
    // what was typed, giving {3, 1, 4, 1}, and that a refused one leaves {9} alone.
    rig->Tap(9);
    sounds.Clear();
  }

  void SetCoins(int coins) {
    UpdateSystem(stage.Saves(), [coins](SaveSystem& s) { s.systemMyCoins = coins; });
  }
  // Loads the system record anew on each call, so it sees what the stage manager saved and not a
  // copy kept by the test.
  int Coins() { return LoadSystem(stage.Saves()).systemMyCoins; }
  // No video was asked for: none shown, no failed attempt, the ad still there.
  bool NoVideoAsked() {
    // No single one of the three conditions is enough: a request that failed shows no video
    // either, but it would raise the error count or leave the slot in a state other than Ready.
    const RewardedAdSlot& slot = stage.Manager().AdSlot();
    return !ads->IsVideoShown() && slot.AdErrorCount() == 0 && slot.GetState() == RewardedAdSlot::State::Ready;
  }
  // The video asked for (and shown) was for the automatic answer.
  void ExpectAutoAnswerVideo() {
    EXPECT_TRUE(ads->IsVideoShown());
    // The slot remembers what a video was requested for, which tells an automatic-answer video
    // from one asked for by another feature.
    EXPECT_EQ(stage.Manager().AdSlot().SavedMovieAdsRequestType(), MovieAdsRequestType::MOVIE_ADS_AUTO_ANSWER);
  }
  // Watches the shown video to its end and taps its close button.
  void WatchTheVideo() {
    // 5.2 seconds run past the 5.0 in the service's settings, so the video has ended when its
    // close button is used.
    stage.Play(5.2f);
    platform::Button* close = ads->VideoCloseButton();
    ASSERT_NE(close, nullptr) << "no video is playing";
    // The tap goes through the engine's input, as a finger would. The frames after it give the
    // result time to reach the stage manager before the caller checks it.
    ASSERT_TRUE(stage.Engine().Input().TapObject(close->GetGameObject()));
    stage.Play(0.1f);
  }
  // The scene's ad failed to load: no video can start.
  void LoseTheAd() {
    // The fault is set before loading again, as the slot already holds a usable ad from the start.
    // The 0.6 seconds outlast the 0.5 in the service's settings, so the load has failed by the
    // check.
    ads->SetFault(platform::AdFault::LoadFails);
    stage.Manager().LoadRewardedAd();
    stage.Play(0.6f);
    ASSERT_EQ(stage.Manager().AdSlot().GetState(), RewardedAdSlot::State::NoAd);
  }
  void OpenDialog() {
    stage.Manager().ButtonClickForAutoAnswerGimmick();
    ASSERT_TRUE(autoDialog->shown);
  }

  StageFixture stage;
  PuzzleSounds sounds;
  AutoAnswerDialogProbe* autoDialog = nullptr;
  CoinShortageDialogProbe* shortage = nullptr;
  platform::DesktopAdsService* ads = nullptr;
  platform::Canvas* okPanel = nullptr;
  platform::Text* okTitle = nullptr;
  platform::Text* okMessage = nullptr;
  std::unique_ptr<PuzzleRig> rig;
};

TEST_F(AutoAnswerTest, TheButtonOpensTheDialogOnlyWhileTouchIsOn) {
  // Starting with coins in hand makes the check after the cancel meaningful: a payment taken by
  // mistake would leave fewer than 2.
  SetCoins(2);
  stage.Manager().SetAvailableTouch(false);
  stage.Manager().ButtonClickForAutoAnswerGimmick();
  EXPECT_FALSE(autoDialog->shown);
  EXPECT_THAT(sounds.Played(), IsEmpty());

  stage.Manager().SetAvailableTouch(true);
  stage.Manager().ButtonClickForAutoAnswerGimmick();
  EXPECT_TRUE(autoDialog->shown);
  EXPECT_EQ(sounds.Played(), std::vector<std::string>{"button_switch10"});
  autoDialog->Answer(DialogAutoAnswerCallbackItem::CANCEL);
  EXPECT_EQ(Coins(), 2);
  EXPECT_FALSE(rig->Manager().IsGimmickExecuted());
  EXPECT_TRUE(NoVideoAsked());
}

// One purchase: the coins before and after, whether the puzzle is solved, and the sounds in the
// order they are played. `solved` also decides the expected input and whether the shortage dialog
// opens.
struct CoinCase {
  const char* name;
  int coins;
  int coinsAfter;
  bool solved;
  std::vector<std::string> sounds;
};

class AutoAnswerCoinTest : public AutoAnswerTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(AutoAnswerCoinTest, PayingTakesOneCoinOrOpensTheShortageDialog) {
  const CoinCase& c = GetParam();
  SetCoins(c.coins);
  OpenDialog();
  // Drops the click of the button that opened the dialog, so that `c.sounds` lists only what the
  // payment itself plays.
  sounds.Clear();
  autoDialog->Answer(DialogAutoAnswerCallbackItem::ANSWER_WITH_COINS);
  EXPECT_EQ(Coins(), c.coinsAfter);
  EXPECT_EQ(rig->Manager().IsGimmickExecuted(), c.solved);
  // A solve writes the whole answer as the input. Without one, the {9} typed by the fixture has to
  // be untouched.
  EXPECT_EQ(rig->SavedInput(), c.solved ? Input({3, 1, 4, 1}) : Input({9}));
  EXPECT_EQ(sounds.Played(), c.sounds);
  EXPECT_EQ(shortage->shownType,
            c.solved ? std::nullopt : std::optional(DialogCoinShortageType::SHORTAGE_AUTO_ANSWER));
  EXPECT_TRUE(NoVideoAsked());
}

// The answer costs one coin: 3 become 2, and 1 becomes 0 and still solves. With 0 the count stays
// at 0 instead of dropping to -1, the puzzle stays unsolved and the shortage dialog opens.
INSTANTIATE_TEST_SUITE_P(
    Coins, AutoAnswerCoinTest,
    ::testing::Values(CoinCase{"SeveralCoins", 3, 2, true, {"suzu2", "gimmick_clear"}},
                      CoinCase{"TheLastCoin", 1, 0, true, {"suzu2", "gimmick_clear"}},
                      CoinCase{"NoCoin", 0, 0, false, {"button_switch12"}}),
    CaseName<CoinCase>);

TEST_F(AutoAnswerTest, AVideoSolvesWhenItRewardsAndItsStartHidesTheDialog) {
  OpenDialog();
  autoDialog->Answer(DialogAutoAnswerCallbackItem::ANSWER_MOVIE_ADS);
  ExpectAutoAnswerVideo();
  // The stage manager hides the dialog once the video has started, not merely because it was
  // answered. When no video can start, the dialog stays.
  EXPECT_FALSE(autoDialog->shown);
  EXPECT_FALSE(rig->Manager().IsGimmickExecuted()) << "not before the reward";
  WatchTheVideo();
  EXPECT_TRUE(rig->Manager().IsGimmickExecuted());
  EXPECT_EQ(rig->SavedInput(), (Input{3, 1, 4, 1}));
  EXPECT_FALSE(okPanel->IsEnabled());
}

TEST_F(AutoAnswerTest, TheShortageDialogsVideoHidesItAndSolves) {
  SetCoins(0);
  OpenDialog();
  autoDialog->Answer(DialogAutoAnswerCallbackItem::ANSWER_WITH_COINS);
  ASSERT_TRUE(shortage->shownType.has_value());
  // This answer type is shared with the hint and memo dialogs. The callback for the automatic
  // answer has to ignore their video answers as well as a plain cancel.
  for (const auto other :
       {DialogCoinShortageCallbackItem::CANCEL, DialogCoinShortageCallbackItem::UNLOCK_HINT_MOVIE_ADS,
        DialogCoinShortageCallbackItem::UNLOCK_MEMO_MOVIE_ADS}) {
    shortage->Answer(other);
  }
  EXPECT_TRUE(NoVideoAsked()) << "other answers do nothing here";
  // The probe does not close itself on an answer, so a type that is still set shows that the stage
  // manager did not hide the dialog.
  EXPECT_TRUE(shortage->shownType.has_value());

  shortage->Answer(DialogCoinShortageCallbackItem::AUTO_ANSWER_MOVIE_ADS);
  ExpectAutoAnswerVideo();
  EXPECT_FALSE(shortage->shownType.has_value());
  WatchTheVideo();
  EXPECT_TRUE(rig->Manager().IsGimmickExecuted());
  // Solving by video costs nothing, so the count is still 0.
  EXPECT_EQ(Coins(), 0);
}

TEST_F(AutoAnswerTest, AVideoThatCannotStartShowsTheNoticeAndKeepsTheDialog) {
  // The ad is lost before the dialog opens, so the request made by the answer finds nothing to
  // show.
  LoseTheAd();
  OpenDialog();
  autoDialog->Answer(DialogAutoAnswerCallbackItem::ANSWER_MOVIE_ADS);
  // With no video started the dialog stays open under the notice, and the player can still pick
  // another answer.
  EXPECT_TRUE(autoDialog->shown);
  EXPECT_TRUE(okPanel->IsEnabled());
  EXPECT_EQ(okTitle->text, "CONFIRM");
  EXPECT_EQ(okMessage->text, "Ads could not be loaded.\nPlease try again.");
  EXPECT_FALSE(rig->Manager().IsGimmickExecuted());
}

class AutoAnswerJapaneseTest : public AutoAnswerTest {
 protected:
  AutoAnswerJapaneseTest() : AutoAnswerTest(LanguageValue::JP) {}
};

TEST_F(AutoAnswerJapaneseTest, TheNoticeIsInJapaneseAndInEnglishWithoutSettings) {
  LoseTheAd();
  OpenDialog();
  autoDialog->Answer(DialogAutoAnswerCallbackItem::ANSWER_MOVIE_ADS);
  EXPECT_EQ(okTitle->text, "確認");
  EXPECT_EQ(okMessage->text, "動画広告の読み込みができません\n時間を空けて再度お試しください");

  // Deleting the settings file between two answers shows that the language is looked up for each
  // notice: the title turns from Japanese to English without a restart.
  std::filesystem::remove(stage.SaveFolder() / "f_config.es3");
  autoDialog->Answer(DialogAutoAnswerCallbackItem::ANSWER_MOVIE_ADS);
  EXPECT_EQ(okTitle->text, "CONFIRM");
}

TEST(AutoAnswerWithoutCollaboratorsTest, MissingDialogsAndVideoDoNothing) {
  StageFixture stage;
  stage.AddRoom("gimmick_code");
  stage.Begin("gimmick_code");
  PuzzleRig rig(stage, PuzzleKind::State, 1, {1}, {}, {}, "gimmick_code");
  rig.Open();
  StageManager& m = stage.Manager();
  // Neither dialog is set here, so the button has nothing to open. The callbacks below are called
  // directly, because no dialog could deliver them.
  m.ButtonClickForAutoAnswerGimmick();
  m.DialogCallbackForAutoAnswer(DialogAutoAnswerCallbackItem::ANSWER_MOVIE_ADS);
  m.DialogCallbackForAutoAnswerShortage(DialogCoinShortageCallbackItem::AUTO_ANSWER_MOVIE_ADS);
  // Paying without coins leads to the shortage dialog, which is not there either. The puzzle has
  // to stay unsolved and the count at 0.
  m.DialogCallbackForAutoAnswer(DialogAutoAnswerCallbackItem::ANSWER_WITH_COINS);  // no coins: the shortage step
  EXPECT_FALSE(rig.Manager().IsGimmickExecuted());
  EXPECT_EQ(LoadSystem(stage.Saves()).systemMyCoins, 0);
}

// ---- restoring in a fresh engine ----

// Five puzzles of a stage scene: two dials (state), a three-letter code
// (passcode), three tiles (sorting), three one-shot switches with a gauge
// (sequence) and a one-key latch with a lamp (passcode).
constexpr const char* kPuzzleScene = R"({
  "format": "kestrova-scene", "version": 1,
  "objects": [
    {"name": "Stage", "components": [{"type": "StageManager"}]},
    {"name": "Dials",
     "components": [{"type": "GimmickManager", "_gimmickId": "gimmick_dials",
                     "_buttonList": ["Dials/D0", "Dials/D1"], "_answerList": [2, 2]}],
     "children": [
       {"name": "D0", "components": [{"type": "TextMesh", "text": "a"},
         {"type": "ButtonAnimator", "_gimmickManager": "Dials", "_buttonIndex": 0, "_useTextMesh": true,
          "_textMesh": "Dials/D0", "_charList": ["a", "b", "c"]}]},
       {"name": "D1", "components": [{"type": "TextMesh", "text": "a"},
         {"type": "ButtonAnimator", "_gimmickManager": "Dials", "_buttonIndex": 1, "_useTextMesh": true,
          "_textMesh": "Dials/D1", "_charList": ["a", "b", "c"]}]}]},
    {"name": "Code",
     "components": [{"type": "GimmickManager", "_gimmickId": "gimmick_code", "_isPasscodeGimmick": true,
                     "_buttonList": ["Code/K0", "Code/K1", "Code/K2", "Code/K3"],
                     "_useOutputList": true, "_outputList": ["Code/Out0", "Code/Out1", "Code/Out2"],
                     "_passcodeList": ["w", "x", "y", "z"], "_defaultPasscodeChar": "_", "_answerList": [3, 2, 1]}],
     "children": [
       {"name": "Out0", "components": [{"type": "TextMesh"}]},
       {"name": "Out1", "components": [{"type": "TextMesh"}]},
       {"name": "Out2", "components": [{"type": "TextMesh"}]},
       {"name": "K0", "components": [{"type": "ButtonAnimator", "_gimmickManager": "Code", "_buttonIndex": 0, "_isOutputButton": true}]},
       {"name": "K1", "components": [{"type": "ButtonAnimator", "_gimmickManager": "Code", "_buttonIndex": 1, "_isOutputButton": true}]},
       {"name": "K2", "components": [{"type": "ButtonAnimator", "_gimmickManager": "Code", "_buttonIndex": 2, "_isOutputButton": true}]},
       {"name": "K3", "components": [{"type": "ButtonAnimator", "_gimmickManager": "Code", "_buttonIndex": 3, "_isOutputButton": true}]}]},
    {"name": "Tiles",
     "components": [{"type": "GimmickManager", "_gimmickId": "gimmick_tiles", "_isSortingGimmick": true,
                     "_buttonList": ["Tiles/T0", "Tiles/T1", "Tiles/T2"], "_answerList": [2, 1, 0]}],
     "children": [
       {"name": "T0", "children": [{"name": "Cap", "transform": {"position": [0, 0, 0]}}],
        "components": [{"type": "ButtonAnimator", "_gimmickManager": "Tiles", "_buttonIndex": 0,
                        "_isSortingButton": true, "_targetObject": "Tiles/T0/Cap"}]},
       {"name": "T1", "children": [{"name": "Cap", "transform": {"position": [1, 0, 0]}}],
        "components": [{"type": "ButtonAnimator", "_gimmickManager": "Tiles", "_buttonIndex": 1,
                        "_isSortingButton": true, "_targetObject": "Tiles/T1/Cap"}]},
       {"name": "T2", "children": [{"name": "Cap", "transform": {"position": [2, 0, 0]}}],
        "components": [{"type": "ButtonAnimator", "_gimmickManager": "Tiles", "_buttonIndex": 2,
                        "_isSortingButton": true, "_targetObject": "Tiles/T2/Cap"}]}]},
    {"name": "Order",
     "components": [{"type": "GimmickManager", "_gimmickId": "gimmick_order", "_isSequenceGimmick": true,
                     "_buttonList": ["Order/O0", "Order/O1", "Order/O2"], "_gimmickGauge": "Order/Gauge",
                     "_answerList": [1, 2, 0]}],
     "children": [
       {"name": "Gauge", "transform": {"scale": [0, 1, 1]}},
       {"name": "O0", "components": [{"type": "TextMesh"},
         {"type": "ButtonAnimator", "_gimmickManager": "Order", "_buttonIndex": 0, "_isUniqueButton": true,
          "_useTextMesh": true, "_textMesh": "Order/O0", "_charList": ["off", "on"]}]},
       {"name": "O1", "components": [{"type": "TextMesh"},
         {"type": "ButtonAnimator", "_gimmickManager": "Order", "_buttonIndex": 1, "_isUniqueButton": true,
          "_useTextMesh": true, "_textMesh": "Order/O1", "_charList": ["off", "on"]}]},
       {"name": "O2", "components": [{"type": "TextMesh"},
         {"type": "ButtonAnimator", "_gimmickManager": "Order", "_buttonIndex": 2, "_isUniqueButton": true,
          "_useTextMesh": true, "_textMesh": "Order/O2", "_charList": ["off", "on"]}]}]},
    {"name": "Latch",
     "components": [{"type": "GimmickManager", "_gimmickId": "gimmick_latch", "_isPasscodeGimmick": true,
                     "_buttonList": ["Latch/Key"], "_useInputLampList": true, "_inputLampList": ["Latch/On"],
                     "_passcodeList": ["!"], "_gimmickLampMesh": "Latch/Lamp", "_answerList": [0]}],
     "children": [
       {"name": "On", "active": false},
       {"name": "Lamp", "components": [{"type": "MeshRenderer"}]},
       {"name": "Key", "components": [{"type": "ButtonAnimator", "_gimmickManager": "Latch", "_isOutputButton": true}]}]}
  ]
})";

// Loads the five-puzzle scene into an engine whose saves lie in the given folder. Two of these,
// one after the other on the same folder, act like quitting the game and starting it again.
class PuzzleSceneEngine {
 public:
  explicit PuzzleSceneEngine(const TempDir& dir)
      : _engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"}) {
    // The scene names its components by type, so each type has to be registered before the text is
    // loaded.
    _engine.Registry().Register<StageManager>();
    _engine.Registry().Register<GimmickManager>();
    _engine.Registry().Register<ButtonAnimator>();
    _loaded = _engine.LoadSceneFromText(kFixtureStageId, kPuzzleScene, "puzzles.scene.json");
    for (const std::string& error : _engine.LastSceneErrors()) ADD_FAILURE() << error;
    StageManager* stage = StageManager::Instance(_engine);
    // Waits until the stage accepts touches, for at most 80 frames or about 1.3 seconds. The limit
    // keeps a stage that never gets ready from hanging the test, and a missing stage ends the loop
    // at once.
    for (int frame = 0; frame < 80 && stage && !stage->IsAvailableTouch(); ++frame) _engine.Step(1.0f / 60.0f);
  }

  bool Loaded() const { return _loaded; }
  StageManager& Stage() { return *StageManager::Instance(_engine); }
  platform::GameObject& Object(const std::string& path) {
    platform::GameObject* object = _engine.Find(path);
    EXPECT_NE(object, nullptr) << path;
    return *object;
  }
  GimmickManager& Puzzle(const std::string& path) { return *Object(path).GetComponent<GimmickManager>(); }
  void Open(const std::string& path) {
    Stage().Gimmick(GimmickEntry(Puzzle(path)._gimmickId), &Object(path), false);
  }
  // Sends press and release straight to the element without stepping a frame, so several taps in a
  // row all happen within the same frame.
  void Tap(const std::string& path) { PuzzleRig::Tap(*Object(path).GetComponent<ButtonAnimator>()); }
  const std::string& Text(const std::string& path) { return Object(path).GetComponent<platform::TextMesh>()->text; }
  glm::vec3 Position(const std::string& path) { return Object(path).GetTransform().LocalPosition(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) _engine.Step(1.0f / 60.0f);
  }

 private:
  platform::Engine _engine;
  bool _loaded = false;
};

TEST(GimmickRestoreTest, AFreshEngineOnTheSameSavesShowsTheSavedInputOnTheElements) {
  TempDir dir;
  {
    // The inner block ends the first engine before the second one opens the same saves, so what
    // the second shows can only come from the files.
    PuzzleSceneEngine first(dir);
    ASSERT_TRUE(first.Loaded());
    // Opening a puzzle makes its record, which the taps below then fill. The latch comes last and
    // is therefore the current puzzle when it is solved.
    for (const char* puzzle : {"Dials", "Code", "Tiles", "Order", "Latch"}) first.Open(puzzle);
    // The taps leave Dials at {1, 2} against {2, 2}, Code with two of its three letters, and Order
    // at {1, 2}, the first two of three steps. Tapping T0 and then T1 swaps these tiles, giving
    // {1, 0, 2}, and the single key solves Latch.
    for (const char* element : {"Dials/D0", "Dials/D1", "Dials/D1", "Code/K1", "Code/K2", "Tiles/T0", "Tiles/T1",
                                "Order/O1", "Order/O2", "Latch/Key"}) {
      first.Tap(element);
    }
    ASSERT_TRUE(first.Puzzle("Latch").IsGimmickExecuted());
    ASSERT_EQ(*first.Puzzle("Tiles").SavedInput(), (Input{1, 0, 2}));
    // 70 frames at 1/60 second are about 1.17 seconds, enough for the one-second feedback of the
    // solved latch to finish before the engine ends.
    first.Step(70);
  }

  PuzzleSceneEngine second(dir);
  ASSERT_TRUE(second.Loaded());
  // No puzzle is opened before the checks, so the elements have to be restored by the puzzles' own
  // start.
  second.Step();
  // Each value is read as text so that labels, positions and scales fit one table. Floats pass
  // through std::to_string on both sides and are thus compared to six decimals: 2/3 as "0.666667".
  struct Shown {
    const char* path;
    std::function<std::string(PuzzleSceneEngine&)> read;
    std::string expected;
  };
  // Dial values 1 and 2 pick "b" and "c" from the character list, and code values 1 and 2 pick "x"
  // and "y". Parts that were not touched are listed too: Out2 keeps the default "_" and O0 stays
  // "off", so restoring must not fill more than was saved.
  const Shown shown[] = {
      {"Dials/D0", [](PuzzleSceneEngine& e) { return e.Text("Dials/D0"); }, "b"},
      {"Dials/D1", [](PuzzleSceneEngine& e) { return e.Text("Dials/D1"); }, "c"},
      {"Code/Out0", [](PuzzleSceneEngine& e) { return e.Text("Code/Out0"); }, "x"},
      {"Code/Out1", [](PuzzleSceneEngine& e) { return e.Text("Code/Out1"); }, "y"},
      {"Code/Out2", [](PuzzleSceneEngine& e) { return e.Text("Code/Out2"); }, "_"},
      {"Tiles/T0/Cap", [](PuzzleSceneEngine& e) { return std::to_string(e.Position("Tiles/T0/Cap").x); },
       std::to_string(1.0f)},
      {"Tiles/T1/Cap", [](PuzzleSceneEngine& e) { return std::to_string(e.Position("Tiles/T1/Cap").x); },
       std::to_string(0.0f)},
      {"Order/O0", [](PuzzleSceneEngine& e) { return e.Text("Order/O0"); }, "off"},
      {"Order/O1", [](PuzzleSceneEngine& e) { return e.Text("Order/O1"); }, "on"},
      {"Order/O2", [](PuzzleSceneEngine& e) { return e.Text("Order/O2"); }, "on"},
      {"Order/Gauge",
       [](PuzzleSceneEngine& e) { return std::to_string(e.Object("Order/Gauge").GetTransform().LocalScale().x); },
       std::to_string(2.0f / 3.0f)},
      {"Latch/On", [](PuzzleSceneEngine& e) { return std::string(e.Object("Latch/On").ActiveSelf() ? "on" : "off"); },
       "on"},
  };
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.path);
    EXPECT_EQ(s.read(second), s.expected);
  }
  // The tapped flag has to come back along with the label. Otherwise a one-shot switch could be
  // pressed a second time after a restart.
  EXPECT_TRUE(second.Object("Order/O1").GetComponent<ButtonAnimator>()->_isUniqueButtonTapped);
  EXPECT_FALSE(second.Object("Order/O0").GetComponent<ButtonAnimator>()->_isUniqueButtonTapped);
  EXPECT_TRUE(second.Puzzle("Latch").IsGimmickExecuted()) << "solved before, solved now";
  EXPECT_EQ(second.Object("Latch/Lamp").GetComponent<platform::MeshRenderer>()->material.color, kCorrectLamp);
  EXPECT_FALSE(second.Puzzle("Dials").IsGimmickExecuted());

  // A solved puzzle's elements refuse presses.
  second.Open("Latch");
  // Emptying the input first makes a refused press visible: an accepted one would leave {0}.
  second.Puzzle("Latch").ResetInput(true);
  // Touch has to be on here, or the press could be refused for that reason and not because the
  // puzzle is solved.
  ASSERT_TRUE(second.Stage().IsAvailableTouch());
  second.Tap("Latch/Key");
  EXPECT_EQ(*second.Puzzle("Latch").SavedInput(), Input{});
}

// ---- scene checks ----

// A scene with one puzzle "P" over three elements and one label; `fields`
// completes the puzzle's component.
std::string OnePuzzleScene(const std::string& fields) {
  // The text stops inside the component's braces so that `fields` can be added to it. The puzzle
  // is the first component of the first object, which is why the expected errors begin with
  // objects[0].components[0].
  std::string scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "P", "components": [{"type": "GimmickManager", "_gimmickId": "gimmick_p")";
  // The comma is added only when something follows, since JSON allows none before a closing brace.
  if (!fields.empty()) scene += ", " + fields;
  scene += R"(}],
     "children": [
       {"name": "L0", "components": [{"type": "TextMesh"}]},
       {"name": "B0", "components": [{"type": "ButtonAnimator", "_gimmickManager": "P", "_buttonIndex": 0}]},
       {"name": "B1", "components": [{"type": "ButtonAnimator", "_gimmickManager": "P", "_buttonIndex": 1}]},
       {"name": "B2", "components": [{"type": "ButtonAnimator", "_gimmickManager": "P", "_buttonIndex": 2}]}]}]})";
  return scene;
}

TEST(GimmickSceneCheckTest, ConfigurationErrorsNameTheFieldPath) {
  struct Case {
    const char* name;
    std::string fields;
    std::string error;  // "" = the scene loads
  };
  // The cases share these beginnings. `three` has no leading comma, so each case adds its own
  // before the fields that come after it.
  const std::string three = R"("_buttonList": ["P/B0", "P/B1", "P/B2"])";
  const std::string passcode = R"("_isPasscodeGimmick": true, )" + three;
  // The failing cases are paired with near ones that load. Three elements need three answer
  // entries in a state puzzle, whatever the values. Passcode and sequence answers name elements,
  // so with three of them 2 is accepted while 3 and -1 are not. A sequence may also repeat an
  // element and be longer than the list, as {2, 0, 1, 1} is.
  const Case cases[] = {
      {"no answer", three, "objects[0].components[0]._answerList: a puzzle needs an answer"},
      {"state with more elements than answer entries", three + R"(, "_answerList": [1, 1])",
       "objects[0].components[0]._buttonList: 3 elements but only 2 answer entries"},
      {"state with one entry per element", three + R"(, "_answerList": [1, 1, 7])", ""},
      {"passcode without a display", passcode + R"(, "_answerList": [0, 1])",
       "objects[0].components[0]._useOutputList: a passcode puzzle needs a display"},
      {"passcode with an empty display", passcode + R"(, "_useOutputList": true, "_answerList": [0, 1])",
       "objects[0].components[0]._outputList: the passcode display in use is empty"},
      {"passcode answer past the elements",
       passcode + R"(, "_useOutputList": true, "_outputList": ["P/L0"], "_answerList": [0, 3])",
       "objects[0].components[0]._answerList[1]: answer value 3 names no element"},
      {"valid passcode", passcode + R"(, "_useOutputList": true, "_outputList": ["P/L0"], "_answerList": [2])", ""},
      {"sequence answer below zero", R"("_isSequenceGimmick": true, )" + three + R"(, "_answerList": [0, -1, 2])",
       "objects[0].components[0]._answerList[1]: answer value -1 names no element"},
      {"valid sequence", R"("_isSequenceGimmick": true, )" + three + R"(, "_answerList": [2, 0, 1, 1])", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case has its own folder and engine, so neither saves nor errors carry over from the
    // case before.
    TempDir dir;
    platform::Engine engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"});
    // The scene has no StageManager, so only the two types it uses are registered; the checks have
    // to work while the scene loads, without a running stage.
    engine.Registry().Register<GimmickManager>();
    engine.Registry().Register<ButtonAnimator>();
    const bool loaded = engine.LoadSceneFromText("Puzzle", OnePuzzleScene(c.fields), "puzzle.scene.json");
    // Joining the errors lets the expected one stand anywhere among several, and gives the reason
    // in the failure message when a valid scene is refused.
    std::string errors;
    for (const std::string& e : engine.LastSceneErrors()) errors += e + "\n";
    if (c.error.empty()) {
      EXPECT_TRUE(loaded) << errors;
    } else {
      EXPECT_FALSE(loaded);
      // The name passed to the load has to appear in the errors too, so that a message tells which
      // scene file to look in.
      EXPECT_THAT(errors, HasSubstr("puzzle.scene.json"));
      EXPECT_THAT(errors, HasSubstr(c.error));
    }
  }
}

}  // namespace
}  // namespace kestrova::test
