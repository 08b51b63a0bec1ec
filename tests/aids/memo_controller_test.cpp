// The memo screen as the player uses it: unlocking it for coins or a video,
// opening and closing it, switching pages, and drawing with the finger
// through the engine's pointer queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memo_rig.h"

namespace kestrova::test {
namespace {

using ::testing::IsEmpty;

// Pixels are packed as red, green, blue, alpha from the highest byte down, so a transparent pixel
// here is zero in its colour bytes too.
constexpr std::uint32_t kTransparent = 0x00000000u;
constexpr std::uint32_t kBlackPixel = 0x000000FFu;
constexpr std::uint32_t kRedPixel = 0xFF0000FFu;
constexpr std::uint32_t kBluePixel = 0x0000FFFFu;
constexpr std::uint32_t kYellowPixel = 0xFFEB04FFu;

// ---- unlocking ----

struct UnlockCase {
  const char* name;
  int coins;
  int coinsAfter;
  bool unlocked;
  bool shortageShown;
  std::vector<std::string> sounds;  // after the dialog's answer
};

class MemoUnlockWithCoins : public ::testing::TestWithParam<UnlockCase> {};

// A press on a locked memo only asks; the unlock happens in the dialog's answer. After it, coins,
// memo and message must agree: either they all change, or none does and the shortage dialog
// appears.
TEST_P(MemoUnlockWithCoins, TakesThePriceOnlyWhenTheBalanceSuffices) {
  const UnlockCase& c = GetParam();
  MemoRig rig;
  rig.SetCoins(c.coins);
  rig.controller->ButtonClickForMemo();
  ASSERT_TRUE(rig.unlockDialog->shown);
  EXPECT_FALSE(rig.controller->IsMemoShown());
  EXPECT_EQ(rig.sounds.Played(), std::vector<std::string>{"button_switch12"});
  rig.sounds.Clear();

  rig.unlockDialog->Answer(DialogUnlockMemoCallbackItem::UNLOCK_WITH_COINS);
  EXPECT_EQ(rig.Coins(), c.coinsAfter);
  EXPECT_EQ(rig.Unlocked(), c.unlocked);
  EXPECT_EQ(rig.controller->IsMemoShown(), c.unlocked);
  EXPECT_EQ(rig.shortage->shownType.has_value(), c.shortageShown);
  if (c.shortageShown) {
    EXPECT_EQ(*rig.shortage->shownType, DialogCoinShortageType::SHORTAGE_MEMO);
  }
  EXPECT_EQ(rig.sounds.Played(), c.sounds);
  EXPECT_EQ(rig.okDialog->IsShown(), c.unlocked);
  if (c.unlocked) {
    EXPECT_EQ(rig.okMessage->text, "Memo has been unlocked.");
  }
  EXPECT_FALSE(rig.video.IsShown());
}

// The price is two coins: 2 leaves 0 and 5 leaves 3. A single coin is not taken in part payment
// but stays.
INSTANTIATE_TEST_SUITE_P(Prices, MemoUnlockWithCoins,
                         ::testing::Values(UnlockCase{"ExactlyTheTwoCoins", 2, 0, true, false, {"suzu2"}},
                                           UnlockCase{"MoreThanEnough", 5, 3, true, false, {"suzu2"}},
                                           UnlockCase{"OneCoinShort", 1, 1, false, true, {"button_switch12"}},
                                           UnlockCase{"NoCoins", 0, 0, false, true, {"button_switch12"}}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST(MemoUnlock, TheVideoRouteFromEitherDialogUnlocksOnlyOnceTheRewardArrives) {
  for (const bool fromShortage : {false, true}) {
    SCOPED_TRACE(fromShortage ? "from the shortage dialog" : "from the unlock dialog");
    MemoRig rig;
    // One coin is below the price, which brings up the shortage dialog in the second pass and
    // shows at the end that the video took nothing.
    rig.SetCoins(1);
    rig.controller->ButtonClickForMemo();
    if (fromShortage) {
      rig.unlockDialog->Answer(DialogUnlockMemoCallbackItem::UNLOCK_WITH_COINS);
      ASSERT_TRUE(rig.shortage->shownType.has_value());
      rig.shortage->Answer(DialogCoinShortageCallbackItem::UNLOCK_MEMO_MOVIE_ADS);
      EXPECT_FALSE(rig.shortage->shownType.has_value()) << "the shortage dialog stays over the video";
    } else {
      rig.unlockDialog->Answer(DialogUnlockMemoCallbackItem::UNLOCK_MOVIE_ADS);
      EXPECT_FALSE(rig.unlockDialog->shown) << "the unlock dialog stays over the video";
    }
    EXPECT_TRUE(rig.video.IsShown());
    EXPECT_EQ(rig.stage.Manager().AdSlot().SavedMovieAdsRequestType(), MovieAdsRequestType::MOVIE_ADS_UNLOCK_MEMO);
    EXPECT_FALSE(rig.Unlocked()) << "unlocked before the video paid out";
    rig.video.Watch();
    EXPECT_TRUE(rig.Unlocked());
    EXPECT_TRUE(rig.controller->IsMemoShown());
    EXPECT_EQ(rig.Coins(), 1) << "the video route took coins";
  }
}

TEST(MemoUnlock, AVideoThatCannotStartSaysSoAndLeavesTheMemoLocked) {
  MemoRig rig;
  rig.video.SetAvailable(rig.stage.Manager(), false);
  rig.controller->ButtonClickForMemo();
  rig.unlockDialog->Answer(DialogUnlockMemoCallbackItem::UNLOCK_MOVIE_ADS);
  // A video that starts closes this dialog; one that cannot start leaves it open, with the message
  // shown as well.
  EXPECT_TRUE(rig.unlockDialog->shown);
  EXPECT_TRUE(rig.okDialog->IsShown());
  EXPECT_EQ(rig.okMessage->text, "Ads could not be loaded.\nPlease try again.");
  EXPECT_FALSE(rig.Unlocked());
  EXPECT_FALSE(rig.controller->IsMemoShown());
}

TEST(MemoUnlock, CancelAndAClosedTouchGateDoNothing) {
  MemoRig rig;
  rig.SetCoins(3);
  // With the gate closed the press must be dropped before its sound is played, not merely before
  // the dialog opens.
  rig.stage.Manager().SetAvailableTouch(false);
  rig.controller->ButtonClickForMemo();
  EXPECT_FALSE(rig.unlockDialog->shown);
  EXPECT_THAT(rig.sounds.Played(), IsEmpty());
  rig.stage.Manager().SetAvailableTouch(true);
  rig.controller->ButtonClickForMemo();
  rig.unlockDialog->Answer(DialogUnlockMemoCallbackItem::CANCEL);
  EXPECT_EQ(rig.Coins(), 3);
  EXPECT_FALSE(rig.Unlocked());
  EXPECT_FALSE(rig.controller->IsMemoShown());
}

TEST(MemoUnlock, PageOneDrawsNothingUntilTheUnlockedMessageIsDismissed) {
  MemoRig rig;
  rig.SetCoins(2);
  rig.controller->ButtonClickForMemo();
  rig.unlockDialog->Answer(DialogUnlockMemoCallbackItem::UNLOCK_WITH_COINS);
  // The memo is up already, but page 1 stays inactive until the message is dismissed, so that the
  // dismissing tap is not taken for drawing. Running a frame would expose a page that activates
  // too early.
  rig.stage.Step();
  EXPECT_FALSE(rig.Page(0).isShowing);
  EXPECT_FALSE(rig.areas[0]->IsEnabled());
  rig.Tap(*rig.okButton);
  EXPECT_FALSE(rig.okDialog->IsShown());
  EXPECT_TRUE(rig.Page(0).isShowing);
  EXPECT_TRUE(rig.areas[0]->IsEnabled());
  rig.Dot(100, 100);
  EXPECT_EQ(rig.PixelAt(0, 100, 100), kBlackPixel);
}

TEST(MemoUnlock, AnUnlockedMemoOpensDirectlyAndHidesTheStageInterface) {
  MemoRig rig;
  // The flag is written straight to the save after the controller was set up, so the controller
  // has to read the stored state when the button is pressed.
  UpdateSystem(rig.stage.Saves(), [](SaveSystem& s) { s.systemAvailableMemo = true; });
  ASSERT_TRUE(rig.stageInterface->IsEnabled());
  rig.controller->ButtonClickForMemo();
  EXPECT_FALSE(rig.unlockDialog->shown);
  EXPECT_TRUE(rig.controller->IsMemoShown());
  EXPECT_EQ(rig.header->text, "MEMO");
  EXPECT_FALSE(rig.stageInterface->IsEnabled());
  rig.stage.Step();
  rig.Tap(*rig.close);
  EXPECT_FALSE(rig.controller->IsMemoShown());
  EXPECT_FALSE(rig.Page(0).isShowing);
  EXPECT_TRUE(rig.stageInterface->IsEnabled());
}

// ---- pages ----

TEST(MemoPages, SwitchingAwayAndBackKeepsEachPagesDrawingAndHistory) {
  MemoRig rig;
  rig.OpenUnlocked();
  rig.Stroke({{100, 100}, {300, 100}});
  const std::vector<std::uint8_t> page1 = rig.Pixels(0);
  rig.Tap(*rig.pageButtons[2]);
  EXPECT_EQ(rig.controller->LastSelectedPageIndex(), 2);
  EXPECT_FALSE(rig.areas[0]->IsEnabled());
  EXPECT_TRUE(rig.areas[2]->IsEnabled());
  EXPECT_EQ(rig.pageImages[0]->sprite, "page_off");
  EXPECT_EQ(rig.pageImages[2]->sprite, "page_on");
  // The pages share one set of tool buttons, so the undo button's state has to be refreshed on a
  // page switch.
  EXPECT_FALSE(rig.undo->interactable) << "page 3 has nothing to undo";
  rig.Stroke({{500, 500}, {500, 700}});
  EXPECT_EQ(rig.PixelAt(2, 500, 600), kBlackPixel);
  EXPECT_EQ(rig.Pixels(0), page1) << "drawing on page 3 changed page 1";

  rig.Tap(*rig.pageButtons[0]);
  EXPECT_EQ(rig.Pixels(0), page1);
  // The history belongs to the page, not to the button: the one step of page 1 survives the
  // detour, and the undo takes back that step alone.
  EXPECT_EQ(rig.Page(0).Surface()->UndoDepth(), 1u);
  EXPECT_TRUE(rig.undo->interactable);
  rig.Tap(*rig.undo);
  EXPECT_EQ(rig.PixelAt(0, 200, 100), kTransparent);
  EXPECT_EQ(rig.PixelAt(2, 500, 600), kBlackPixel) << "undo on page 1 reached page 3";
}

TEST(MemoPages, PressingTheCurrentPagesButtonOnlyClicks) {
  MemoRig rig;
  rig.OpenUnlocked();
  rig.Dot(50, 50);
  const std::vector<std::uint8_t> before = rig.Pixels(0);
  rig.sounds.Clear();
  // The tap runs through the same pointer handling as drawing, so a page that missed the button
  // would count it as a stroke. The single history step checked below comes from the dot.
  rig.Tap(*rig.pageButtons[0]);
  EXPECT_EQ(rig.sounds.Played(), std::vector<std::string>{"button_switch12"});
  EXPECT_EQ(rig.controller->LastSelectedPageIndex(), 0);
  EXPECT_TRUE(rig.Page(0).isShowing);
  EXPECT_EQ(rig.pageImages[0]->sprite, "page_on");
  EXPECT_EQ(rig.Pixels(0), before);
  EXPECT_EQ(rig.Page(0).Surface()->UndoDepth(), 1u) << "the press on the page button started a stroke";
}

TEST(MemoPages, TheMemoReopensOnThePageLastShown) {
  MemoRig rig;
  rig.OpenUnlocked();
  rig.Tap(*rig.pageButtons[3]);
  rig.Tap(*rig.close);
  rig.controller->ButtonClickForMemo();
  rig.stage.Step();
  EXPECT_TRUE(rig.Page(3).isShowing);
  EXPECT_TRUE(rig.areas[3]->IsEnabled());
  EXPECT_FALSE(rig.Page(0).isShowing);
}

// ---- drawing ----

struct BrushCase {
  const char* name;
  // The tool is picked through the screen's own controls. A transparent colour marks the eraser
  // and switches the test from measuring paint to measuring what was cleared.
  std::function<void(MemoRig&)> choose;
  int side;  // of the square a single touch paints (or clears)
  std::uint32_t colour;
};

class MemoBrush : public ::testing::TestWithParam<BrushCase> {};

TEST_P(MemoBrush, OneTouchStampsASquareOfTheToolsSize) {
  const BrushCase& c = GetParam();
  MemoRig rig;
  rig.OpenUnlocked();
  // Rows 10 apart, painted with squares of 11, overlap by one pixel, so the block has no holes. It
  // reaches from 435 to 585, well beyond the 490 to 530 that the eraser clears.
  if (c.colour == kTransparent) {
    // Something to erase: a solid block around the touch.
    for (int y = 440; y <= 580; y += 10) rig.Stroke({{440, static_cast<float>(y)}, {580, static_cast<float>(y)}});
  }
  c.choose(rig);
  rig.Dot(510, 510);
  if (c.colour == kTransparent) {
    int cleared = 0;
    for (int y = 440; y <= 580; ++y) {
      for (int x = 440; x <= 580; ++x) cleared += rig.PixelAt(0, x, y) == kTransparent;
    }
    // The count alone would accept another shape of the same area; the corner at (490, 530) and
    // the pixel at x 489 just outside help to pin down the square.
    EXPECT_EQ(cleared, c.side * c.side);
    EXPECT_EQ(rig.PixelAt(0, 510 - c.side / 2, 510 + c.side / 2), kTransparent);
    EXPECT_NE(rig.PixelAt(0, 510 - c.side / 2 - 1, 510), kTransparent);
  } else {
    // The box holds the smallest x and y, the largest x and y, and the number of painted pixels.
    // For a pen that is 505, 505, 515, 515 and 121, where the count shows that the square is
    // filled.
    const std::array<int, 5> box = rig.PaintedBox(0);
    EXPECT_EQ(box, (std::array<int, 5>{510 - c.side / 2, 510 - c.side / 2, 510 + c.side / 2, 510 + c.side / 2,
                                       c.side * c.side}));
    EXPECT_EQ(rig.PixelAt(0, 510, 510), c.colour);
  }
}

// The side is twice the thickness plus one, as the square reaches that far to both sides of the
// touched pixel: 5 gives 11, the eraser's 20 gives 41 and 8 gives 17. BlackPen taps nothing, since
// black is in hand after opening.
INSTANTIATE_TEST_SUITE_P(
    Tools, MemoBrush,
    ::testing::Values(BrushCase{"BlackPen", [](MemoRig&) {}, 11, kBlackPixel},
                      BrushCase{"RedPen", [](MemoRig& r) { r.Tap(*r.red); }, 11, kRedPixel},
                      BrushCase{"BluePen", [](MemoRig& r) { r.Tap(*r.blue); }, 11, kBluePixel},
                      BrushCase{"YellowPen", [](MemoRig& r) { r.Tap(*r.yellow); }, 11, kYellowPixel},
                      BrushCase{"Eraser", [](MemoRig& r) { r.Tap(*r.eraser); }, 41, kTransparent},
                      BrushCase{"SliderAtEight",
                                [](MemoRig& r) {
                                  // The value 8 is turned into a place on the slider: 7 of the 29
                                  // steps above 1, along 200 units from x 140, which is about
                                  // 188.3.
                                  r.stage.Engine().Input().Tap(glm::vec2(140.0f + 200.0f * (8.0f - 1.0f) / 29.0f, 200.0f));
                                  r.stage.Step();
                                },
                                17, kBlackPixel}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(MemoDrawing, ThicknessFromTheSliderRoundsHalvesToEven) {
  MemoRig rig;
  rig.OpenUnlocked();
  // 6.5 and 7.5 are exact in binary and so true ties: the first goes down to 6, the second up to
  // 8. Rounding halves up would give 7 for the first.
  for (const auto& [value, thickness] : std::vector<std::pair<float, int>>{{6.5f, 6}, {7.5f, 8}, {3.4f, 3}, {12.0f, 12}}) {
    rig.slider->SetValue(value);
    EXPECT_EQ(rig.Page(0).penThickness, thickness) << value;
  }
}

TEST(MemoDrawing, TheEraserOnAPageWithNoHistoryAddsNone) {
  MemoRig rig;
  rig.OpenUnlocked();
  rig.Tap(*rig.eraser);
  rig.Stroke({{100, 100}, {200, 200}});
  EXPECT_EQ(rig.Page(0).Surface()->UndoDepth(), 0u);
  EXPECT_FALSE(rig.undo->interactable);
  EXPECT_FALSE(rig.clear->interactable);
  // After a clear the page is without history again.
  rig.Tap(*rig.black);
  rig.Dot(300, 300);
  rig.Tap(*rig.clear);
  rig.Tap(*rig.eraser);
  rig.Dot(300, 300);
  EXPECT_EQ(rig.Page(0).Surface()->UndoDepth(), 0u);
}

TEST(MemoDrawing, AfterClearUndoRedoAndClearAreUnusableUntilTheNextStroke) {
  MemoRig rig;
  rig.OpenUnlocked();
  rig.Dot(100, 100);
  rig.Dot(200, 200);
  // One undo after two dots leaves a step on both sides, so undo and redo are both usable before
  // the clear takes them away.
  rig.Tap(*rig.undo);
  EXPECT_TRUE(rig.undo->interactable);
  EXPECT_TRUE(rig.redo->interactable);
  rig.Tap(*rig.clear);
  EXPECT_EQ(rig.PaintedBox(0)[4], 0);
  EXPECT_FALSE(rig.undo->interactable);
  EXPECT_FALSE(rig.redo->interactable);
  EXPECT_FALSE(rig.clear->interactable);
  EXPECT_LT(rig.clear->GetGameObject().GetComponent<platform::Image>()->color.a, 0.5f) << "clear is not greyed out";
  // The button is unusable now, so the tap must have no effect: a clear is not itself a step that
  // can be undone.
  rig.Tap(*rig.undo);
  EXPECT_EQ(rig.PaintedBox(0)[4], 0) << "a clear was undone";
  rig.Dot(300, 300);
  EXPECT_TRUE(rig.clear->interactable);
  EXPECT_TRUE(rig.undo->interactable);
  EXPECT_EQ(rig.clear->GetGameObject().GetComponent<platform::Image>()->color.a, 1.0f);
}

TEST(MemoDrawing, AStrokeLeavingTheAreaKeepsDrawingWhereItComesBack) {
  MemoRig rig;
  rig.OpenUnlocked();
  // In at (100, 500), out past the left edge, back in at (100, 300).
  rig.Stroke({{100, 500}, {-400, 500}, {-400, 300}, {100, 300}});
  for (int x = 0; x <= 100; x += 5) {
    EXPECT_EQ(rig.PixelAt(0, x, 500), kBlackPixel) << x;
    EXPECT_EQ(rig.PixelAt(0, x, 300), kBlackPixel) << x;
  }
  EXPECT_EQ(rig.PixelAt(0, 50, 400), kTransparent) << "the part outside was drawn";
  // Nothing wrapped to the right edge.
  const std::array<int, 5> box = rig.PaintedBox(0);
  // Pixels that wrapped around would lie near x 1023. The largest x is 105, the stroke's 100 plus
  // the half-width 5.
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[2], 105);
  // Leaving the area neither ends the stroke nor starts another, so one undo takes back both
  // parts.
  EXPECT_EQ(rig.Page(0).Surface()->UndoDepth(), 1u);
}

// The page after one stroke, against the plainest reading of the line rule:
// Bresenham's walk between the rounded end points, a full square of
// half-width 5 at every point, clipped to the page.
TEST(MemoDrawing, AStrokeCoversExactlyTheSquaresAlongItsLine) {
  struct Segment {
    glm::vec2 from, to;
  };
  // The lines run level, upright, shallow and steep, from inside to far outside the page, and over
  // a single diagonal pixel. Between them x and y both rise and fall, and squares are clipped at
  // the edges.
  for (const Segment& s : {Segment{{100, 100}, {600, 100}}, Segment{{300, 900}, {300, 40}},
                           Segment{{100, 100}, {700, 400}}, Segment{{500, 100}, {540, 900}},
                           Segment{{1000, 3}, {-200, 700}}, Segment{{600, 600}, {599, 601}}}) {
    SCOPED_TRACE(testing::Message() << "from " << s.from.x << "," << s.from.y << " to " << s.to.x << "," << s.to.y);
    MemoRig rig;
    rig.OpenUnlocked();
    rig.Stroke({s.from, s.to});
    // The page starts as zero bytes. Black has zero in its colour bytes, so the loop below needs
    // to set just the alpha byte, at offset 3 of the four bytes of a pixel, with rows of 1024
    // pixels.
    std::vector<std::uint8_t> expected(rig.Pixels(0).size(), 0);
    int x0 = static_cast<int>(std::nearbyint(s.from.x)), y0 = static_cast<int>(std::nearbyint(s.from.y));
    const int x1 = static_cast<int>(std::nearbyint(s.to.x)), y1 = static_cast<int>(std::nearbyint(s.to.y));
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx - dy;
    for (;;) {
      for (int y = y0 - 5; y <= y0 + 5; ++y) {
        for (int x = x0 - 5; x <= x0 + 5; ++x) {
          if (x >= 0 && y >= 0 && x < 1024 && y < 1024) expected[(static_cast<std::size_t>(y) * 1024 + x) * 4 + 3] = 255;
        }
      }
      // The check comes after the square is stamped, so the end point is covered too, and a line
      // of zero length would still get one square.
      if (x0 == x1 && y0 == y1) break;
      // Both conditions use the value from before either step, so x and y can move together: from
      // (600, 600) to (599, 601) dx and dy are 1, error and e2 are 0, both conditions hold, and
      // one pass reaches the end.
      const int e2 = 2 * error;
      if (e2 > -dy) error -= dy, x0 += sx;
      if (e2 < dx) error += dx, y0 += sy;
    }
    EXPECT_EQ(rig.Pixels(0), expected);
  }
}

TEST(MemoDrawing, AFastMoveIsDrawnWithoutGaps) {
  MemoRig rig;
  rig.OpenUnlocked();
  // One move of 800 texture pixels in a single frame, diagonally.
  rig.Stroke({{100, 100}, {900, 500}});
  // The line moves 1 in y for 2 in x. The integer division loses at most half a pixel, which the
  // brush's half-width of 5 covers.
  for (int x = 100; x <= 900; ++x) {
    const int y = 100 + (x - 100) / 2;
    ASSERT_EQ(rig.PixelAt(0, x, y), kBlackPixel) << "a gap at x " << x;
  }
}

TEST(MemoDrawing, SeveralMovesInOneFrameAreEachDrawnThrough) {
  MemoRig rig;
  rig.OpenUnlocked();
  // The four events wait in the queue for a single frame, so drawing to the last position alone
  // would miss the bend at (100, 800) and pass through (450, 450) instead.
  rig.Push(platform::PointerEventType::Down, ScreenOf(100, 100));
  rig.Push(platform::PointerEventType::Move, ScreenOf(100, 800));
  rig.Push(platform::PointerEventType::Move, ScreenOf(800, 800));
  rig.Push(platform::PointerEventType::Up, ScreenOf(800, 800));
  rig.stage.Step();
  EXPECT_EQ(rig.PixelAt(0, 100, 500), kBlackPixel);
  EXPECT_EQ(rig.PixelAt(0, 500, 800), kBlackPixel);
  EXPECT_EQ(rig.PixelAt(0, 450, 450), kTransparent) << "the corner was cut";
}

TEST(MemoDrawing, TheFirstFingerDrawsAndASecondFingerDoesNot) {
  MemoRig rig;
  rig.OpenUnlocked();
  auto& input = rig.stage.Engine().Input();
  // The first finger (the window numbers fingers from 1) draws a stroke; a
  // second finger put down and moved meanwhile leaves no mark.
  input.Push({platform::PointerEventType::Down, ScreenOf(100, 100), 1, {}});
  rig.stage.Step();
  input.Push({platform::PointerEventType::Down, ScreenOf(600, 600), 2, {}});
  input.Push({platform::PointerEventType::Move, ScreenOf(900, 600), 2, {}});
  input.Push({platform::PointerEventType::Move, ScreenOf(300, 100), 1, {}});
  rig.stage.Step();
  // The second finger's release comes first in the queue and must not disturb the other's stroke:
  // in the end there is one history step and no drawing in progress.
  input.Push({platform::PointerEventType::Up, ScreenOf(900, 600), 2, {}});
  input.Push({platform::PointerEventType::Up, ScreenOf(300, 100), 1, {}});
  rig.stage.Step();
  EXPECT_EQ(rig.PixelAt(0, 200, 100), kBlackPixel);
  EXPECT_EQ(rig.PixelAt(0, 600, 600), kTransparent);
  EXPECT_EQ(rig.PixelAt(0, 750, 600), kTransparent);
  EXPECT_EQ(rig.Page(0).Surface()->UndoDepth(), 1u);
  EXPECT_FALSE(rig.Page(0).isDrawing);
}

TEST(MemoDrawing, APressOnAToolNeverStartsAStroke) {
  MemoRig rig;
  rig.OpenUnlocked();
  // Held on the red button, then dragged into the drawing area.
  rig.stage.Engine().Input().Push({platform::PointerEventType::Down, glm::vec2(80, 100), 0, {}});
  // The press gets a frame of its own on the button before the drag enters the drawing area. Where
  // the press began decides, not where the pointer goes later.
  rig.stage.Step();
  rig.Push(platform::PointerEventType::Move, ScreenOf(500, 500));
  rig.stage.Step();
  rig.Push(platform::PointerEventType::Up, ScreenOf(500, 500));
  rig.stage.Step();
  // Taps: press and release in one frame, on every tool.
  for (platform::Button* b : {rig.black, rig.blue, rig.eraser, rig.yellow, rig.black, rig.undo, rig.redo, rig.clear}) {
    rig.Tap(*b);
  }
  // Undo, redo and clear were tapped as well, on a page without history, and must change nothing.
  // The pressed flag has to be down again even though each tap began and ended in one frame.
  EXPECT_EQ(rig.PaintedBox(0)[4], 0);
  EXPECT_EQ(rig.Page(0).Surface()->UndoDepth(), 0u);
  EXPECT_FALSE(rig.Page(0).isButtonPressed);
}

TEST(MemoDrawing, TheHighlightFollowsTheChosenTool) {
  MemoRig rig;
  rig.OpenUnlocked();
  const std::vector<std::pair<platform::Button*, int>> steps = {
      {rig.red, 1}, {rig.blue, 2}, {rig.yellow, 3}, {rig.eraser, 4}, {rig.black, 0}, {rig.black, 0}};
  // The indices run from black at 0 to the eraser at 4. Black is tapped twice at the end, since
  // choosing the tool already in hand must not switch its highlight off.
  for (const auto& [button, lit] : steps) {
    rig.Tap(*button);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(rig.highlights[static_cast<std::size_t>(i)]->ActiveSelf(), i == lit) << "tool " << lit << ", highlight " << i;
    }
    EXPECT_EQ(static_cast<int>(rig.Page(0).LastSelectedButtonIndex()), lit);
  }
  rig.Tap(*rig.eraser);
  EXPECT_TRUE(rig.Page(0).isEraser);
  EXPECT_EQ(rig.Page(0).penThickness, 20);
  rig.Tap(*rig.red);
  EXPECT_FALSE(rig.Page(0).isEraser);
  EXPECT_EQ(rig.Page(0).penThickness, 5);
}

TEST(MemoDrawing, UndoAndRedoRestoreExactlyThePixelsOnEachPage) {
  MemoRig rig;
  rig.OpenUnlocked();
  // Entry k is the page after k strokes, with the blank page at 0. The undos below go from state 3
  // to 2, 1 and 0, and the redos climb back the same way.
  std::vector<std::vector<std::uint8_t>> page1States{rig.Pixels(0)};
  rig.Stroke({{100, 100}, {600, 700}, {900, 100}});
  page1States.push_back(rig.Pixels(0));
  rig.Tap(*rig.red);
  rig.Stroke({{0, 1023}, {1023, 0}});
  page1States.push_back(rig.Pixels(0));
  rig.Tap(*rig.eraser);
  // The eraser runs down x 500 across both the black and the red line, so undoing it has to bring
  // back two colours.
  rig.Stroke({{500, 0}, {500, 1023}});
  page1States.push_back(rig.Pixels(0));

  rig.Tap(*rig.pageButtons[1]);
  rig.Tap(*rig.blue);
  rig.Stroke({{10, 10}, {1000, 1000}});
  const std::vector<std::uint8_t> page2 = rig.Pixels(1);
  // Page 2 is undone and redone between page 1's strokes and their undo; a history shared by the
  // two pages would upset the comparisons that follow.
  rig.Tap(*rig.undo);
  EXPECT_EQ(rig.PaintedBox(1)[4], 0);
  rig.Tap(*rig.redo);
  EXPECT_EQ(rig.Pixels(1), page2);

  rig.Tap(*rig.pageButtons[0]);
  for (int i = 2; i >= 0; --i) {
    rig.Tap(*rig.undo);
    ASSERT_EQ(rig.Pixels(0), page1States[static_cast<std::size_t>(i)]) << "after undo to state " << i;
  }
  EXPECT_FALSE(rig.undo->interactable);
  for (int i = 1; i <= 3; ++i) {
    rig.Tap(*rig.redo);
    ASSERT_EQ(rig.Pixels(0), page1States[static_cast<std::size_t>(i)]) << "after redo to state " << i;
  }
  EXPECT_FALSE(rig.redo->interactable);
  EXPECT_EQ(rig.Pixels(1), page2) << "page 1's history reached page 2";
}

TEST(MemoDrawing, ANewStrokeAfterUndoDropsTheRedoHistory) {
  MemoRig rig;
  rig.OpenUnlocked();
  rig.Dot(100, 100);
  rig.Dot(200, 200);
  rig.Tap(*rig.undo);
  rig.Dot(300, 300);
  // The step for the dot at (200, 200) is dropped by the new stroke. The two steps left are the
  // dots at 100 and 300.
  EXPECT_FALSE(rig.redo->interactable);
  EXPECT_EQ(rig.PixelAt(0, 200, 200), kTransparent);
  EXPECT_EQ(rig.Page(0).Surface()->UndoDepth(), 2u);
}

TEST(MemoDrawing, AHiddenPageIgnoresThePointer) {
  MemoRig rig;
  rig.OpenUnlocked();
  rig.Tap(*rig.close);
  rig.Stroke({{100, 100}, {300, 300}});
  EXPECT_EQ(rig.PaintedBox(0)[4], 0);
}

// ---- the bounded history ----

// Strokes drawn one after another; the history keeps the newest steps
// within its depth and byte limits, and undoing all of them lands exactly on
// the page as it was before the oldest step kept.
struct HistoryCase {
  const char* name;
  int strokes;
  std::function<std::vector<glm::vec2>(int)> stroke;  // the points of stroke i
  std::size_t depthKept;
};

class MemoHistory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(MemoHistory, KeepsTheNewestStepsWithinItsLimits) {
  const HistoryCase& c = GetParam();
  MemoRig rig;
  rig.OpenUnlocked();
  // The page before the oldest step kept, and at the end.
  const int oldestKept = c.strokes - static_cast<int>(c.depthKept);
  // With 5 strokes and 3 kept, the oldest kept is stroke 2 counting from 0, so the loop takes this
  // copy after stroke 1. If none is dropped, undoing leads back to the blank page copied here.
  std::vector<std::uint8_t> beforeOldestKept = oldestKept == 0 ? rig.Pixels(0) : std::vector<std::uint8_t>{};
  for (int i = 0; i < c.strokes; ++i) {
    rig.Stroke(c.stroke(i));
    if (i + 1 == oldestKept) beforeOldestKept = rig.Pixels(0);
    // The bound is checked after each stroke and allows one whole page, 1024 x 1024 pixels of 4
    // bytes, on top of the budget.
    ASSERT_LE(rig.Page(0).Surface()->HistoryBytes(), DrawingSurface::kMaxHistoryBytes + 4u * 1024u * 1024u);
  }
  const std::vector<std::uint8_t> end = rig.Pixels(0);
  EXPECT_EQ(rig.Page(0).Surface()->UndoDepth(), c.depthKept);
  EXPECT_LE(rig.Page(0).Surface()->UndoDepth(), DrawingSurface::kMaxHistorySteps);
  for (std::size_t i = 0; i < c.depthKept; ++i) rig.Tap(*rig.undo);
  EXPECT_FALSE(rig.undo->interactable);
  EXPECT_EQ(rig.Pixels(0), beforeOldestKept);
  for (std::size_t i = 0; i < c.depthKept; ++i) rig.Tap(*rig.redo);
  EXPECT_EQ(rig.Pixels(0), end);
}

// A zig-zag over `rows` rows of 32 texture pixels, starting at row `first`:
// it touches every tile of those rows.
std::vector<glm::vec2> ZigZag(int first, int rows) {
  // Every other row runs from right to left, so the way to the next row is a short move along the
  // edge. The line keeps to the middle of its row: row 16 gives 16 x 32 + 16 = 528, and the pen's
  // half-width of 5 stays inside the row.
  std::vector<glm::vec2> points;
  for (int r = 0; r < rows; ++r) {
    const float y = static_cast<float>((first + r) * 32 + 16);
    points.push_back({r % 2 ? 1023.0f : 0.0f, y});
    points.push_back({r % 2 ? 0.0f : 1023.0f, y});
  }
  return points;
}

// The first case draws five dots more than the cap, so the five oldest steps are lost. In the
// second, strokes alternate between rows 0 to 15 and rows 16 to 31, each 1024 x 512 x 4 bytes, and
// strokes 2, 3 and 4 stay. In the third, the second stroke pushes out the first.
INSTANTIATE_TEST_SUITE_P(
    Limits, MemoHistory,
    ::testing::Values(
        HistoryCase{"ManySmallStrokesKeepTheDepthCap", static_cast<int>(DrawingSurface::kMaxHistorySteps) + 5,
                    [](int i) { return std::vector<glm::vec2>{{20.0f * i + 10, 500}}; }, DrawingSurface::kMaxHistorySteps},
        // Half a page each (2 MB of tiles): three fit in the byte budget.
        HistoryCase{"LargeStrokesKeepTheByteCap", 5, [](int i) { return ZigZag(i % 2 ? 16 : 0, 16); }, 3},
        // A whole page (4 MB) alone is over half the budget: only the newest stays.
        HistoryCase{"AWholePageStrokeIsAlwaysKept", 2, [](int) { return ZigZag(0, 32); }, 1}),
    [](const auto& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace kestrova::test
