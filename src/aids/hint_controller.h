// The hint page of a stage: the hint button picks the one hint that fits the
// player's progress, offers it for a coin or a video while it is locked, and
// shows it as a scrolling column of paragraphs, room pictures with their mark
// and item pictures; most hints have an answer tab, unlocked separately.
//
// The page's buttons reach it through HintButton components; the stage
// manager's `_hintController` names its object, so a watched video pays
// through HintRewardHook.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "aids/hint_items.h"
#include "coins/coin_types.h"
#include "platform/game_object.h"
#include "platform/list_view.h"
#include "platform/scene_refs.h"
#include "platform/task.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "stage/stage_hooks.h"

namespace kestrova {

class DialogOkController;
class LoadingAnimationController;
class SwitchImage;
class StageManager;

class HintController : public platform::Component, public platform::ListViewDelegate, public HintRewardHook {
  KESTROVA_COMPONENT("HintController")
 public:
  HintController();
  ~HintController() override;

  static constexpr float kImageCellSize = 542.0f;
  static constexpr float kItemImageCellSize = 362.0f;
  static constexpr float kTextCellExtra = 30.0f;
  static constexpr float kNoTabsScrollerTop = -148.0f;

  platform::ComponentRef<platform::Canvas> _hintCanvas;
  platform::ObjectRef _dialogUnlockHintController;    // an object with an UnlockHintDialogHook
  platform::ObjectRef _dialogCoinShortageController;  // an object with a CoinShortageDialogHook
  platform::ComponentRef<DialogOkController> _dialogOkController;
  platform::ComponentRef<LoadingAnimationController> _loadingAnimationController;
  platform::ObjectRef HintButtonArea;                         // the hint / answer tabs
  platform::ComponentRef<SwitchImage> HintHeaderImage;        // 0 hint, 1 answer
  platform::ComponentRef<SwitchImage> AnswerDetailButtonImage;  // 0 answer locked, 1 unlocked
  platform::ComponentRef<platform::RecyclingListView> scroller;
  platform::ComponentRef<platform::RectTransform> _scrollerRectTransform;
  platform::ObjectRef _cellViewPrefabText;
  platform::ObjectRef _cellViewPrefabImage;
  platform::ObjectRef _cellViewPrefabItemImage;

  template <class V>
  void Fields(V& v) {
    v("_hintCanvas", _hintCanvas);
    v("_dialogUnlockHintController", _dialogUnlockHintController);
    v("_dialogCoinShortageController", _dialogCoinShortageController);
    v("_dialogOkController", _dialogOkController);
    v("_loadingAnimationController", _loadingAnimationController);
    v("HintButtonArea", HintButtonArea);
    v("HintHeaderImage", HintHeaderImage);
    v("AnswerDetailButtonImage", AnswerDetailButtonImage);
    v("scroller", scroller);
    v("_scrollerRectTransform", _scrollerRectTransform);
    v("_cellViewPrefabText", _cellViewPrefabText);
    v("_cellViewPrefabImage", _cellViewPrefabImage);
    v("_cellViewPrefabItemImage", _cellViewPrefabItemImage);
  }

  // ---- the page's buttons ----
  void ButtonClickForPinpointHint();
  void ButtonClickForHintDetail();
  void ButtonClickForAnswerDetail();
  void ButtonClickForClose();

  // ---- what a watched video pays (HintRewardHook) ----
  void UnlockOneHintProcess() override;
  void UnlockOneAnswerProcess() override;

  // ---- the unlock dialogs' results ----
  void DialogCallbackForUnlockHint(DialogUnlockHintCallbackItem result);
  void DialogCallbackForUnlockAnswer(DialogUnlockHintCallbackItem result);
  void DialogCallbackForCoinShortage(DialogCoinShortageCallbackItem result);

  // ---- coins ----
  // Takes the price of one hint (or answer) when the balance suffices.
  bool CheckAndUseCoins(bool isAnswer);
  // The price of unlocking everything still locked on this stage.
  int CalculateUnlockAllHintsTotalCoins() const;
  bool CheckAndUseCoinsForAllHints();

  // ---- the page ----
  void InitProcess();
  void LoadData(bool isAnswer);
  void ShowHintCanvas();
  void HideHintCanvas();
  bool IsHintCanvasShown() const;

  // ---- state, for the walkthrough checks and tests ----
  const std::string& CurrentHintId() const { return _currentHintId; }
  const std::string& LastHintId() const { return _lastHintId; }
  int LastSelectedDisplay() const { return _lastSelectedDisplay; }
  const HintDetailList& Data() const { return _data; }
  bool IsCalculatingLayout() const { return _calculateLayout; }
  // How many times the page was filled (LoadData); a reopened page keeps its count.
  int LoadCount() const { return _loadCount; }

