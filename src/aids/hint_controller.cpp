/*
 * Runs the hint page: picks the hint that fits the player's progress, has it unlocked with coins
 * or an ad, and shows its paragraphs and pictures in a recycling list. Taps arrive through
 * HintButton; a locked hint or answer opens a dialog whose result comes back to a callback here,
 * and an unlocked one goes to LoadData. LoadData fills _data and lays the list out twice, first to
 * measure the text and then to show it, while the list asks this class for sizes and cells. The
 * dialogs, the page and the callbacks share _currentHintId and _savedTotalCoins, which must be set
 * before a dialog opens.
 */
#include "aids/hint_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "coins/coin_rules.h"
#include "constants/app_property.h"
#include "home/asset_bundle_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/text_layout.h"
#include "presentation/interface_controls.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"
#include "ui/dialog_ok_controller.h"
#include "ui/loading_animation_controller.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(HintController)
KESTROVA_COMPONENT_FIELDS(HintTextCellView)
KESTROVA_COMPONENT_FIELDS(HintImageCellView)
KESTROVA_COMPONENT_FIELDS(HintItemImageCellView)
KESTROVA_COMPONENT_FIELDS(HintButton)

namespace {

constexpr const char* kButtonSound = "button_switch12";
constexpr const char* kPaySound = "suzu2";
constexpr const char* kConfirmTitleJP = "確認";
constexpr const char* kConfirmTitleEN = "CONFIRM";
constexpr const char* kTutorialMessageJP = "今必要なヒントを表示します";
constexpr const char* kTutorialMessageEN = "It will show the hint you need at this time.";
// The first layout pass makes the frame this much taller, so that every cell
// is in view at once and measures itself.
constexpr float kLayoutPassExtraHeight = 1.0e6f;

// Gives null both when the reference resolves to no object and when the object lacks the
// component, so callers need a single check.
template <class Hook>
Hook* HookOn(const platform::ObjectRef& ref) {
  platform::GameObject* object = ref.Get();
  return object ? object->GetComponent<Hook>() : nullptr;
}

// Accepts a null stage, which lets the button handlers play their sound before they check the
// stage.
void PlaySE(StageManager* stage, const char* name) {
  if (stage) stage->PlaySE(name);
}

// Having exactly the price is enough. The coins are read from the store on each call, not
// remembered.
bool HasCoins(const platform::SaveStore& store, int price) { return LoadSystem(store).systemMyCoins >= price; }

}  // namespace

HintController::HintController() = default;
HintController::~HintController() = default;

// Looked up on each use and possibly null, so callers check the result.
StageManager* HintController::Stage() const { return StageManager::Instance(GetEngine()); }

const HintDetailListItem* HintController::CurrentItem() const {
  const StageManager* stage = Stage();
  return stage ? stage->GetHintItems().GetHintDetailListItemFromId(_currentHintId) : nullptr;
}

void HintController::Start() {
  if (platform::RecyclingListView* list = scroller.Get()) list->SetDelegate(this);
  // The frame's designed top edge is remembered before InitProcess first moves it for a hint
  // without tabs; InitProcess starts from this value each time.
  if (platform::RectTransform* frame = _scrollerRectTransform.Get()) _defaultScrollerRectTransformTop = frame->OffsetMax();
  _data.clear();
}

void HintController::OnDestroy() {
  // The delegate is cleared only while it is still this object, so one that has since taken over
  // the list is left in place.
  if (platform::RecyclingListView* list = scroller.Get(); list && list->Delegate() == this) list->SetDelegate(nullptr);
}

// ---- the hint button ----

