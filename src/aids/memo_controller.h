// The memo screen of a stage: five pages to draw on, unlocked once for the
// whole game (for coins or a rewarded video), shown over the stage with the
// stage's own interface hidden. Each page is a DrawingManager; drawings last
// as long as the scene and are never stored.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "coins/coin_types.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "stage/stage_hooks.h"

namespace kestrova {

class DialogOkController;
class DrawingManager;
class SelectImage;

class MemoController : public platform::Component, public MemoRewardHook {
  KESTROVA_COMPONENT("MemoController")
 public:
  static constexpr int kPageCount = 5;

  platform::ComponentRef<platform::Canvas> _memoCanvas;
  platform::ComponentRef<platform::Text> _headerText;
  platform::ObjectRef _dialogUnlockMemoController;   // an object with an UnlockMemoDialogHook
  platform::ObjectRef _dialogCoinShortageController;  // an object with a CoinShortageDialogHook
  platform::ComponentRef<DialogOkController> _dialogOkController;
  platform::ComponentRef<SelectImage> SelectPageButtonImage1;
  platform::ComponentRef<SelectImage> SelectPageButtonImage2;
  platform::ComponentRef<SelectImage> SelectPageButtonImage3;
  platform::ComponentRef<SelectImage> SelectPageButtonImage4;
  platform::ComponentRef<SelectImage> SelectPageButtonImage5;
  platform::ComponentRef<DrawingManager> _drawingManager1;
  platform::ComponentRef<DrawingManager> _drawingManager2;
  platform::ComponentRef<DrawingManager> _drawingManager3;
  platform::ComponentRef<DrawingManager> _drawingManager4;
  platform::ComponentRef<DrawingManager> _drawingManager5;
  platform::ComponentRef<platform::RawImage> _drawingArea1;
  platform::ComponentRef<platform::RawImage> _drawingArea2;
  platform::ComponentRef<platform::RawImage> _drawingArea3;
  platform::ComponentRef<platform::RawImage> _drawingArea4;
  platform::ComponentRef<platform::RawImage> _drawingArea5;

  MemoController();
  ~MemoController() override;

  template <class V>
  void Fields(V& v) {
    v("_memoCanvas", _memoCanvas);
    v("_headerText", _headerText);
    v("_dialogUnlockMemoController", _dialogUnlockMemoController);
    v("_dialogCoinShortageController", _dialogCoinShortageController);
    v("_dialogOkController", _dialogOkController);
    v("SelectPageButtonImage1", SelectPageButtonImage1);
    v("SelectPageButtonImage2", SelectPageButtonImage2);
    v("SelectPageButtonImage3", SelectPageButtonImage3);
    v("SelectPageButtonImage4", SelectPageButtonImage4);
    v("SelectPageButtonImage5", SelectPageButtonImage5);
    v("_drawingManager1", _drawingManager1);
    v("_drawingManager2", _drawingManager2);
    v("_drawingManager3", _drawingManager3);
    v("_drawingManager4", _drawingManager4);
    v("_drawingManager5", _drawingManager5);
    v("_drawingArea1", _drawingArea1);
    v("_drawingArea2", _drawingArea2);
    v("_drawingArea3", _drawingArea3);
    v("_drawingArea4", _drawingArea4);
    v("_drawingArea5", _drawingArea5);
  }

  // The stage's memo button: the unlock dialog while the memo is locked,
  // else the memo.
  void ButtonClickForMemo();
  // The page buttons, 0 to 4.
  void ChangePage(int pageIndex);
  void ButtonClickForClose();
  void ShowMemo();
  void HideMemo();
  // Unlocks the memo for good, shows it and says so.
  void UnlockMemoProcess() override;

  void DialogCallbackForUnlockMemo(DialogUnlockMemoCallbackItem result);
  void DialogCallbackForCoinShortage(DialogCoinShortageCallbackItem result);

  bool IsMemoShown() const;
  int LastSelectedPageIndex() const { return _lastSelectedPageIndex; }
  // The page's drawing manager; null for an index out of range or unset.
  DrawingManager* Page(int pageIndex) const;

 protected:
  void Start() override;

 private:
  platform::RawImage* Area(int pageIndex) const;
  SelectImage* PageImage(int pageIndex) const;
  void EnablePage(int pageIndex);
  void DisablePage(int pageIndex);
  void ShowMemoAd(bool fromShortageDialog);
  void ShowAdsError();

  int _lastSelectedPageIndex = 0;
};

// Binds a button of the memo screen (or the stage's memo button) to the
// memo controller: "Memo", "Close", or "Page" with its pageIndex (0 to 4).
class MemoButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("MemoButton")
 public:
  platform::ComponentRef<MemoController> _memoController;
  std::string action;
  int pageIndex = 0;

  template <class V>
  void Fields(V& v) {
    v("_memoController", _memoController);
    v("action", action);
    v("pageIndex", pageIndex);
  }

  static bool IsKnownAction(const std::string& action);
  void OnPointerClick(const platform::PointerEvent& event) override;

 protected:
  void Start() override;
};

}  // namespace kestrova
