/*
 * Opens, pages and unlocks the memo, a canvas with several drawing pages of which the selected one
 * is active. MemoButton forwards clicks by action name; a click on the memo button either shows
 * the canvas or, while the saved unlock flag is unset, opens the unlock dialog. That dialog leads
 * to a coin payment or a video request, and UnlockMemoProcess records the unlock and shows the
 * memo. `_lastSelectedPageIndex` survives closing, so the memo reopens on the same page. Dialog
 * callbacks hold weak references, because a dialog may answer after the controller is gone.
 */
#include "aids/memo_controller.h"

#include <string_view>

#include "aids/drawing_manager.h"
#include "constants/app_property.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "presentation/interface_controls.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(MemoController)
KESTROVA_COMPONENT_FIELDS(MemoButton)

namespace {

constexpr const char* kHeaderTitleEN = "MEMO";
constexpr const char* kConfirmTitleEN = "CONFIRM";
constexpr const char* kConfirmTitleJP = "確認";
constexpr const char* kUnlockedMessageEN = "Memo has been unlocked.";
constexpr const char* kUnlockedMessageJP = "「メモ」を解放しました";

// Gives null both for an unset reference and for an object without the component, so callers need
// a single test.
template <class Hook>
Hook* HookOn(const platform::ObjectRef& ref) {
  platform::GameObject* object = ref.Get();
  return object ? object->GetComponent<Hook>() : nullptr;
}

void PlaySE(const std::string& name) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(name);
}

constexpr std::string_view kButtonActions[] = {"Memo", "Close", "Page"};

}  // namespace

MemoController::MemoController() = default;
MemoController::~MemoController() = default;

void MemoController::Start() {
  // Only English replaces the header; otherwise the text set in the scene stays.
  if (dialog::IsEnglish(*this)) {
    if (platform::Text* header = _headerText.Get()) header->text = kHeaderTitleEN;
  }
  // Starts at 1, leaving the first page's button image as the scene has it. Image 0 is the
  // unselected look and 1 the selected one, as ChangePage uses them.
  for (int i = 1; i < kPageCount; ++i) {
    if (SelectImage* image = PageImage(i)) image->ChangeImage(0);
  }
}

DrawingManager* MemoController::Page(int pageIndex) const {
  switch (pageIndex) {
    case 0: return _drawingManager1.Get();
    case 1: return _drawingManager2.Get();
    case 2: return _drawingManager3.Get();
    case 3: return _drawingManager4.Get();
    case 4: return _drawingManager5.Get();
    default: return nullptr;
  }
}

platform::RawImage* MemoController::Area(int pageIndex) const {
  switch (pageIndex) {
    case 0: return _drawingArea1.Get();
    case 1: return _drawingArea2.Get();
    case 2: return _drawingArea3.Get();
    case 3: return _drawingArea4.Get();
    case 4: return _drawingArea5.Get();
    default: return nullptr;
  }
}

SelectImage* MemoController::PageImage(int pageIndex) const {
  switch (pageIndex) {
    case 0: return SelectPageButtonImage1.Get();
    case 1: return SelectPageButtonImage2.Get();
    case 2: return SelectPageButtonImage3.Get();
    case 3: return SelectPageButtonImage4.Get();
    case 4: return SelectPageButtonImage5.Get();
    default: return nullptr;
  }
}

bool MemoController::IsMemoShown() const {
  const platform::Canvas* canvas = _memoCanvas.Get();
  // The canvas being enabled is the only record of whether the memo is open; ShowMemo and HideMemo
  // test the same state.
  return canvas && canvas->IsEnabled();
}

void MemoController::ButtonClickForMemo() {
  StageManager* stage = StageManager::Instance(GetEngine());
  // Without a stage manager the click goes through; with one, it is ignored silently while touches
  // are not available.
  if (stage && !stage->IsAvailableTouch()) return;
  PlaySE("button_switch12");
  if (!LoadSystem(GetEngine().Saves()).systemAvailableMemo) {
    if (UnlockMemoDialogHook* dialog = HookOn<UnlockMemoDialogHook>(_dialogUnlockMemoController)) {
      const platform::Weak<MemoController> self = this;
      dialog->Show([self](DialogUnlockMemoCallbackItem result) {
        if (MemoController* memo = self.Get()) memo->DialogCallbackForUnlockMemo(result);
      });
    }
    return;
  }
  ShowMemo();
}

