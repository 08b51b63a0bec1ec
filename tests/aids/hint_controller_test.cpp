// The hint page on a stage built in code, driven by taps on its buttons
// through the engine's input queue. The coin dialogs are stand-ins that
// record what they were asked and answer as the player would; the video is
// the desktop's own, watched and closed by taps.
#include "aids/hint_controller.h"
#include "aids/register_components.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coins/coin_rules.h"
#include "progress/global_records.h"
#include "stage/stage_fixture.h"
#include "support/desktop_video.h"

namespace kestrova {
namespace {

// Show stores the handler without calling it, so a test can look at the request first and then run
// the controller's continuation through Choose.
class UnlockDialogStub : public platform::Component, public UnlockHintDialogHook {
  KESTROVA_COMPONENT_NO_FIELDS("UnlockDialogStub")
 public:
  void Show(bool isAnswer, int unlockAllTotalCoins, Handler handler) override {
    shown = true;
    lastIsAnswer = isAnswer;
    lastTotal = unlockAllTotalCoins;
    _handler = std::move(handler);
    ++showCount;
  }
  void Hide() override { shown = false; }
  // The player's choice: the buttons that end the dialog hide it first.
  void Choose(DialogUnlockHintCallbackItem result) {
    // A failed assertion here returns from Choose alone; the calling test records the failure and
    // goes on with its next line.
    ASSERT_TRUE(shown) << "the unlock dialog is not shown";
    // The video choice leaves the dialog up, because a video may not be available. A test that
    // finds it hidden afterwards has therefore seen the controller call Hide.
    if (result != DialogUnlockHintCallbackItem::UNLOCK_MOVIE_ADS) shown = false;
    // Works on a copy, since the handler may lead to another Show, which replaces _handler while
    // the old one is still running.
    const Handler handler = _handler;
    handler(result);
  }
  bool shown = false;
  bool lastIsAnswer = false;
  // -1 is no possible price, so it marks that Show has not been called yet.
  int lastTotal = -1;
  // Lets a test prove that a tap opened no further dialog, which the shown flag alone could not
  // tell.
  int showCount = 0;

 private:
  Handler _handler;
};

// Choose neither checks nor clears the shown flag, so when it turns false after a choice, it was
// the controller that called Hide.
class ShortageDialogStub : public platform::Component, public CoinShortageDialogHook {
  KESTROVA_COMPONENT_NO_FIELDS("ShortageDialogStub")
 public:
  void Show(DialogCoinShortageType t, Handler handler) override {
    shown = true;
    type = t;
    _handler = std::move(handler);
  }
  void Hide() override { shown = false; }
  void Choose(DialogCoinShortageCallbackItem result) {
    const Handler handler = _handler;
    handler(result);
  }
  bool shown = false;
  std::optional<DialogCoinShortageType> type;

