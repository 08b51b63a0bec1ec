/*
 * Shows the texts, prices and coin balance of four dialogs and turns each button press into one
 * callback value for whoever opened the dialog. ShowDialog passes the handler to DialogBase and
 * then calls RefreshProcess, which fills the labels; a button later ends in Finish with the
 * result. The code only reads the balance: it neither compares it with a price nor deducts
 * anything, so paying, unlocking and starting a video are up to the handler. The hint and shortage
 * dialogs also remember what they were opened for, and their later steps depend on it.
 */
#include "coins/coin_dialogs.h"

#include <utility>

#include "coins/coin_rules.h"
#include "constants/app_property.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "progress/global_records.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(DialogUnlockHintController)
KESTROVA_COMPONENT_FIELDS(DialogUnlockMemoController)
KESTROVA_COMPONENT_FIELDS(DialogAutoAnswerController)
KESTROVA_COMPONENT_FIELDS(DialogCoinShortageController)

namespace {

namespace coin = AppProperty::NUMBER_OF_COIN;

// Loads the saved total on every call and keeps no copy. A dialog already on screen goes on
// showing the old number until its RefreshProcess runs again.
int Balance(const platform::Component& component) {
  return LoadSystem(component.GetEngine().Saves()).systemMyCoins;
}

// Accepts the scene reference directly, while dialog::SetText takes what Get() returns; hence the
// two spellings in the RefreshProcess methods.
void SetText(const platform::ComponentRef<platform::Text>& text, const std::string& value) {
  dialog::SetText(text.Get(), value);
}

}  // namespace

// ---- DialogUnlockHintController ----

void DialogUnlockHintController::OnEnable() {
  // The lambdas capture this, so the links held in _buttonLinks must not outlive the dialog.
  _buttonLinks.Link(movieAdsButton.Get(), [this] { ButtonClickForDialogMovieAds(); });
  _buttonLinks.Link(unlockWithCoinsButton.Get(), [this] { ButtonClickForDialogUnlockWithCoins(); });
  _buttonLinks.Link(unlockAllWithCoinsButton.Get(), [this] { ButtonClickForDialogUnlockAllWithCoins(); });
  _buttonLinks.Link(cancelButton.Get(), [this] { ButtonClickForDialogCancel(); });
}

// Both arguments are stored before anything is displayed, because RefreshProcess takes no
// parameters and reads them from the members. Opening the dialog again for the other kind simply
// overwrites them.
void DialogUnlockHintController::ShowDialog(bool isAnswer, int unlockAllTotalCoins,
                                            OnCompleteDelegate completeHandler) {
  _isAnswer = isAnswer;
  // The total comes from the caller and is only displayed. If more hints are unlocked while the
  // dialog is open, RefreshProcess still prints this figure.
  _unlockAllTotalCoins = unlockAllTotalCoins;
  const coin_text::TitleAndMessage texts = coin_text::UnlockHint(_isAnswer, dialog::IsEnglish(*this));
  // The base name is needed: this class's own ShowDialog hides the inherited one, so an
  // unqualified call would not find the overload taking a title and a message.
  DialogBase::ShowDialog(texts.title, texts.message, std::move(completeHandler));
  RefreshProcess();
}

// Rebuilds every label from the stored kind and total, the current language and the saved balance,
// so it can be called again after a language or balance change without reopening the dialog or
// touching its handler.
void DialogUnlockHintController::RefreshProcess() {
  const bool english = dialog::IsEnglish(*this);
  const coin_text::TitleAndMessage texts = coin_text::UnlockHint(_isAnswer, english);
  dialog::SetText(_headerTitleText.Get(), texts.title);
  dialog::SetText(_messageText.Get(), texts.message);
  SetText(_myCoinText, coin_text::MyCoinText(Balance(*this), english));
  // The single price follows the kind: with _isAnswer true the label shows UNLOCK_ONE_ASNWER,
  // otherwise UNLOCK_ONE_HINT. The handler has to charge the same constant, or the player pays a
  // price other than the one shown.
  SetText(_unlockCoinText,
          coin_text::UnlockCoinText(_isAnswer ? coin::UNLOCK_ONE_ASNWER : coin::UNLOCK_ONE_HINT, english));
  SetText(_unlockAllHintsCoinText, coin_text::UnlockAllCoinText(_unlockAllTotalCoins, english));
  SetText(_unlockAllHintsCoinRemarksText, coin_text::UnlockAllRemarksText(english));
}