void MemoController::DialogCallbackForUnlockMemo(DialogUnlockMemoCallbackItem result) {
  KLOG_DEBUG("memo", "DialogCallbackForUnlockMemo:{}", static_cast<int>(result));
  switch (result) {
    case DialogUnlockMemoCallbackItem::UNLOCK_MOVIE_ADS:
      // Only asks for the video. Nothing is unlocked here; that happens when UnlockMemoProcess
      // runs.
      ShowMemoAd(false);
      break;
    case DialogUnlockMemoCallbackItem::UNLOCK_WITH_COINS:
      // The unlock depends on the payment's result, so a balance that is too small leaves the memo
      // locked and leads to the shortage dialog.
      if (PayCoins(GetEngine().Saves(), AppProperty::NUMBER_OF_COIN::UNLOCK_MEMO)) {
        PlaySE("suzu2");
        UnlockMemoProcess();
      } else {
        PlaySE("button_switch12");
        if (CoinShortageDialogHook* shortage = HookOn<CoinShortageDialogHook>(_dialogCoinShortageController)) {
          const platform::Weak<MemoController> self = this;
          shortage->Show(DialogCoinShortageType::SHORTAGE_MEMO, [self](DialogCoinShortageCallbackItem r) {
            if (MemoController* memo = self.Get()) memo->DialogCallbackForCoinShortage(r);
          });
        }
      }
      break;
    case DialogUnlockMemoCallbackItem::CANCEL:
      break;
  }
}

void MemoController::DialogCallbackForCoinShortage(DialogCoinShortageCallbackItem result) {
  KLOG_DEBUG("memo", "DialogCallbackForCoinShortage:{}", static_cast<int>(result));
  if (result == DialogCoinShortageCallbackItem::UNLOCK_MEMO_MOVIE_ADS) ShowMemoAd(true);
}

void MemoController::ShowMemoAd(bool fromShortageDialog) {
  StageManager* stage = StageManager::Instance(GetEngine());
  const bool started = stage && stage->ShowRewardedAd(MovieAdsRequestType::MOVIE_ADS_UNLOCK_MEMO);
  // When the video does not start, the dialog that asked is not hidden, so the player can still
  // choose another way after the error message.
  if (!started) {
    ShowAdsError();
    return;
  }
  if (fromShortageDialog) {
    if (CoinShortageDialogHook* shortage = HookOn<CoinShortageDialogHook>(_dialogCoinShortageController)) shortage->Hide();
  } else if (UnlockMemoDialogHook* dialog = HookOn<UnlockMemoDialogHook>(_dialogUnlockMemoController)) {
    dialog->Hide();
  }
}

void MemoController::ShowAdsError() {
  DialogOkController* ok = _dialogOkController.Get();
  if (ok == nullptr) return;
  const bool english = dialog::IsEnglish(*this);
  ok->ShowDialog(english ? kConfirmTitleEN : kConfirmTitleJP, english ? AppProperty::NW::NW_REWARD_AD_ERROR1_EN : AppProperty::NW::NW_REWARD_AD_ERROR1_JP, nullptr);
}

void MemoController::UnlockMemoProcess() {
  platform::SaveStore& saves = GetEngine().Saves();
  // Skips the save when the flag is already set, so a repeated call only shows the memo.
  if (!LoadSystem(saves).systemAvailableMemo) {
    UpdateSystem(saves, [](SaveSystem& system) { system.systemAvailableMemo = true; });
  }
  ShowMemo();
  // Page 1 draws nothing while the dialog covers it.
  DisablePage(0);
  DialogOkController* ok = _dialogOkController.Get();
  if (ok == nullptr) {
    // With no dialog to wait for, the callback below would never come, so the page is turned back
    // on at once. When another page is selected, page 0 has to stay off.
    if (_lastSelectedPageIndex == 0) EnablePage(0);
    return;
  }
  const bool english = dialog::IsEnglish(*this);
  const platform::Weak<MemoController> self = this;
  ok->ShowDialog(english ? kConfirmTitleEN : kConfirmTitleJP, english ? kUnlockedMessageEN : kUnlockedMessageJP,
                 [self](bool done) {
                   MemoController* memo = self.Get();
                   // The state is tested again because the player may have closed the memo or
                   // changed page before the dialog answered; enabling page 0 then would leave it
                   // active beside another page or behind a closed canvas.
                   if (memo && done && memo->IsMemoShown() && memo->_lastSelectedPageIndex == 0) memo->EnablePage(0);
                 });
}