 private:
  Handler _handler;
};

// Four hints: a first one without pinpoint, the key, the door (with an
// answer and a second pinpoint) and a hint-only last one.
const std::string kTable =
    "intro\tt\tT\t始め\tStart here\t\t\t\t\n"
    "key\tt\tT\t鍵\tFind the key\t植木鉢\tIn the plant pot\tke_key\t\n"
    "door\tt\tT\t扉\tOpen the door\\n@room01\\t+2\t番号\tThe code is 3852\tke_door\tgimmick_door\n"
    "end\tt\tT\t外へ\tWalk out\t\t\tke_exit\t\n";

// GoogleTest builds a new fixture object for each test, so the page, the counters and the pointers
// start afresh. The raw pointers below own nothing; they refer to objects and components created
// through the stage's engine.
class HintPageTest : public ::testing::Test {
 protected:
  HintPageTest() {
    platform::Engine& engine = stage.Engine();
    RegisterAidsComponents(engine.Registry());  // the list copies the cell templates
    platform::GameObject& dialogs = engine.CreateObject("Dialogs");
    unlock = &dialogs.AddChild("Unlock").AddComponent<UnlockDialogStub>();
    shortage = &dialogs.AddChild("Shortage").AddComponent<ShortageDialogStub>();

    platform::GameObject& page = engine.CreateObject("HintCanvas");
    hintCanvas = &page.AddComponent<platform::Canvas>();
    // Starts hidden, so a test that later finds the canvas enabled knows that the page was opened
    // by what it did.
    hintCanvas->SetEnabled(false);
    // Has to exist before the first AddButton call, which copies this pointer into the button's
    // binding.
    hints = &page.AddComponent<HintController>();
    hints->_hintCanvas.Set(hintCanvas);
    // The controller gets the dialog's object, not the stub's type, so it reaches the stub through
    // the hook interface that a real dialog would implement too.
    hints->_dialogUnlockHintController.Set(&unlock->GetGameObject());
    hints->_dialogCoinShortageController.Set(&shortage->GetGameObject());

    platform::GameObject& tabs = page.AddChild("Tabs");
    platform::RectTransform& tabsRect = tabs.AddComponent<platform::RectTransform>();
    tabsRect.SetAnchors({0, 0}, {1, 1});
    tabsRect.SetSizeDelta({0, 0});
    hints->HintButtonArea.Set(&tabs);
    hintTab = &AddButton(tabs, "HintTab", "HintDetail", {-100, 300});
    answerTab = &AddButton(tabs, "AnswerTab", "AnswerDetail", {100, 300});
    close = &AddButton(page, "Close", "Close", {180, 360});

    platform::GameObject& list = page.AddChild("Scroller");
    frame = &list.AddComponent<platform::RectTransform>();
    frame->SetAnchors({0, 0}, {1, 1});
    frame->SetOffsetMin({0, 0});
    // The -200 leaves room for the tabs above the list. The test for a hint without answer expects
    // this value to change while the tabs are hidden and to come back with them.
    frame->SetOffsetMax({0, -200});
    scroller = &list.AddComponent<platform::RecyclingListView>();
    platform::GameObject& content = list.AddChild("Content");
    content.AddComponent<platform::RectTransform>();
    scroller->content.Set(&content);
    hints->scroller.Set(scroller);
    hints->_scrollerRectTransform.Set(frame);

    platform::GameObject& templates = page.AddChild("Templates");
    // The templates serve as models for the list's cells; under an inactive parent they do not
    // appear on the page themselves.
    templates.SetActive(false);
    platform::GameObject& textCell = templates.AddChild("Text");
    textCell.AddComponent<platform::RectTransform>().SetSizeDelta({400, 40});
    auto& textView = textCell.AddComponent<HintTextCellView>();
    platform::GameObject& textObject = textCell.AddChild("Text");
    textObject.AddComponent<platform::RectTransform>().SetSizeDelta({400, 40});
    textView.textBuffer.Set(&textObject.AddComponent<platform::Text>());
    platform::GameObject& imageCell = templates.AddChild("Image");
    imageCell.AddComponent<platform::RectTransform>();
    auto& imageView = imageCell.AddComponent<HintImageCellView>();
    imageView._image.Set(&imageCell.AddChild("Picture").AddComponent<platform::Image>());
    // The mark is a separate child with its own rect, so that it can be placed over the picture
    // and switched on or off by itself.
    imageView._markImage.Set(&imageCell.AddChild("Mark").AddComponent<platform::RectTransform>());
    platform::GameObject& itemCell = templates.AddChild("Item");
    itemCell.AddComponent<platform::RectTransform>();
    itemCell.AddComponent<HintItemImageCellView>()._image.Set(&itemCell.AddChild("Picture").AddComponent<platform::Image>());
    hints->_cellViewPrefabText.Set(&textCell);
    hints->_cellViewPrefabImage.Set(&imageCell);
    hints->_cellViewPrefabItemImage.Set(&itemCell);

    // The stage's own hint button, in its header.
    platform::GameObject& header = engine.CreateObject("Header");
    header.AddComponent<platform::Canvas>();
    hintButton = &AddButton(header, "HintButton", "PinpointHint", {-180, 360});

    // The page is handed to the stage manager before Begin, so the stage already knows it when it
    // starts.
    stage.Manager()._hintController.Set(&page);
    stage.AddRoom("r01");
    stage.Begin("r01");
    video.LetTheAdLoad();
    stage.Manager().GetHintItems().Assign(ParseHintTable(kTable), "test/hints");
    SaveSystem system = LoadSystem(stage.Saves());
    system.systemConfirmforPinpointHintTutorial = true;  // the first-use notice was seen
    SaveSystemRecord(stage.Saves(), system);
  }