void HintController::ButtonClickForPinpointHint() {
  StageManager* stage = Stage();
  if (!stage || !stage->IsAvailableTouch()) return;
  PlaySE(stage, kButtonSound);
  platform::SaveStore& store = GetEngine().Saves();
  SaveSystem system = LoadSystem(store);
  if (!system.systemConfirmforPinpointHintTutorial) {
    // The flag is saved before the dialog opens, so the explanation appears once even if the
    // player does not confirm it. Without a dialog controller the tap goes straight on to the
    // hint.
    system.systemConfirmforPinpointHintTutorial = true;
    SaveSystemRecord(store, system);
    if (DialogOkController* ok = _dialogOkController.Get()) {
      const bool english = IsEnglish(store);
      // The dialog may outlive this component, so its callback holds a weak reference and does
      // nothing once the component is gone.
      const platform::Weak<HintController> self = this;
      ok->ShowDialog(english ? kConfirmTitleEN : kConfirmTitleJP, english ? kTutorialMessageEN : kTutorialMessageJP,
                     [self](bool confirmed) {
                       if (HintController* hints = self.Get(); hints && confirmed) hints->ShowUnlockedHint();
                     });
      return;
    }
  }
  ShowUnlockedHint();
}

void HintController::ShowUnlockedHint() {
  StageManager* stage = Stage();
  if (!stage) return;
  const HintDetailListItem* chosen =
      ChooseCurrentHint(stage->GetHintItems().hintDetailListItems(),
                        [stage](const std::string& id) { return stage->IsExecutedEvent(id); });
  if (!chosen) return;
  // Set before the lock is tested, because the dialog's callbacks later unlock and load whichever
  // hint this id names.
  _currentHintId = chosen->hintId;
  KLOG_INFO("hints", "HintController:ButtonClickForPinpointHint {}", _currentHintId);
  if (stage->IsHintUnlock(_currentHintId)) {
    ShowHintCanvas();
    // The same hint keeps what the page showed last.
    if (_currentHintId != _lastHintId || _loadCount == 0) {
      InitProcess();
      LoadData(false);
    }
  } else {
    // The price is fixed when the dialog opens: the dialog is given this figure, and the balance
    // check and the payment use the same one.
    _savedTotalCoins = CalculateUnlockAllHintsTotalCoins();
    OpenUnlockDialog(false);
  }
  // Recorded for a locked hint as well; once that hint is unlocked, UnlockOneHintProcess loads its
  // page, and the next tap can keep it.
  _lastHintId = _currentHintId;
}

// ---- unlocking ----

int HintController::CalculateUnlockAllHintsTotalCoins() const {
  // Counts what is still locked and leaves the price to the free function of the same name. That
  // call is qualified because the plain name would find this member, which takes no arguments.
  // Three locked items, one of them isOnlyHint, count as 3 hints and 2 answers, since an
  // isOnlyHint item has no answer to sell.
  const StageManager* stage = Stage();
  if (!stage) return kestrova::CalculateUnlockAllHintsTotalCoins(0, 0);
  int lockedHints = 0;
  int lockedAnswers = 0;
  for (const HintDetailListItem& item : stage->GetHintItems().hintDetailListItems()) {
    if (!stage->IsHintUnlock(item.hintId)) ++lockedHints;
    if (!item.isOnlyHint && !stage->IsAnswerUnlock(item.hintId)) ++lockedAnswers;
  }
  return kestrova::CalculateUnlockAllHintsTotalCoins(lockedHints, lockedAnswers);
}

bool HintController::CheckAndUseCoins(bool isAnswer) {
  namespace coin = AppProperty::NUMBER_OF_COIN;
  // The price must match the one the caller has just tested with HasCoins, so isAnswer has to
  // agree with the unlock being paid for.
  return PayCoins(GetEngine().Saves(), isAnswer ? coin::UNLOCK_ONE_ASNWER : coin::UNLOCK_ONE_HINT);
}

// Charges the saved total instead of counting again: the callers unlock first, so a new count
// would no longer see the locks being paid for.
bool HintController::CheckAndUseCoinsForAllHints() { return PayCoins(GetEngine().Saves(), _savedTotalCoins); }

