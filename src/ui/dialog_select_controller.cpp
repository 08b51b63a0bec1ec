#include "ui/dialog_select_controller.h"

#include <utility>

#include "platform/engine.h"
#include "platform/log.h"
#include "progress/global_records.h"

namespace kestrova {

void DialogSelectController::Start() { InitProcess(); }

void DialogSelectController::OnEnable() {
  _buttonLinks.Link(okButton.Get(), [this] { ButtonClickForDialogOk(); });
  _buttonLinks.Link(cancelButton.Get(), [this] { ButtonClickForDialogCancel(); });
  _buttonLinks.Link(appReviewButton.Get(), [this] { ButtonClickForDialogAppReview(); });
  _buttonLinks.Link(movieAdsButton.Get(), [this] { ButtonClickForDialogMovieAds(); });
}

void DialogSelectController::OnDisable() { _buttonLinks.UnlinkAll(); }

void DialogSelectController::InitProcess() {
  if (_filled) return;
  if (IsEnglish(GetEngine().Saves())) {
    dialog::SetText(_headerTitleText.Get(), dialog::kPlaceholderTitleEN);
    dialog::SetText(_messageText.Get(), dialog::kPlaceholderMessageEN);
  }
}

void DialogSelectController::ShowDialog(const std::string& customTitleText, const std::string& customMessageText,
                                        OnCompleteDelegate completeHandler) {
  _completeHandler = std::move(completeHandler);
  dialog::SetText(_headerTitleText.Get(), customTitleText);
  dialog::SetText(_messageText.Get(), customMessageText);
  _filled = true;
  dialog::ShowPanel(_dialogCanvas.Get());
}

void DialogSelectController::HideDialog() { dialog::HidePanel(_dialogCanvas.Get()); }

bool DialogSelectController::IsShown() const {
  const platform::Canvas* panel = _dialogCanvas.Get();
  return panel && panel->IsEnabled();
}

void DialogSelectController::ButtonClickForDialogOk() {
  KLOG_DEBUG("ui", "ButtonClickForDialogOk");
  Finish(DialogSelectCallbackItem::OK, true);
}

void DialogSelectController::ButtonClickForDialogCancel() {
  KLOG_DEBUG("ui", "ButtonClickForDialogCancel");
  Finish(DialogSelectCallbackItem::CANCEL, true);
}

void DialogSelectController::ButtonClickForDialogAppReview() {
  KLOG_DEBUG("ui", "ButtonClickForDialogAppReview");
  Finish(DialogSelectCallbackItem::APP_REVIEW, true);
}

void DialogSelectController::ButtonClickForDialogMovieAds() {
  KLOG_DEBUG("ui", "ButtonClickForDialogMovieAds");
  Finish(DialogSelectCallbackItem::MOVIE_ADS, false);
}

void DialogSelectController::Finish(DialogSelectCallbackItem result, bool hide) {
  dialog::PlayButtonSound();
  if (hide) HideDialog();
  // A copy: the handler may show this dialog again, replacing itself.
  const OnCompleteDelegate handler = _completeHandler;
  if (handler) handler(result);
}

}  // namespace kestrova