  // Taps go through the input queue, so each button gets a rect and an image as well as its
  // binding. The two tabs are 80 wide and sit 200 apart, so they do not overlap.
  platform::GameObject& AddButton(platform::GameObject& parent, const std::string& name, const std::string& action,
                                  glm::vec2 position) {
    platform::GameObject& button = parent.AddChild(name);
    button.AddComponent<platform::RectTransform>().SetAnchoredPosition(position);
    button.GetComponent<platform::RectTransform>()->SetSizeDelta({80, 60});
    button.AddComponent<platform::Image>();
    HintButton& binding = button.AddComponent<HintButton>();
    binding._hintController.Set(hints);
    binding.action = action;
    return button;
  }

  void Tap(const platform::GameObject& button) {
    // A tap that finds no target ends this helper before time is played; the test itself continues
    // with the failure recorded.
    ASSERT_TRUE(stage.Engine().Input().TapObject(button));
    stage.Play(0.5f);  // the page lays itself out
  }
  void SetCoins(int coins) {
    // Loads the whole record and changes one field, so that the notice flag set in the constructor
    // survives.
    SaveSystem system = LoadSystem(stage.Saves());
    system.systemMyCoins = coins;
    SaveSystemRecord(stage.Saves(), system);
  }
  int Coins() { return LoadSystem(stage.Saves()).systemMyCoins; }
  // Moves the stage on to a later hint. With no event executed the current hint is key, after
  // ke_key it is door, and after ke_key and ke_door it is end.
  void Executed(const std::string& id) { stage.Manager().AddKeyEventInSaveData(id, true, true); }
  // The texts the page shows, in order.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& item : hints->Data()) {
      // The kind is checked before the cast, because the list also holds pictures, which have no
      // hintText.
      if (item->kind == HintDetailItem::Kind::Text) texts.push_back(static_cast<const HintDetailText&>(*item).hintText);
    }
    return texts;
  }

  // Declared before video, whose initializer needs stage.Engine(). Members are built in
  // declaration order and destroyed in reverse, so the stage also outlives the video.
  test::StageFixture stage;
  UnlockDialogStub* unlock = nullptr;
  ShortageDialogStub* shortage = nullptr;
  test::DesktopVideo video{stage.Engine()};
  platform::Canvas* hintCanvas = nullptr;
  HintController* hints = nullptr;
  platform::RectTransform* frame = nullptr;
  platform::RecyclingListView* scroller = nullptr;
  platform::GameObject* hintButton = nullptr;
  platform::GameObject* hintTab = nullptr;
  platform::GameObject* answerTab = nullptr;
  platform::GameObject* close = nullptr;
};

// The no-break space (U+00A0) that the page's texts carry between words. The table's "Find the
// key" has ordinary blanks, so an expected text has to be joined with this instead.
constexpr const char* kNbsp = "\u00A0";

TEST_F(HintPageTest, LockedCurrentHintOpensTheUnlockDialogWithTheUnlockAllPrice) {
  Executed("ke_key");
  Tap(*hintButton);
  EXPECT_EQ(hints->CurrentHintId(), "door");
  ASSERT_TRUE(unlock->shown);
  // The price covers the whole table, not just the current hint. The intro and end rows have no
  // answer and count once each; key and door count twice, which makes 6.
  EXPECT_FALSE(unlock->lastIsAnswer);
  // Locked: 4 hints and 2 answers, 6 x 0.8 = 4.8.
  EXPECT_EQ(unlock->lastTotal, 5);
  // The page itself stays closed until the hint is unlocked.
  EXPECT_FALSE(hintCanvas->IsEnabled());
}