// Callers set _savedTotalCoins first, since it is passed on as the price of unlocking everything.
// isAnswer is captured by value, so the result reaches the handler that matches the dialog as it
// was opened.
void HintController::OpenUnlockDialog(bool isAnswer) {
  UnlockHintDialogHook* dialog = HookOn<UnlockHintDialogHook>(_dialogUnlockHintController);
  if (!dialog) return;
  const platform::Weak<HintController> self = this;
  dialog->Show(isAnswer, _savedTotalCoins, [self, isAnswer](DialogUnlockHintCallbackItem result) {
    HintController* hints = self.Get();
    if (!hints) return;
    if (isAnswer) {
      hints->DialogCallbackForUnlockAnswer(result);
    } else {
      hints->DialogCallbackForUnlockHint(result);
    }
  });
}

void HintController::ShowCoinShortage(DialogCoinShortageType type) {
  CoinShortageDialogHook* dialog = HookOn<CoinShortageDialogHook>(_dialogCoinShortageController);
  if (!dialog) return;
  const platform::Weak<HintController> self = this;
  dialog->Show(type, [self](DialogCoinShortageCallbackItem result) {
    if (HintController* hints = self.Get()) hints->DialogCallbackForCoinShortage(result);
  });
}

// The dialog gets no callback because nothing follows from closing the message.
void HintController::ShowAdsError() {
  DialogOkController* ok = _dialogOkController.Get();
  if (!ok) return;
  const bool english = IsEnglish(GetEngine().Saves());
  ok->ShowDialog(english ? kConfirmTitleEN : kConfirmTitleJP, english ? AppProperty::NW::NW_REWARD_AD_ERROR1_EN : AppProperty::NW::NW_REWARD_AD_ERROR1_JP,
                 nullptr);
}

// Asks the stage for a rewarded ad and hides the dialog that asked only when ShowRewardedAd
// returns true. Otherwise the dialog stays and an error is shown, so the player can still choose
// another way. fromShortageDialog tells which of the two dialogs to hide. Nothing is unlocked
// here.
void HintController::RequestAd(MovieAdsRequestType type, bool fromShortageDialog) {
  StageManager* stage = Stage();
  if (stage && stage->ShowRewardedAd(type)) {
    if (fromShortageDialog) {
      if (CoinShortageDialogHook* dialog = HookOn<CoinShortageDialogHook>(_dialogCoinShortageController)) dialog->Hide();
    } else if (UnlockHintDialogHook* dialog = HookOn<UnlockHintDialogHook>(_dialogUnlockHintController)) {
      dialog->Hide();
    }
    return;
  }
  ShowAdsError();
}

// Paying: both writes (the hints file and the coins of the system record)
// fall in one frame, which the save store commits as one; the unlock comes
// first all the same, so that no order of writing could leave the coins
// gone with the hint still locked, and an unlocked hint is never offered
// for coins again.
void HintController::DialogCallbackForUnlockHint(DialogUnlockHintCallbackItem result) {
  namespace coin = AppProperty::NUMBER_OF_COIN;
  StageManager* stage = Stage();
  if (!stage) return;
  platform::SaveStore& store = GetEngine().Saves();
  switch (result) {
    case DialogUnlockHintCallbackItem::UNLOCK_MOVIE_ADS:
      RequestAd(MovieAdsRequestType::MOVIE_ADS_UNLOCK_HINT, false);
      break;
    case DialogUnlockHintCallbackItem::UNLOCK_WITH_COINS:
      // The balance is tested up front because the unlock precedes the payment; without the test a
      // player short of coins would get the hint anyway.
      if (HasCoins(store, coin::UNLOCK_ONE_HINT)) {
        stage->UnlockHint(_currentHintId);
        CheckAndUseCoins(false);
        PlaySE(stage, kPaySound);
        // Calls UnlockHint once more with the same id, so that call has to bear being repeated.
        UnlockOneHintProcess();
      } else {
        PlaySE(stage, kButtonSound);
        ShowCoinShortage(DialogCoinShortageType::SHORTAGE_HINT);
      }
      break;
    case DialogUnlockHintCallbackItem::UNLOCK_ALL_WITH_COINS:
      if (HasCoins(store, _savedTotalCoins)) {
        stage->UnlockAllHintsAndAnswers();
        CheckAndUseCoinsForAllHints();
        PlaySE(stage, kPaySound);
        ShowHintCanvas();
        // InitProcess sets the frame's top edge and must run before LoadData, which takes the
        // frame's size for its layout pass.
        InitProcess();
        LoadData(false);
      } else {
        PlaySE(stage, kButtonSound);
        ShowCoinShortage(DialogCoinShortageType::SHORTAGE_HINT);
      }
      break;
    case DialogUnlockHintCallbackItem::CANCEL:
      break;
  }
}

