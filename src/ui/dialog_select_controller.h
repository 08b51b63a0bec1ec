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

class DialogSelectController : public DialogBase<DialogSelectCallbackItem> {
  KESTROVA_COMPONENT("DialogSelectController")
 public:
  // The buttons the scene's layout offers; any may be missing.
  platform::ComponentRef<platform::Button> okButton;
  platform::ComponentRef<platform::Button> cancelButton;
  platform::ComponentRef<platform::Button> appReviewButton;
  platform::ComponentRef<platform::Button> movieAdsButton;

  template <class V>
  void Fields(V& v) {
    DialogFields(v);
    v("okButton", okButton);
    v("cancelButton", cancelButton);
    v("appReviewButton", appReviewButton);
    v("movieAdsButton", movieAdsButton);
  }

  // Hide, then report OK / CANCEL / APP_REVIEW.
  void ButtonClickForDialogOk();
  void ButtonClickForDialogCancel();
  void ButtonClickForDialogAppReview();
  // Reports MOVIE_ADS and leaves the dialog shown: the handler hides it once
  // the video has started.
  void ButtonClickForDialogMovieAds();

 protected:
  void OnEnable() override;
};

}  // namespace kestrova
