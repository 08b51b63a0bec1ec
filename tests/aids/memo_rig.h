// The memo screen built in code over a stage: five pages sharing one set of
// tool buttons, each page with its drawing area, the page buttons with
// their pictures, the unlock and shortage dialogs as probes, the desktop video
// and a real OK dialog. Everything is driven through the engine's pointer
// queue, as the player's finger would.
//
// The drawing area is 256 x 256 logical pixels whose lower-left corner is at
// (112, 322): one logical pixel is four texture pixels, and texture pixel
// (x, y) lies at screen (112 + x / 4, 322 + y / 4) and a quarter beyond.
#pragma once

#include "support/desktop_video.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aids/drawing_manager.h"
#include "aids/memo_controller.h"
#include "platform/ui.h"
#include "presentation/interface_controls.h"
#include "progress/global_records.h"
#include "stage/gimmick_rig.h"
#include "stage/stage_fixture.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova::test {

// Builds the memo screen by hand and lets a test work it from outside. The constructor creates the
// objects, hands the controller and pages their references and only then begins the stage. After
// that a test queues pointer events, and a step of the stage lets the engine handle them. The
// outcome is read back from the save, the pages' pixels or the two dialog probes. A probe records
// that it was shown and keeps the handler it was given, so a test can choose the answer.
class UnlockMemoDialogProbe : public platform::Component, public UnlockMemoDialogHook {
  KESTROVA_COMPONENT_NO_FIELDS("UnlockMemoDialogProbe")
 public:
  void Show(Handler handler) override {
    shown = true;
    _handler = std::move(handler);
  }
  void Hide() override { shown = false; }
  // Passes the choice to the handler of the latest Show. It leaves both the handler and the shown
  // flag as they are, so a test can check whether the code receiving the answer hides the dialog
  // itself.
  void Answer(DialogUnlockMemoCallbackItem result) {
    ASSERT_TRUE(_handler) << "the dialog was never opened";
    _handler(result);
  }
  bool shown = false;

 private:
  Handler _handler;
};

// Works as the unlock probe does, but remembers which kind of shortage was asked for. Being open
// and the kind are one value, so they cannot disagree.
class MemoShortageDialogProbe : public platform::Component, public CoinShortageDialogHook {
  KESTROVA_COMPONENT_NO_FIELDS("MemoShortageDialogProbe")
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
  // Empty while the dialog is hidden or was never shown.
  std::optional<DialogCoinShortageType> shownType;

 private:
  Handler _handler;
};

inline constexpr glm::vec2 kAreaCorner{112.0f, 322.0f};
inline constexpr float kAreaSize = 256.0f;

// A screen point that maps onto texture pixel (x, y): a quarter pixel past
// its corner, so it rounds to (x, y) and never lies on a half.
inline glm::vec2 ScreenOf(float x, float y) {
  // Texture pixel 0 lands at 112.0625 across. Going back, 0.0625 times 4 gives 0.25, which both
  // rounding and truncation turn into 0.
  return kAreaCorner + glm::vec2((x + 0.25f) / 4.0f, (y + 0.25f) / 4.0f);
}

