// The choice dialog: a question with OK / cancel and, depending on the
// scene's layout, an app-review or a rewarded-video button. It follows the
// convention of every dialog (dialog_ok_controller.h); the video button is
// the one that reports without hiding.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

// Which button ended the choice.
enum class DialogSelectCallbackItem : std::int32_t {
  CANCEL = 0,
  OK = 1,
  MOVIE_ADS = 2,
  APP_REVIEW = 3,
};

class DialogSelectController : public platform::Component {
  KESTROVA_COMPONENT("DialogSelectController")
 public:
  using OnCompleteDelegate = std::function<void(DialogSelectCallbackItem result)>;

  platform::ComponentRef<platform::Canvas> _dialogCanvas;  // the panel: shown exactly when enabled
  platform::ComponentRef<platform::Text> _headerTitleText;
  platform::ComponentRef<platform::Text> _messageText;
  // The buttons the scene's layout offers; any may be missing.
  platform::ComponentRef<platform::Button> okButton;
  platform::ComponentRef<platform::Button> cancelButton;
  platform::ComponentRef<platform::Button> appReviewButton;
  platform::ComponentRef<platform::Button> movieAdsButton;

  template <class V>
  void Fields(V& v) {
    v("_dialogCanvas", _dialogCanvas);
    v("_headerTitleText", _headerTitleText);
    v("_messageText", _messageText);
    v("okButton", okButton);
    v("cancelButton", cancelButton);
    v("appReviewButton", appReviewButton);
    v("movieAdsButton", movieAdsButton);
  }

  // As DialogOkController::ShowDialog.
  void ShowDialog(const std::string& customTitleText, const std::string& customMessageText,
                  OnCompleteDelegate completeHandler);
  void HideDialog();
  bool IsShown() const;

  // Hide, then report OK / CANCEL / APP_REVIEW.
  void ButtonClickForDialogOk();
  void ButtonClickForDialogCancel();
  void ButtonClickForDialogAppReview();
  // Reports MOVIE_ADS and leaves the dialog shown: the handler hides it once
  // the video has started.
  void ButtonClickForDialogMovieAds();

  // Start-up: the same English placeholders as the OK dialog.
  void InitProcess();

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Finish(DialogSelectCallbackItem result, bool hide);

  OnCompleteDelegate _completeHandler;
  bool _filled = false;  // ShowDialog has put the caller's texts in
  ButtonClickLinks _buttonLinks;
};

}  // namespace kestrova