void MemoController::ShowMemo() {
  platform::Canvas* canvas = _memoCanvas.Get();
  // Returning when already open keeps hiding the stage UI here paired with showing it again in
  // HideMemo.
  if (canvas == nullptr || canvas->IsEnabled()) return;
  canvas->SetEnabled(true);
  EnablePage(_lastSelectedPageIndex);
  if (StageManager* stage = StageManager::Instance(GetEngine())) stage->HideStaticAndDynamicUI();
}

void MemoController::HideMemo() {
  platform::Canvas* canvas = _memoCanvas.Get();
  if (canvas == nullptr || !canvas->IsEnabled()) return;
  DisablePage(_lastSelectedPageIndex);
  canvas->SetEnabled(false);
  if (StageManager* stage = StageManager::Instance(GetEngine())) stage->ShowStaticAndDynamicUI();
}

void MemoController::ButtonClickForClose() {
  PlaySE("button_switch12");
  HideMemo();
}

void MemoController::ChangePage(int pageIndex) {
  PlaySE("button_switch12");
  // The sound has already played, so tapping the current page is heard but changes nothing. The
  // range test also keeps a wrong button index from being stored as the selected page.
  if (pageIndex == _lastSelectedPageIndex || pageIndex < 0 || pageIndex >= kPageCount) return;
  DisablePage(_lastSelectedPageIndex);
  if (SelectImage* image = PageImage(_lastSelectedPageIndex)) image->ChangeImage(0);
  EnablePage(pageIndex);
  if (SelectImage* image = PageImage(pageIndex)) image->ChangeImage(1);
  // Stored last because the steps above still need the old index: going from 0 to 2 turns page 0
  // and its button image off, then page 2 on, and only then records 2.
  _lastSelectedPageIndex = pageIndex;
}

// Does not turn other pages off or change the selected index; callers keep to one active page. A
// missing drawing manager or area is skipped.
void MemoController::EnablePage(int pageIndex) {
  if (DrawingManager* page = Page(pageIndex)) {
    if (!page->IsEnabled()) page->SetEnabled(true);
    page->isShowing = true;
    // Called after the page is enabled and marked as showing, so that it works on the new state.
    page->UpdateButtonStates();
  }
  if (platform::RawImage* area = Area(pageIndex)) area->SetEnabled(true);
}

void MemoController::DisablePage(int pageIndex) {
  if (DrawingManager* page = Page(pageIndex)) {
    // Cleared before the component is disabled, the reverse of the order in EnablePage.
    page->isShowing = false;
    page->SetEnabled(false);
  }
  if (platform::RawImage* area = Area(pageIndex)) area->SetEnabled(false);
}

// ---- MemoButton ----

bool MemoButton::IsKnownAction(const std::string& name) {
  // The match is exact and case-sensitive. A new action needs an entry in kButtonActions and a
  // branch in OnPointerClick; without the entry, Start logs it as unknown.
  for (std::string_view a : kButtonActions) {
    if (a == name) return true;
  }
  return false;
}

void MemoButton::Start() {
  if (!IsKnownAction(action)) {
    KLOG_ERROR("memo", "{}: MemoButton has an unknown action \"{}\"; it does nothing", GetGameObject().Path(), action);
  }
}

void MemoButton::OnPointerClick(const platform::PointerEvent&) {
  MemoController* memo = _memoController.Get();
  if (memo == nullptr) return;
  if (action == "Memo") {
    memo->ButtonClickForMemo();
  } else if (action == "Close") {
    memo->ButtonClickForClose();
  } else if (action == "Page") {
    // `pageIndex` counts from 0, and ChangePage ignores a value out of range.
    memo->ChangePage(pageIndex);
  }
}

}  // namespace kestrova