class MemoRig {
 public:
  // The room added first is the one begun near the end, once the memo and its dialogs are wired to
  // the stage's manager.
  explicit MemoRig(LanguageValue language = LanguageValue::EN) : sounds(stage, language) {
    stage.AddRoom("r01");
    platform::GameObject& memo = stage.Engine().CreateObject("MemoCanvas");
    canvas = &memo.AddComponent<platform::Canvas>();
    canvas->sortingOrder = 30;
    canvas->SetEnabled(false);
    header = &Element(memo, "Header", {240, 760}, {200, 40}).AddComponent<platform::Text>();
    header->text = "メモ";
    controller = &memo.AddComponent<MemoController>();
    controller->_memoCanvas.Set(canvas);
    controller->_headerText.Set(header);

    // The tools, shared by the pages, along the bottom of the screen.
    const auto tool = [&](const char* name, float x) -> platform::Button& {
      // Each tool is 40 wide and the centres are at least 50 apart, so neighbours keep a gap of 10
      // or more and a tap at a centre meets one tool.
      platform::GameObject& o = Element(memo, name, {x, 100}, {40, 40});
      o.AddComponent<platform::Image>();
      return o.AddComponent<platform::Button>();
    };
    black = &tool("Black", 30);
    red = &tool("Red", 80);
    blue = &tool("Blue", 130);
    yellow = &tool("Yellow", 180);
    eraser = &tool("Eraser", 230);
    undo = &tool("Undo", 280);
    redo = &tool("Redo", 330);
    clear = &tool("Clear", 380);
    close = &tool("Close", 440);
    // Close reports to the controller through a MemoButton, as the page buttons do. The other
    // tools get none: they are only handed to the pages below.
    close->GetGameObject().AddComponent<MemoButton>().action = "Close";
    close->GetGameObject().GetComponent<MemoButton>()->_memoController.Set(controller);
    platform::GameObject& sliderObject = Element(memo, "Thickness", {240, 200}, {200, 30});
    sliderObject.AddComponent<platform::Image>();
    slider = &sliderObject.AddComponent<platform::Slider>();
    slider->minValue = 1;
    slider->maxValue = 30;
    slider->SetValueWithoutNotify(5);
    for (const char* name : {"BlackSelected", "RedSelected", "BlueSelected", "YellowSelected", "EraserSelected"}) {
      platform::GameObject& h = memo.AddChild(name);
      // The list is empty only on the first pass, so black alone starts highlighted. The order of
      // the names matters, because the pages take these by index further down.
      h.SetActive(highlights.empty());
      highlights.push_back(&h);
    }
    for (int i = 0; i < 5; ++i) {
      // Centres run 60, 150, 240, 330, 420, and a width of 80 leaves 10 between buttons. Names
      // count from 1, while pageIndex and the arrays count from 0.
      platform::GameObject& b = Element(memo, "Page" + std::to_string(i + 1), {60.0f + 90.0f * i, 700}, {80, 50});
      platform::Image& picture = b.AddComponent<platform::Image>();
      picture.sprite = i == 0 ? "page_on" : "page_on_unset";
      pageButtons[i] = &b.AddComponent<platform::Button>();
      MemoButton& binding = b.AddComponent<MemoButton>();
      binding._memoController.Set(controller);
      binding.action = "Page";
      binding.pageIndex = i;
      SelectImage& select = b.AddComponent<SelectImage>();
      select._image.Set(&picture);
      select._sprite1 = "page_off";
      select._sprite2 = "page_on";
      pageImages[i] = &picture;
    }
    for (int i = 0; i < 5; ++i) {
      platform::GameObject& area = memo.AddChild("Area" + std::to_string(i + 1));
      platform::RectTransform& rect = area.AddComponent<platform::RectTransform>();
      rect.SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
      // With the pivot at the lower-left, the anchored position is the area's corner rather than
      // its centre. ScreenOf depends on this: another pivot would shift each stroke away from the
      // pixel it names.
      rect.SetPivot(glm::vec2(0.0f));
      rect.SetAnchoredPosition(kAreaCorner);
      rect.SetSizeDelta(glm::vec2(kAreaSize));
      areas[i] = &area.AddComponent<platform::RawImage>();
      areas[i]->SetEnabled(false);
      DrawingManager& page = area.AddComponent<DrawingManager>();
      // The page is switched off before its references are filled in, and the rig leaves it off.
      // Opening pages is left to the controller.
      page.SetEnabled(false);
      page.PageButton1.Set(pageButtons[0]);
      page.PageButton2.Set(pageButtons[1]);
      page.PageButton3.Set(pageButtons[2]);
      page.PageButton4.Set(pageButtons[3]);
      page.PageButton5.Set(pageButtons[4]);
      page.drawingArea.Set(areas[i]);
      page.thicknessSlider.Set(slider);
      page.undoButton.Set(undo);
      page.redoButton.Set(redo);
      page.eraserButton.Set(eraser);
      page.clearButton.Set(clear);
      page.blackButton.Set(black);
      page.redButton.Set(red);
      page.blueButton.Set(blue);
      page.yellowButton.Set(yellow);
      page.closeButton.Set(close);
      page.blackSelectedImage.Set(highlights[0]);
      page.redSelectedImage.Set(highlights[1]);
      page.blueSelectedImage.Set(highlights[2]);
      page.yellowSelectedImage.Set(highlights[3]);
      page.eraserSelectedImage.Set(highlights[4]);
      pages[i] = &page;
    }
    controller->_drawingManager1.Set(pages[0]);
    controller->_drawingManager2.Set(pages[1]);
    controller->_drawingManager3.Set(pages[2]);
    controller->_drawingManager4.Set(pages[3]);
    controller->_drawingManager5.Set(pages[4]);
    controller->_drawingArea1.Set(areas[0]);
    controller->_drawingArea2.Set(areas[1]);
    controller->_drawingArea3.Set(areas[2]);
    controller->_drawingArea4.Set(areas[3]);
    controller->_drawingArea5.Set(areas[4]);
    controller->SelectPageButtonImage1.Set(pageButtons[0]->GetGameObject().GetComponent<SelectImage>());
    controller->SelectPageButtonImage2.Set(pageButtons[1]->GetGameObject().GetComponent<SelectImage>());
    controller->SelectPageButtonImage3.Set(pageButtons[2]->GetGameObject().GetComponent<SelectImage>());
    controller->SelectPageButtonImage4.Set(pageButtons[3]->GetGameObject().GetComponent<SelectImage>());
    controller->SelectPageButtonImage5.Set(pageButtons[4]->GetGameObject().GetComponent<SelectImage>());

    platform::GameObject& dialogs = stage.Engine().CreateObject("Dialogs");
    unlockDialog = &dialogs.AddChild("Unlock").AddComponent<UnlockMemoDialogProbe>();
    shortage = &dialogs.AddChild("Shortage").AddComponent<MemoShortageDialogProbe>();
    platform::GameObject& ok = dialogs.AddChild("Ok");
    okPanel = &ok.AddComponent<platform::Canvas>();
    // Above the memo's 30, because the two overlap on screen: the OK button covers heights 305 to
    // 355, and the drawing area starts at 322.
    okPanel->sortingOrder = 40;
    okPanel->SetEnabled(false);
    okMessage = &Element(ok, "Message", {240, 450}, {300, 80}).AddComponent<platform::Text>();
    platform::GameObject& okButtonObject = Element(ok, "OkButton", {240, 330}, {120, 50});
    okButtonObject.AddComponent<platform::Image>();
    okButton = &okButtonObject.AddComponent<platform::Button>();
    okDialog = &ok.AddComponent<DialogOkController>();
    okDialog->_dialogCanvas.Set(okPanel);
    okDialog->_messageText.Set(okMessage);
    okDialog->okButton.Set(okButton);
    // Its button is linked when it wakes: wake it again now that it is set.
    okDialog->SetEnabled(false);
    okDialog->SetEnabled(true);
    // These two references take the game object, which is what lets a probe serve as the dialog.
    // The OK dialog is passed as its real component.
    controller->_dialogUnlockMemoController.Set(&unlockDialog->GetGameObject());
    controller->_dialogCoinShortageController.Set(&shortage->GetGameObject());
    controller->_dialogOkController.Set(okDialog);
    stage.Manager()._memoController.Set(&memo);
    stageInterface = &stage.Engine().CreateObject("StaticCanvas").AddComponent<platform::Canvas>();
    stage.Manager()._staticUICanvas.Set(stageInterface);
    stage.Begin("r01");
    video.LetTheAdLoad();
    // Comes last, so that sounds from the set-up do not count in a test.
    sounds.Clear();
  }