// Two coins pay for exactly two unlocks: the hint takes the balance from 2 to 1, the answer from 1
// to 0.
TEST_F(HintPageTest, ACoinUnlocksTheHintAndTheAnswerAndBothAreSaved) {
  SetCoins(2);
  Tap(*hintButton);
  ASSERT_EQ(hints->CurrentHintId(), "key");
  unlock->Choose(DialogUnlockHintCallbackItem::UNLOCK_WITH_COINS);
  stage.Play(0.5f);
  EXPECT_EQ(Coins(), 1);
  EXPECT_TRUE(stage.Manager().IsHintUnlock("key"));
  EXPECT_TRUE(hintCanvas->IsEnabled());
  EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("Find") + kNbsp + "the" + kNbsp + "key"}));
  // 0 stands for the hint page and 1 for the answer page, as the check after the answer tab shows.
  EXPECT_EQ(hints->LastSelectedDisplay(), 0);

  Tap(*answerTab);
  ASSERT_TRUE(unlock->shown);
  EXPECT_TRUE(unlock->lastIsAnswer);
  unlock->Choose(DialogUnlockHintCallbackItem::UNLOCK_WITH_COINS);
  stage.Play(0.5f);
  EXPECT_EQ(Coins(), 0);
  EXPECT_TRUE(stage.Manager().IsAnswerUnlock("key"));
  EXPECT_EQ(hints->LastSelectedDisplay(), 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("In") + kNbsp + "the" + kNbsp + "plant" + kNbsp + "pot"}));

  // What a later stage start reads back from the hints file.
  const auto saved = stage.Saves().Load<std::vector<SaveHint>>("hints", "f_" + stage.StageId() + "_hints.es3");
  ASSERT_TRUE(saved.has_value());
  // Both unlocks must end up in one record for key, not in two. The size is asserted first because
  // the next line indexes the vector.
  ASSERT_EQ(saved->size(), 1u);
  EXPECT_EQ((*saved)[0], (SaveHint{"key", true, true}));
}

// With a balance of 0 the coin choice must lead to the second dialog, leaving both the lock and
// the balance as they were.
TEST_F(HintPageTest, TooFewCoinsOpensTheShortageDialogAndTakesNothing) {
  SetCoins(0);
  Tap(*hintButton);
  unlock->Choose(DialogUnlockHintCallbackItem::UNLOCK_WITH_COINS);
  ASSERT_TRUE(shortage->shown);
  EXPECT_EQ(shortage->type, DialogCoinShortageType::SHORTAGE_HINT);
  EXPECT_FALSE(stage.Manager().IsHintUnlock("key"));
  EXPECT_EQ(Coins(), 0);
  // The shortage dialog's video unlocks the one hint.
  shortage->Choose(DialogCoinShortageCallbackItem::UNLOCK_HINT_MOVIE_ADS);
  // Checked before the video is watched: the dialog has to go when the video starts, not when it
  // ends.
  EXPECT_FALSE(shortage->shown);
  video.Watch();
  stage.Play(0.5f);
  EXPECT_TRUE(stage.Manager().IsHintUnlock("key"));
  EXPECT_TRUE(hintCanvas->IsEnabled());
}