  // ---- the list view ----
  int GetNumberOfCells(platform::RecyclingListView& list) override;
  float GetCellViewSize(platform::RecyclingListView& list, int dataIndex) override;
  platform::GameObject* GetCellView(platform::RecyclingListView& list, int dataIndex, int cellIndex) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  StageManager* Stage() const;
  const HintDetailListItem* CurrentItem() const;
  bool IsAnswerShown() const { return _lastSelectedDisplay == 1; }
  void ShowPage(bool isAnswer);
  void RefreshAnswerDetailButtonImage();
  void OpenUnlockDialog(bool isAnswer);
  void ShowCoinShortage(DialogCoinShortageType type);
  // Asks for the video; hides the dialog that asked when it starts, tells
  // the player when it cannot.
  void RequestAd(MovieAdsRequestType type, bool fromShortageDialog);
  void ShowAdsError();
  void HideLoading();
  platform::Task LayoutTask(glm::vec2 frameSize);
  // The page to show for `hintId` once it is unlocked; reloads only for a new id.
  void ShowUnlockedHint();

  HintDetailList _data;
  std::string _currentHintId;
  std::string _lastHintId;
  bool _calculateLayout = false;
  glm::vec2 _defaultScrollerRectTransformTop{0.0f};
  float cellViewSize = 0.0f;
  int _lastSelectedDisplay = 0;
  int _savedTotalCoins = 0;
  int _loadCount = 0;
  platform::TaskId _layoutTask = 0;
};

// A cell of the hint page; remembers its display item. Picture cells load
// their picture from the stage's package in a later frame; a result for an
// item the cell no longer shows, or from another stage's package, is dropped.
class HintBaseCellView : public platform::Component {
 public:
  virtual void SetData(const std::shared_ptr<HintDetailItem>& item, bool calculateLayout) = 0;
  const std::shared_ptr<HintDetailItem>& Item() const { return _item; }
  const std::string& BundleName() const { return _bundleName; }
  const std::string& ImageName() const { return _imageName; }

 protected:
  // `alwaysReplace`: set the picture even when the image already shows it.
  void LoadPicture(platform::Image* image, const std::string& name, bool alwaysReplace);
  void OnDestroy() override;

  std::shared_ptr<HintDetailItem> _item;
  std::string _bundleName;
  std::string _imageName;
  platform::TaskId _loadTask = 0;
};

class HintTextCellView : public HintBaseCellView {
  KESTROVA_COMPONENT("HintTextCellView")
 public:
  platform::ComponentRef<platform::Text> textBuffer;
  float paddingTop = 10.0f;
  float paddingBottom = 10.0f;

  template <class V>
  void Fields(V& v) {
    v("textBuffer", textBuffer);
    v("paddingTop", paddingTop);
    v("paddingBottom", paddingBottom);
  }
  // Shows the paragraph; when laying out, measures it at the cell's width
  // and stores the height with the paddings in the item.
  void SetData(const std::shared_ptr<HintDetailItem>& item, bool calculateLayout) override;
  // The paragraph's height at `width` in a font of `fontSize`.
  static float MeasureHeight(const std::string& text, int fontSize, float width);
};

// A room picture from the stage's package, with its position mark.
class HintImageCellView : public HintBaseCellView {
  KESTROVA_COMPONENT("HintImageCellView")
 public:
  platform::ComponentRef<platform::Image> _image;
  platform::ComponentRef<platform::RectTransform> _markImage;

  template <class V>
  void Fields(V& v) {
    v("_image", _image);
    v("_markImage", _markImage);
  }
  void SetData(const std::shared_ptr<HintDetailItem>& item, bool calculateLayout) override;
};

class HintItemImageCellView : public HintBaseCellView {
  KESTROVA_COMPONENT("HintItemImageCellView")
 public:
  platform::ComponentRef<platform::Image> _image;

  template <class V>
  void Fields(V& v) {
    v("_image", _image);
  }
  void SetData(const std::shared_ptr<HintDetailItem>& item, bool calculateLayout) override;
};

// One of the page's buttons, bound to its controller by action:
// "PinpointHint" (the stage's hint button), "HintDetail", "AnswerDetail", "Close".
class HintButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("HintButton")
 public:
  platform::ComponentRef<HintController> _hintController;
  std::string action;

  template <class V>
  void Fields(V& v) {
    v("_hintController", _hintController);
    v("action", action);
  }
  void OnPointerClick(const platform::PointerEvent& event) override;

 protected:
  void Start() override;
};

}  // namespace kestrova
