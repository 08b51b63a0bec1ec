// The result screen after a stage clear: the badges the stage awards (new
// ones animated, with one "shine1" for the screen), and the ways out: home,
// this stage's title, the credits.
#pragma once

#include <functional>

#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"

namespace kestrova {

class ResultController : public platform::Component {
  KESTROVA_COMPONENT("ResultController")
 public:
  // Called when the result is hidden (also when it was not shown).
  std::function<void()> CompleteHandler;

  platform::ComponentRef<platform::Canvas> _resultCanvas;  // the panel: shown exactly when enabled
  platform::ObjectRef _creditController;                    // an object with a CreditHook
  platform::ComponentRef<platform::Animator> _goldBadgeAnimator;
  platform::ComponentRef<platform::Animator> _silverBadgeAnimator;
  platform::ComponentRef<platform::Animator> _bronzeBadgeAnimator;
  platform::ObjectRef _goldBadge;
  platform::ObjectRef _silverBadge;
  platform::ObjectRef _bronzeBadge;
  platform::ComponentRef<platform::Text> _officialText;  // label of the official social-media links

  template <class V>
  void Fields(V& v) {
    v("_resultCanvas", _resultCanvas);
    v("_creditController", _creditController);
    v("_goldBadgeAnimator", _goldBadgeAnimator);
    v("_silverBadgeAnimator", _silverBadgeAnimator);
    v("_bronzeBadgeAnimator", _bronzeBadgeAnimator);
    v("_goldBadge", _goldBadge);
    v("_silverBadge", _silverBadge);
    v("_bronzeBadge", _bronzeBadge);
    v("_officialText", _officialText);
  }

  // Start-up: the official-links label in English when the settings say so.
  void InitProcess();
  // Main camera off, stage interface hidden, panel shown, badges shown; does
  // nothing while shown.
  void ShowResult();
  // Panel off, main camera and stage interface back (when shown); then
  // CompleteHandler in any case.
  void HideResult();
  bool IsShown() const;
  // Each earned badge shown; a badge still new on this screen animated, its
  // mark cleared; "shine1" once per screen.
  void ShowBadge();

  // Buttons. Home and stage title only while the stage accepts touches.
  void ButtonClickForHome();
  void ButtonClickForStageTitle();
  void ButtonClickForCredit();

  // End of a badge's animation: its animator off when on.
  void CallShowGoldBadgeFinishAnimation();
  void CallShowSilverBadgeFinishAnimation();
  void CallShowBronzeBadgeFinishAnimation();

  // Whether "shine1" has been played on this screen.
  bool IsShine() const { return _isShine; }

 protected:
  void Start() override { InitProcess(); }

 private:
  bool _isShine = false;
};

}  // namespace kestrova