// Follows the same steps as the hint's callback, but on success it switches the page to the answer
// and neither opens the canvas nor calls InitProcess.
void HintController::DialogCallbackForUnlockAnswer(DialogUnlockHintCallbackItem result) {
  namespace coin = AppProperty::NUMBER_OF_COIN;
  StageManager* stage = Stage();
  if (!stage) return;
  platform::SaveStore& store = GetEngine().Saves();
  switch (result) {
    case DialogUnlockHintCallbackItem::UNLOCK_MOVIE_ADS:
      RequestAd(MovieAdsRequestType::MOVIE_ADS_UNLOCK_ANSWER, false);
      break;
    case DialogUnlockHintCallbackItem::UNLOCK_WITH_COINS:
      if (HasCoins(store, coin::UNLOCK_ONE_ASNWER)) {
        stage->UnlockAnswer(_currentHintId);
        CheckAndUseCoins(true);
        PlaySE(stage, kPaySound);
        UnlockOneAnswerProcess();
      } else {
        PlaySE(stage, kButtonSound);
        ShowCoinShortage(DialogCoinShortageType::SHORTAGE_ANSWER);
      }
      break;
    case DialogUnlockHintCallbackItem::UNLOCK_ALL_WITH_COINS:
      if (HasCoins(store, _savedTotalCoins)) {
        stage->UnlockAllHintsAndAnswers();
        CheckAndUseCoinsForAllHints();
        PlaySE(stage, kPaySound);
        // A page that already shows the answer is not loaded again; the tab's picture is refreshed
        // either way, because the lock has changed.
        if (!IsAnswerShown()) ShowPage(true);
        RefreshAnswerDetailButtonImage();
      } else {
        PlaySE(stage, kButtonSound);
        ShowCoinShortage(DialogCoinShortageType::SHORTAGE_ANSWER);
      }
      break;
    case DialogUnlockHintCallbackItem::CANCEL:
      break;
  }
}

// Both ad choices pass true, so that RequestAd hides the shortage dialog and not the unlock
// dialog. Other results need no action.
void HintController::DialogCallbackForCoinShortage(DialogCoinShortageCallbackItem result) {
  switch (result) {
    case DialogCoinShortageCallbackItem::UNLOCK_HINT_MOVIE_ADS:
      RequestAd(MovieAdsRequestType::MOVIE_ADS_UNLOCK_HINT, true);
      break;
    case DialogCoinShortageCallbackItem::UNLOCK_ASNWER_MOVIE_ADS:
      RequestAd(MovieAdsRequestType::MOVIE_ADS_UNLOCK_ANSWER, true);
      break;
    default:
      break;
  }
}

// Unlocks the hint itself and then opens its page, so it also works for a caller that has not
// unlocked the hint yet.
void HintController::UnlockOneHintProcess() {
  StageManager* stage = Stage();
  if (!stage) return;
  stage->UnlockHint(_currentHintId);
  ShowHintCanvas();
  InitProcess();
  LoadData(false);
}

