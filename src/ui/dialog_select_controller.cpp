/*
 * Turns a press on one of four buttons into the matching DialogSelectCallbackItem for the dialog's
 * handler. OnEnable links the buttons and the base's OnDisable unlinks them, so repeated enabling
 * does not stack listeners. Each click method passes its result to Finish.
 */
#include "ui/dialog_select_controller.h"

#include <utility>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "progress/global_records.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(DialogSelectController)

void DialogSelectController::OnEnable() {
  _buttonLinks.Link(okButton.Get(), [this] { ButtonClickForDialogOk(); });
  _buttonLinks.Link(cancelButton.Get(), [this] { ButtonClickForDialogCancel(); });
  _buttonLinks.Link(appReviewButton.Get(), [this] { ButtonClickForDialogAppReview(); });
  _buttonLinks.Link(movieAdsButton.Get(), [this] { ButtonClickForDialogMovieAds(); });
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
  // With false the panel stays enabled, so until the handler hides it another press reports
  // MOVIE_ADS again.
  Finish(DialogSelectCallbackItem::MOVIE_ADS, false);
}

}  // namespace kestrova