  // An element on the root-canvas screen at its centre point.
  static platform::GameObject& Element(platform::GameObject& parent, const std::string& name, glm::vec2 centre,
                                       glm::vec2 size) {
    platform::GameObject& o = parent.AddChild(name);
    platform::RectTransform& rect = o.AddComponent<platform::RectTransform>();
    // Both anchors at zero make the position count from the parent's lower-left corner, in the
    // same coordinates as the pointer events.
    rect.SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    rect.SetAnchoredPosition(centre);
    rect.SetSizeDelta(size);
    return o;
  }

  void SetCoins(int coins) {
    // Changes this one field and leaves the rest of the saved record alone. Coins and Unlocked
    // load the record afresh on each call, so they show what was really saved.
    UpdateSystem(stage.Saves(), [coins](SaveSystem& s) { s.systemMyCoins = coins; });
  }
  int Coins() { return LoadSystem(stage.Saves()).systemMyCoins; }
  bool Unlocked() { return LoadSystem(stage.Saves()).systemAvailableMemo; }
  // Unlocked in the save and opened, as a returning player finds it.
  void OpenUnlocked() {
    // The save must say unlocked before the button is clicked, since the click is what acts on it.
    // A failed assertion here ends only this helper, and the calling test carries on.
    UpdateSystem(stage.Saves(), [](SaveSystem& s) { s.systemAvailableMemo = true; });
    controller->ButtonClickForMemo();
    stage.Step();
    ASSERT_TRUE(controller->IsMemoShown());
  }