// The answer's counterpart of UnlockOneHintProcess: it unlocks the answer itself, then loads it
// unless it is already on show.
void HintController::UnlockOneAnswerProcess() {
  StageManager* stage = Stage();
  if (!stage) return;
  stage->UnlockAnswer(_currentHintId);
  if (!IsAnswerShown()) ShowPage(true);
  RefreshAnswerDetailButtonImage();
}

// ---- the tabs and the page ----

void HintController::ButtonClickForAnswerDetail() {
  StageManager* stage = Stage();
  PlaySE(stage, kButtonSound);
  if (!stage) return;
  if (!stage->IsAnswerUnlock(_currentHintId)) {
    // Counted anew for each opening, since earlier unlocks lower the number of locked items.
    _savedTotalCoins = CalculateUnlockAllHintsTotalCoins();
    OpenUnlockDialog(true);
  } else if (!IsAnswerShown()) {
    ShowPage(true);
  } else if (!_data.empty()) {
    // Tapping the tab of the page already on show scrolls back to the top. An empty list has no
    // index 0 to jump to, hence the check above.
    if (platform::RecyclingListView* list = scroller.Get()) list->JumpToDataIndex(0);
  }
}

void HintController::ButtonClickForHintDetail() {
  PlaySE(Stage(), kButtonSound);
  if (IsAnswerShown()) {
    ShowPage(false);
  } else if (!_data.empty()) {
    if (platform::RecyclingListView* list = scroller.Get()) list->JumpToDataIndex(0);
  }
}

void HintController::ButtonClickForClose() {
  PlaySE(Stage(), kButtonSound);
  HideHintCanvas();
}

// 0 stands for the hint and 1 for the answer, both in the header's picture and in
// _lastSelectedDisplay.
void HintController::ShowPage(bool isAnswer) {
  if (SwitchImage* header = HintHeaderImage.Get()) header->ChangeImage(isAnswer ? 1 : 0);
  LoadData(isAnswer);
  _lastSelectedDisplay = isAnswer ? 1 : 0;
}

// Picture 1 is for an unlocked answer and 0 for a locked one. Call it after the current hint or
// its answer's lock changes, as nothing here watches for that.
void HintController::RefreshAnswerDetailButtonImage() {
  const StageManager* stage = Stage();
  if (SwitchImage* tab = AnswerDetailButtonImage.Get(); tab && stage) {
    tab->ChangeImage(stage->IsAnswerUnlock(_currentHintId) ? 1 : 0);
  }
}

bool HintController::IsHintCanvasShown() const {
  const platform::Canvas* canvas = _hintCanvas.Get();
  return canvas && canvas->IsEnabled();
}

void HintController::ShowHintCanvas() {
  platform::Canvas* canvas = _hintCanvas.Get();
  // Returning early when the canvas is already enabled keeps one hiding of the stage's UI to one
  // opening, matched by the showing in HideHintCanvas.
  if (!canvas || canvas->IsEnabled()) return;
  canvas->SetEnabled(true);
  if (StageManager* stage = Stage()) stage->HideStaticAndDynamicUI();
  RefreshAnswerDetailButtonImage();
}

void HintController::HideHintCanvas() {
  platform::Canvas* canvas = _hintCanvas.Get();
  if (!canvas || !canvas->IsEnabled()) return;
  // LayoutTask may still be in its wait and is not stopped here, so the spinner is hidden now
  // instead of when the task ends.
  HideLoading();
  canvas->SetEnabled(false);
  if (StageManager* stage = Stage()) stage->ShowStaticAndDynamicUI();
}

void HintController::HideLoading() {
  if (LoadingAnimationController* spinner = _loadingAnimationController.Get()) spinner->HideLoadingAnimation();
}