void DialogUnlockHintController::ButtonClickForDialogMovieAds() {
  KLOG_DEBUG("coins", "ButtonClickForDialogMovieAds");
  // The first flag decides whether the panel is hidden, the second whether the click is played.
  // Here the panel stays and the click keeps its default, so the handler has to hide the dialog
  // itself.
  Finish(DialogUnlockHintCallbackItem::UNLOCK_MOVIE_ADS, false);
}

void DialogUnlockHintController::ButtonClickForDialogUnlockWithCoins() {
  KLOG_DEBUG("coins", "ButtonClickForDialogUnlockWithCoins");
  // Reported whatever the balance is, so the handler must check the coins before it unlocks
  // anything.
  Finish(DialogUnlockHintCallbackItem::UNLOCK_WITH_COINS, true, false);
}

void DialogUnlockHintController::ButtonClickForDialogUnlockAllWithCoins() {
  KLOG_DEBUG("coins", "ButtonClickForDialogUnlockAllWithCoins");
  // The result carries no amount; the handler must know the total it passed to ShowDialog.
  Finish(DialogUnlockHintCallbackItem::UNLOCK_ALL_WITH_COINS, true, false);
}

void DialogUnlockHintController::ButtonClickForDialogCancel() {
  KLOG_DEBUG("coins", "ButtonClickForDialogCancel");
  Finish(DialogUnlockHintCallbackItem::CANCEL, true);
}

// ---- DialogUnlockMemoController ----

void DialogUnlockMemoController::OnEnable() {
  _buttonLinks.Link(movieAdsButton.Get(), [this] { ButtonClickForDialogMovieAds(); });
  _buttonLinks.Link(unlockWithCoinsButton.Get(), [this] { ButtonClickForDialogUnlockWithCoins(); });
  _buttonLinks.Link(cancelButton.Get(), [this] { ButtonClickForDialogCancel(); });
}

// Nothing is stored besides the handler, since this dialog has a single purpose and a fixed price.
void DialogUnlockMemoController::ShowDialog(OnCompleteDelegate completeHandler) {
  const coin_text::TitleAndMessage texts = coin_text::UnlockMemo(dialog::IsEnglish(*this));
  DialogBase::ShowDialog(texts.title, texts.message, std::move(completeHandler));
  RefreshProcess();
}

void DialogUnlockMemoController::RefreshProcess() {
  const bool english = dialog::IsEnglish(*this);
  const coin_text::TitleAndMessage texts = coin_text::UnlockMemo(english);
  dialog::SetText(_headerTitleText.Get(), texts.title);
  dialog::SetText(_messageText.Get(), texts.message);
  SetText(_myCoinText, coin_text::MyCoinText(Balance(*this), english));
  // The price is a constant, so of the two coin labels only the balance can change between
  // refreshes.
  SetText(_unlockCoinText, coin_text::UnlockCoinText(coin::UNLOCK_MEMO, english));
}

void DialogUnlockMemoController::ButtonClickForDialogMovieAds() {
  KLOG_DEBUG("coins", "ButtonClickForDialogMovieAds");
  Finish(DialogUnlockMemoCallbackItem::UNLOCK_MOVIE_ADS, false);
}

void DialogUnlockMemoController::ButtonClickForDialogUnlockWithCoins() {
  KLOG_DEBUG("coins", "ButtonClickForDialogUnlockWithCoins");
  // The second false silences the click, leaving the sound to the handler, which alone learns
  // whether the payment succeeds.
  Finish(DialogUnlockMemoCallbackItem::UNLOCK_WITH_COINS, true, false);
}

void DialogUnlockMemoController::ButtonClickForDialogCancel() {
  KLOG_DEBUG("coins", "ButtonClickForDialogCancel");
  Finish(DialogUnlockMemoCallbackItem::CANCEL, true);
}

// ---- DialogAutoAnswerController ----

void DialogAutoAnswerController::OnEnable() {
  _buttonLinks.Link(movieAdsButton.Get(), [this] { ButtonClickForDialogMovieAds(); });
  _buttonLinks.Link(unlockWithCoinsButton.Get(), [this] { ButtonClickForDialogUnlockWithCoins(); });
  _buttonLinks.Link(cancelButton.Get(), [this] { ButtonClickForDialogCancel(); });
}

// The title and message are passed to the base and then written again by RefreshProcess, which
// also fills the coin labels that the base call is not given.
void DialogAutoAnswerController::ShowDialog(OnCompleteDelegate completeHandler) {
  const coin_text::TitleAndMessage texts = coin_text::AutoAnswer(dialog::IsEnglish(*this));
  DialogBase::ShowDialog(texts.title, texts.message, std::move(completeHandler));
  RefreshProcess();
}