  // ---- the finger ----

  void Push(platform::PointerEventType type, glm::vec2 at) {
    // Only queues the event; nothing reacts until the next step.
    stage.Engine().Input().Push(platform::PointerEvent{type, at, 0, {}});
  }
  void Tap(const platform::Button& button) {
    stage.Engine().Input().TapObject(button.GetGameObject());
    stage.Step();
  }
  // Down at the first point, one frame per further point, up at the last;
  // points in texture pixels.
  void Stroke(const std::vector<glm::vec2>& points) {
    // The list must hold at least one point. Each event gets its own frame, so three points take
    // four steps: down, two moves, up. A single point gives down and up with no move between,
    // which is how Dot works.
    Push(platform::PointerEventType::Down, ScreenOf(points.front().x, points.front().y));
    stage.Step();
    for (std::size_t i = 1; i < points.size(); ++i) {
      Push(platform::PointerEventType::Move, ScreenOf(points[i].x, points[i].y));
      stage.Step();
    }
    Push(platform::PointerEventType::Up, ScreenOf(points.back().x, points.back().y));
    stage.Step();
  }
  void Dot(float x, float y) { Stroke({{x, y}}); }

  // ---- what the pages hold ----

  DrawingManager& Page(int i) { return *pages[static_cast<std::size_t>(i)]; }
  // The page must already have its surface, as the pointer is followed unchecked; the same holds
  // for PixelAt and PaintedBox.
  const std::vector<std::uint8_t>& Pixels(int page) { return Page(page).Surface()->Texture()->Pixels(); }
  std::uint32_t PixelAt(int page, int x, int y) {
    const std::uint8_t* p = Page(page).Surface()->Texture()->PixelAt(x, y);
    // Packs the bytes as red, green, blue, alpha from the top, so opaque pure red reads
    // 0xFF0000FF. The casts come before the shifts because a byte would otherwise become a signed
    // int, which a shift by 24 can overflow.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
  }
  // The painted pixels' bounding box and count: {x0, y0, x1, y1, count}.
  std::array<int, 5> PaintedBox(int page) {
    // The corners start inside out so that the first painted pixel sets all four. Pixels (3, 2)
    // and (5, 7) give {3, 2, 5, 7, 2}. A blank page keeps the starting values, so check the count
    // before trusting the corners.
    std::array<int, 5> box{1 << 20, 1 << 20, -1, -1, 0};
    const auto& px = Pixels(page);
    for (int y = 0; y < DrawingSurface::kTextureSize; ++y) {
      for (int x = 0; x < DrawingSurface::kTextureSize; ++x) {
        // Painted means alpha is not zero, whatever the colour; alpha is the fourth byte of each
        // pixel.
        if (px[(static_cast<std::size_t>(y) * DrawingSurface::kTextureSize + x) * 4 + 3] == 0) continue;
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y), box[4] + 1};
      }
    }
    return box;
  }

  // Must stay ahead of sounds and video, which are both constructed from it; members are built in
  // this order and destroyed in reverse. The raw pointers below own nothing and are valid only
  // while the stage's objects live.
  StageFixture stage;
  PuzzleSounds sounds;
  platform::Canvas* canvas = nullptr;
  platform::Canvas* stageInterface = nullptr;  // the stage's own header and buttons
  platform::Text* header = nullptr;
  MemoController* controller = nullptr;
  platform::Button *black = nullptr, *red = nullptr, *blue = nullptr, *yellow = nullptr, *eraser = nullptr;
  platform::Button *undo = nullptr, *redo = nullptr, *clear = nullptr, *close = nullptr;
  platform::Slider* slider = nullptr;
  std::vector<platform::GameObject*> highlights;
  std::array<platform::Button*, 5> pageButtons{};
  std::array<platform::Image*, 5> pageImages{};
  std::array<platform::RawImage*, 5> areas{};
  std::array<DrawingManager*, 5> pages{};
  UnlockMemoDialogProbe* unlockDialog = nullptr;
  MemoShortageDialogProbe* shortage = nullptr;
  test::DesktopVideo video{stage.Engine()};
  platform::Canvas* okPanel = nullptr;
  platform::Text* okMessage = nullptr;
  platform::Button* okButton = nullptr;
  DialogOkController* okDialog = nullptr;
};

}  // namespace kestrova::test