// Prepares the page for the current hint, on its hint side: an isOnlyHint item loses the tabs and
// gets a taller list. It loads nothing, so callers follow it with LoadData(false).
void HintController::InitProcess() {
  const HintDetailListItem* item = CurrentItem();
  const bool onlyHint = item && item->isOnlyHint;
  if (platform::GameObject* tabs = HintButtonArea.Get()) tabs->SetActive(!onlyHint);
  if (platform::RectTransform* frame = _scrollerRectTransform.Get()) {
    // Starting from the remembered default undoes the taller frame that an earlier isOnlyHint item
    // may have left.
    glm::vec2 top = _defaultScrollerRectTransformTop;
    if (onlyHint) top.y = kNoTabsScrollerTop;  // the list takes the tabs' place
    frame->SetOffsetMax(top);
  }
  _lastSelectedDisplay = 0;
  if (SwitchImage* header = HintHeaderImage.Get()) header->ChangeImage(0);
}

void HintController::LoadData(bool isAnswer) {
  if (LoadingAnimationController* spinner = _loadingAnimationController.Get()) spinner->ShowLoadingAnimation();
  _data.clear();
  // Lets ShowUnlockedHint tell a page that was loaded before from one that has had no load yet.
  ++_loadCount;
  const bool english = IsEnglish(GetEngine().Saves());
  if (const HintDetailListItem* item = CurrentItem()) {
    if (isAnswer) {
      _data = english ? item->answerDetailListEN : item->answerDetailListJP;
    } else {
      _data = english ? item->hintDetailListEN : item->hintDetailListJP;
    }
  }
  platform::RecyclingListView* list = scroller.Get();
  platform::RectTransform* frame = _scrollerRectTransform.Get();
  // Just one layout pass may be pending: an older task would clear _calculateLayout and reload the
  // list in the middle of the new pass.
  StopTask(_layoutTask);
  _layoutTask = 0;
  if (!list || !frame) {
    // LayoutTask normally hides the spinner, but it is not started on this path.
    HideLoading();
    return;
  }
  // First pass: every cell in view at once, so the text cells measure themselves.
  const glm::vec2 frameSize = frame->sizeDelta;
  frame->SetSizeDelta({frameSize.x, frameSize.y + kLayoutPassExtraHeight});
  _calculateLayout = true;
  list->ReloadData(0.0f);
  _layoutTask = StartTask(LayoutTask(frameSize));
}

// Second half of LoadData's layout. The frame's wait gives the stretched list time to build its
// cells, whose SetData stores the text heights in the items; the reload then uses those heights at
// the normal frame size. The references are resolved again after each wait, since the objects may
// have gone meanwhile.
platform::Task HintController::LayoutTask(glm::vec2 frameSize) {
  co_await platform::NextFrame{};
  if (platform::RectTransform* frame = _scrollerRectTransform.Get()) frame->SetSizeDelta(frameSize);
  // Cleared before the reload, so the cells now shown are filled without being measured again.
  _calculateLayout = false;
  if (platform::RecyclingListView* list = scroller.Get()) list->ReloadData(0.0f);
  co_await platform::WaitForSeconds{0.3f};
  // The spinner covers the list until this jump to the top is done.
  if (platform::RecyclingListView* list = scroller.Get(); list && !_data.empty()) list->JumpToDataIndex(0);
  HideLoading();
}

// ---- the list view ----

int HintController::GetNumberOfCells(platform::RecyclingListView&) { return static_cast<int>(_data.size()); }

float HintController::GetCellViewSize(platform::RecyclingListView&, int dataIndex) {
  if (dataIndex < 0 || dataIndex >= static_cast<int>(_data.size())) return 0.0f;
  const HintDetailItem& item = *_data[static_cast<std::size_t>(dataIndex)];
  switch (item.kind) {
    case HintDetailItem::Kind::Text:
      // cellSize comes from HintTextCellView::SetData in the measuring pass; until then the item
      // still carries its earlier value. Pictures have fixed sizes and need no measuring.
      cellViewSize = item.cellSize + kTextCellExtra;
      break;
    case HintDetailItem::Kind::Image:
      cellViewSize = kImageCellSize;
      break;
    case HintDetailItem::Kind::ItemImage:
      cellViewSize = kItemImageCellSize;
      break;
  }
  return cellViewSize;
}