void DialogAutoAnswerController::RefreshProcess() {
  const bool english = dialog::IsEnglish(*this);
  const coin_text::TitleAndMessage texts = coin_text::AutoAnswer(english);
  dialog::SetText(_headerTitleText.Get(), texts.title);
  dialog::SetText(_messageText.Get(), texts.message);
  SetText(_myCoinText, coin_text::MyCoinText(Balance(*this), english));
  SetText(_unlockCoinText, coin_text::UnlockCoinText(coin::AUTO_ANSWER, english));
}

void DialogAutoAnswerController::ButtonClickForDialogMovieAds() {
  KLOG_DEBUG("coins", "ButtonClickForDialogMovieAds");
  Finish(DialogAutoAnswerCallbackItem::ANSWER_MOVIE_ADS, false);
}

void DialogAutoAnswerController::ButtonClickForDialogUnlockWithCoins() {
  KLOG_DEBUG("coins", "ButtonClickForDialogUnlockWithCoins");
  // Only the choice is reported; the answering itself and its payment belong to the handler.
  Finish(DialogAutoAnswerCallbackItem::ANSWER_WITH_COINS, true, false);
}

void DialogAutoAnswerController::ButtonClickForDialogCancel() {
  KLOG_DEBUG("coins", "ButtonClickForDialogCancel");
  Finish(DialogAutoAnswerCallbackItem::CANCEL, true);
}

// ---- DialogCoinShortageController ----

void DialogCoinShortageController::OnEnable() {
  _buttonLinks.Link(movieAdsButton.Get(), [this] { ButtonClickForDialogMovieAds(); });
  _buttonLinks.Link(cancelButton.Get(), [this] { ButtonClickForDialogCancel(); });
}

void DialogCoinShortageController::ShowDialog(DialogCoinShortageType coinShortageType,
                                              OnCompleteDelegate completeHandler) {
  // Must be set before the texts are fetched. It also decides later which video the button
  // reports, so a stale value would offer the reward of an earlier shortage.
  _coinShortageType = coinShortageType;
  const coin_text::TitleAndMessage texts = coin_text::CoinShortage(_coinShortageType, dialog::IsEnglish(*this));
  DialogBase::ShowDialog(texts.title, texts.message, std::move(completeHandler));
  RefreshProcess();
}

// Shows the balance but no price, as this dialog has no coin button; the message is chosen by the
// stored kind.
void DialogCoinShortageController::RefreshProcess() {
  const bool english = dialog::IsEnglish(*this);
  const coin_text::TitleAndMessage texts = coin_text::CoinShortage(_coinShortageType, english);
  dialog::SetText(_headerTitleText.Get(), texts.title);
  dialog::SetText(_messageText.Get(), texts.message);
  SetText(_myCoinText, coin_text::MyCoinText(Balance(*this), english));
}

void DialogCoinShortageController::ButtonClickForDialogMovieAds() {
  KLOG_DEBUG("coins", "ButtonClickForDialogMovieAds");
  // Starts as CANCEL, so a kind matching no case grants nothing. With SHORTAGE_MEMO, for example,
  // the switch replaces it with UNLOCK_MEMO_MOVIE_ADS. A new shortage kind needs its own case
  // here.
  DialogCoinShortageCallbackItem result = DialogCoinShortageCallbackItem::CANCEL;
  switch (_coinShortageType) {
    case DialogCoinShortageType::SHORTAGE_HINT: result = DialogCoinShortageCallbackItem::UNLOCK_HINT_MOVIE_ADS; break;
    case DialogCoinShortageType::SHORTAGE_ANSWER:
      result = DialogCoinShortageCallbackItem::UNLOCK_ASNWER_MOVIE_ADS;
      break;
    case DialogCoinShortageType::SHORTAGE_MEMO: result = DialogCoinShortageCallbackItem::UNLOCK_MEMO_MOVIE_ADS; break;
    case DialogCoinShortageType::SHORTAGE_AUTO_ANSWER:
      result = DialogCoinShortageCallbackItem::AUTO_ANSWER_MOVIE_ADS;
      break;
  }
  // False even for the CANCEL fallback, so in that case too the panel stays until the handler
  // hides it.
  Finish(result, false);
}

void DialogCoinShortageController::ButtonClickForDialogCancel() {
  KLOG_DEBUG("coins", "ButtonClickForDialogCancel");
  Finish(DialogCoinShortageCallbackItem::CANCEL, true);
}

}  // namespace kestrova