TEST_F(HintPageTest, AWatchedVideoUnlocksAndAMissingOneLeavesTheHintLocked) {
  video.SetAvailable(stage.Manager(), false);
  Tap(*hintButton);
  unlock->Choose(DialogUnlockHintCallbackItem::UNLOCK_MOVIE_ADS);
  EXPECT_FALSE(video.IsShown());
  // The failed request is counted in the ad slot, and the lock stays as it was.
  EXPECT_EQ(stage.Manager().AdSlot().AdErrorCount(), 1);
  EXPECT_TRUE(unlock->shown);  // the dialog stays while no video plays
  EXPECT_FALSE(stage.Manager().IsHintUnlock("key"));

  video.SetAvailable(stage.Manager(), true);
  // The first choice left the dialog open, so the same handler can be used again without another
  // tap on the hint button.
  unlock->Choose(DialogUnlockHintCallbackItem::UNLOCK_MOVIE_ADS);
  EXPECT_TRUE(video.IsShown());
  EXPECT_EQ(stage.Manager().AdSlot().SavedMovieAdsRequestType(), MovieAdsRequestType::MOVIE_ADS_UNLOCK_HINT);
  EXPECT_FALSE(unlock->shown);
  video.Watch();
  stage.Play(0.5f);
  EXPECT_TRUE(stage.Manager().IsHintUnlock("key"));
  // The video was requested for the hint, so the answer of the same row has to stay locked.
  EXPECT_FALSE(stage.Manager().IsAnswerUnlock("key"));
  EXPECT_TRUE(hintCanvas->IsEnabled());
}

// Nine coins are more than the price of 5, so the balance of 4 shows that the discounted price was
// taken, and taken once.
TEST_F(HintPageTest, UnlockAllPaysTheDiscountedPriceOnce) {
  SetCoins(9);
  Tap(*hintButton);
  ASSERT_EQ(unlock->lastTotal, 5);
  unlock->Choose(DialogUnlockHintCallbackItem::UNLOCK_ALL_WITH_COINS);
  stage.Play(0.5f);
  EXPECT_EQ(Coins(), 4);
  for (const char* id : {"intro", "key", "door", "end"}) {
    EXPECT_TRUE(stage.Manager().IsHintUnlock(id)) << id;
    // This holds for intro and end as well, although their rows have no answer text.
    EXPECT_TRUE(stage.Manager().IsAnswerUnlock(id)) << id;
  }
  // Everything open: the answer tab switches at once, without a dialog.
  const int dialogs = unlock->showCount;
  Tap(*answerTab);
  EXPECT_EQ(unlock->showCount, dialogs);
  EXPECT_EQ(hints->LastSelectedDisplay(), 1);
}

TEST_F(HintPageTest, TabsSwitchPagesAndTheSameHintIsNotReloaded) {
  // Unlocks through the manager directly, so no coin, dialog or video takes part and the load
  // counts come from the taps alone.
  stage.Manager().UnlockHint("key");
  stage.Manager().UnlockAnswer("key");
  Tap(*hintButton);
  ASSERT_TRUE(hintCanvas->IsEnabled());
  const int loads = hints->LoadCount();
  Tap(*answerTab);
  EXPECT_EQ(hints->LastSelectedDisplay(), 1);
  Tap(*hintTab);
  EXPECT_EQ(hints->LastSelectedDisplay(), 0);
  // Each of the two tab switches loads the page once. The count is compared with the value taken
  // after opening, so loads made during opening do not matter.
  EXPECT_EQ(hints->LoadCount(), loads + 2);

  Tap(*close);
  EXPECT_FALSE(hintCanvas->IsEnabled());
  const int beforeReopen = hints->LoadCount();
  Tap(*hintButton);
  EXPECT_TRUE(hintCanvas->IsEnabled());
  EXPECT_EQ(hints->LoadCount(), beforeReopen);  // same hint: the page keeps what it showed
}

TEST_F(HintPageTest, AHintWithoutAnswerHidesTheTabsAndGivesTheListTheirPlace) {
  // Both events are needed to reach end, the one row after key that has no answer.
  for (const char* id : {"ke_key", "ke_door"}) Executed(id);
  stage.Manager().UnlockHint("end");
  Tap(*hintButton);
  ASSERT_EQ(hints->CurrentHintId(), "end");
  EXPECT_FALSE(hints->HintButtonArea.Get()->ActiveSelf());
  EXPECT_FLOAT_EQ(frame->OffsetMax().y, HintController::kNoTabsScrollerTop);

  // Passing false takes ke_door back while ke_key stays executed, so the current hint returns from
  // end to door, which has an answer.
  stage.Manager().AddKeyEventInSaveData("ke_door", false, true);
  stage.Manager().UnlockHint("door");
  Tap(*close);
  Tap(*hintButton);
  ASSERT_EQ(hints->CurrentHintId(), "door");
  EXPECT_TRUE(hints->HintButtonArea.Get()->ActiveSelf());
  EXPECT_FLOAT_EQ(frame->OffsetMax().y, -200.0f);
}