platform::GameObject* HintController::GetCellView(platform::RecyclingListView& list, int dataIndex, int) {
  if (dataIndex < 0 || dataIndex >= static_cast<int>(_data.size())) return nullptr;
  const std::shared_ptr<HintDetailItem>& item = _data[static_cast<std::size_t>(dataIndex)];
  const platform::ObjectRef* prefab = &_cellViewPrefabText;
  if (item->kind == HintDetailItem::Kind::Image) prefab = &_cellViewPrefabImage;
  if (item->kind == HintDetailItem::Kind::ItemImage) prefab = &_cellViewPrefabItemImage;
  const platform::GameObject* templateCell = prefab->Get();
  if (!templateCell) return nullptr;
  // The pool may hand back a cell that showed another item, so SetData has to replace or hide
  // whatever that item left behind.
  platform::GameObject* cell = list.GetCellViewFromPool(*templateCell);
  if (!cell) return nullptr;
  if (HintBaseCellView* view = cell->GetComponent<HintBaseCellView>()) view->SetData(item, _calculateLayout);
  return cell;
}

// ---- cells ----

void HintBaseCellView::OnDestroy() {
  // Ends a picture load still under way, so that it does not run on for a destroyed cell.
  StopTask(_loadTask);
  _loadTask = 0;
}

// Loads a picture for the item in _item, which SetData must set first. The request remembers its
// bundle and item, and its result is used only if the cell still stands for both. The texture
// merely proves that the load succeeded: the picture itself is set by name.
void HintBaseCellView::LoadPicture(platform::Image* image, const std::string& name, bool alwaysReplace) {
  // A reused cell may still be loading its previous item's picture.
  StopTask(_loadTask);
  _loadTask = 0;
  const StageManager* stage = StageManager::Instance(GetEngine());
  _bundleName = StagePackageName(StageManager::kAssetBundlePrefix, stage ? stage->GetSeriesAndStageId() : "");
  _imageName = name;
  if (name.empty() || !image) return;
  const platform::Weak<HintBaseCellView> self = this;
  const platform::Weak<platform::Image> target = image;
  const std::weak_ptr<HintDetailItem> forItem = _item;
  _loadTask = StartTask(AssetBundleManagerExtensions::GetAssetAsync<platform::Texture>(
      _bundleName, name,
      [self, target, forItem, name, alwaysReplace](std::shared_ptr<const platform::Texture> texture) {
        HintBaseCellView* cell = self.Get();
        platform::Image* picture = target.Get();
        if (!cell || !picture || !texture) return;  // a failed load keeps the previous picture
        const StageManager* current = StageManager::Instance(cell->GetEngine());
        const std::string bundle =
            StagePackageName(StageManager::kAssetBundlePrefix, current ? current->GetSeriesAndStageId() : "");
        // Scrolling can give the cell a new item, and the stage can change, while the load runs.
        // Either makes the comparison fail, and the cell's picture stays as it is.
        if (bundle != cell->_bundleName || forItem.lock() != cell->_item) return;  // a late result
        // Without alwaysReplace, a picture that already has this name is not assigned again.
        if (alwaysReplace || picture->sprite != name) picture->sprite = name;
      }));
}

float HintTextCellView::MeasureHeight(const std::string& text, int fontSize, float width) {
  platform::TextLayoutOptions options;
  options.fontSize = fontSize;
  options.maxWidth = static_cast<int>(std::floor(width));
  // Without the window's fonts: Latin letters at half the size, wide
  // characters at the full size, lines a tenth taller than the size.
  options.measure = [](std::u32string_view run, int size) {
    // At size 25 a Latin letter advances (25 + 1) / 2 = 13 and a wide character 25, so two letters
    // and one wide character take 51.
    int advance = 0;
    for (char32_t c : run) advance += c < 0x2E80 ? (size + 1) / 2 : size;
    return advance;
  };
  // Integer arithmetic that rounds to the nearest: size 25 gives (275 + 5) / 10 = 28, for an exact
  // 27.5.
  options.metrics = [](int size) { return platform::FontMetrics{(size * 11 + 5) / 10, size}; };
  return static_cast<float>(platform::LayoutText(text, options).height);
}