// The door hint is one text in the table but becomes two cells: the paragraph, and the room
// picture requested by its @room01 part with mark number 2.
TEST_F(HintPageTest, CellsGetTheirSizesAndTheRoomPictureItsMark) {
  Executed("ke_key");
  stage.Manager().UnlockHint("door");
  Tap(*hintButton);
  // Asserted, not just expected, because the lines below index both entries.
  ASSERT_EQ(hints->Data().size(), 2u);
  // The paragraph measured itself in the first pass; the picture has its fixed size.
  EXPECT_GT(hints->Data()[0]->cellSize, 0.0f);
  // A text cell is its measured height plus a fixed extra, so the list can only give the right
  // size once the paragraph has been measured.
  EXPECT_FLOAT_EQ(hints->GetCellViewSize(*scroller, 0), hints->Data()[0]->cellSize + HintController::kTextCellExtra);
  EXPECT_FLOAT_EQ(hints->GetCellViewSize(*scroller, 1), HintController::kImageCellSize);
  EXPECT_FALSE(hints->IsCalculatingLayout());
  const auto& room = static_cast<const HintDetailImage&>(*hints->Data()[1]);
  // Mark numbers count from 1 while the position list counts from 0, so mark 2 is compared with
  // marks[1] below.
  EXPECT_EQ(room.hintMarkImageIndex, 2);
  // The list may have no cell for an entry, so the pointer is checked before use. The view found
  // on it belongs to the list's copy, not to the template.
  platform::GameObject* cell = scroller->GetCellViewAtDataIndex(1);
  ASSERT_NE(cell, nullptr);
  auto* view = cell->GetComponent<HintImageCellView>();
  ASSERT_NE(view, nullptr);
  const auto& marks = stage.Manager().GetMarkPositionList();
  ASSERT_GE(marks.size(), 2u);
  EXPECT_TRUE(view->_markImage.Get()->GetGameObject().ActiveSelf());
  EXPECT_EQ(view->_markImage.Get()->anchoredPosition, marks[1]);
}

TEST_F(HintPageTest, TheFirstPressSavesTheNoticeFlag) {
  SaveSystem system = LoadSystem(stage.Saves());
  // Undoes what the constructor saved, so that this tap counts as the first one. It has to be
  // stored before the tap, since the controller reads the saved record.
  system.systemConfirmforPinpointHintTutorial = false;
  SaveSystemRecord(stage.Saves(), system);
  Tap(*hintButton);
  EXPECT_TRUE(LoadSystem(stage.Saves()).systemConfirmforPinpointHintTutorial);
  EXPECT_TRUE(unlock->shown);  // without a notice dialog the hint follows at once
}

// One row of the price table: the number of locked entries and the coins expected for unlocking
// them all.
struct PriceCase {
  int locked;
  int price;
};

// The price is a plain calculation, so this test needs no stage, saves or page.
TEST(UnlockAllPrice, DiscountRoundsHalvesToEvenAndIsClamped) {
  // At 0.8 coins each, 3 locked give 2.4 and cost 2, while 4 give 3.2 and cost 3. Nothing locked
  // would give 0 and is raised to 1; 38 give 30.4 and cost 30, and 50 would give 40 but are held
  // at 30.
  for (const PriceCase c : {PriceCase{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {10, 8}, {12, 10}, {13, 10},
                            {38, 30}, {50, 30}}) {
    // The message names the row, since the loop would otherwise report each mismatch from the same
    // place.
    EXPECT_EQ(CalculateUnlockAllHintsTotalCoins(c.locked, 0), c.price) << c.locked << " locked";
  }
}

}  // namespace
}  // namespace kestrova