void HintTextCellView::SetData(const std::shared_ptr<HintDetailItem>& item, bool calculateLayout) {
  _item = item;
  if (!item || item->kind != HintDetailItem::Kind::Text) return;
  // The cast is unchecked and relies on the kind test above.
  auto& paragraph = static_cast<HintDetailText&>(*item);
  platform::Text* text = textBuffer.Get();
  if (!text) return;
  text->text = paragraph.hintText;
  // Outside the measuring pass the stored height is kept; changing it now would disagree with the
  // size the list has already been given.
  if (!calculateLayout) return;
  float width = 0.0f;
  if (const auto* rect = text->GetComponent<platform::RectTransform>()) width = rect->Size().x;
  // The paddings are part of cellSize, while kTextCellExtra is added later by GetCellViewSize.
  paragraph.cellSize = MeasureHeight(paragraph.hintText, text->fontSize, width) + paddingTop + paddingBottom;
}

void HintImageCellView::SetData(const std::shared_ptr<HintDetailItem>& item, bool) {
  _item = item;
  if (!item || item->kind != HintDetailItem::Kind::Image) return;
  const auto& room = static_cast<const HintDetailImage&>(*item);
  // Started before the mark is looked up, so a cell without a mark still gets its picture.
  LoadPicture(_image.Get(), room.hintImageName, false);
  platform::RectTransform* mark = _markImage.Get();
  if (!mark) return;
  const StageManager* stage = StageManager::Instance(GetEngine());
  const int n = room.hintMarkImageIndex;
  // Mark numbers start at 1: number 1 takes element 0, and with two positions in the list the
  // numbers 0 and 3 both hide the mark.
  if (stage && n >= 1 && n <= static_cast<int>(stage->GetMarkPositionList().size())) {
    mark->SetAnchoredPosition(stage->GetMarkPositionList()[static_cast<std::size_t>(n - 1)]);
    mark->GetGameObject().SetActive(true);
  } else {
    // Hidden explicitly, because a reused cell may still show the mark of its previous item.
    mark->GetGameObject().SetActive(false);
  }
}

void HintItemImageCellView::SetData(const std::shared_ptr<HintDetailItem>& item, bool) {
  _item = item;
  if (!item || item->kind != HintDetailItem::Kind::ItemImage) return;
  LoadPicture(_image.Get(), static_cast<const HintDetailItemImage&>(*item).itemImageName, true);
}

// ---- buttons ----

namespace {
// Serves the check in Start alone; OnPointerClick compares the names itself, so a new action has
// to be added in both places.
constexpr std::array<std::string_view, 4> kHintActions = {"PinpointHint", "HintDetail", "AnswerDetail", "Close"};
}  // namespace

void HintButton::Start() {
  // Reports a misspelt action when the button starts, before anyone taps it. The match is exact,
  // including case.
  if (std::find(kHintActions.begin(), kHintActions.end(), action) == kHintActions.end()) {
    KLOG_ERROR("hints", "{}: HintButton has an unknown action \"{}\"; it does nothing", GetGameObject().Path(), action);
  }
}

void HintButton::OnPointerClick(const platform::PointerEvent&) {
  HintController* hints = _hintController.Get();
  if (!hints) return;
  if (action == "PinpointHint") {
    hints->ButtonClickForPinpointHint();
  } else if (action == "HintDetail") {
    hints->ButtonClickForHintDetail();
  } else if (action == "AnswerDetail") {
    hints->ButtonClickForAnswerDetail();
  } else if (action == "Close") {
    hints->ButtonClickForClose();
  }
}

}  // namespace kestrova
