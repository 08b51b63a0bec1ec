// The tutorial: a paged explanation over the stage, shown once per
// installation when the first stage starts and again from the menu. Its
// pages are the pages of a paged scroll view; previous / next move through
// them (or a swipe does), and the last page ends with a play button, or a
// close button when the menu opened it.
#pragma once

#include <functional>
#include <utility>

#include "platform/game_object.h"
#include "platform/paged_scroll_view.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/ui.h"
#include "stage/stage_hooks.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

class TutorialController : public platform::Component, public TutorialHook {
  KESTROVA_COMPONENT("TutorialController")
 public:
  // Called each time the tutorial is hidden (also when it was not shown).
  std::function<void()> CompleteHandler;

  platform::ComponentRef<platform::Canvas> _tutorialCanvas;  // the panel: shown exactly when enabled
  platform::ComponentRef<platform::PagedScrollView> _tutorialScrollRect;
  platform::ComponentRef<platform::Button> _tutorialPreviousButton;
  platform::ComponentRef<platform::Button> _tutorialNextButton;
  platform::ComponentRef<platform::Button> _tutorialPlayButton;   // the last page's way out into play
  platform::ComponentRef<platform::Button> _tutorialCloseButton;  // the last page's way back to the menu
  bool _bootFromMenu = false;
  platform::ComponentRef<platform::Button> _tutorialSkipButton;  // optional: leaves from any page

  template <class V>
  void Fields(V& v) {
    v("_tutorialCanvas", _tutorialCanvas);
    v("_tutorialScrollRect", _tutorialScrollRect);
    v("_tutorialPreviousButton", _tutorialPreviousButton);
    v("_tutorialNextButton", _tutorialNextButton);
    v("_tutorialPlayButton", _tutorialPlayButton);
    v("_tutorialCloseButton", _tutorialCloseButton);
    v("_bootFromMenu", _bootFromMenu);
    v("_tutorialSkipButton", _tutorialSkipButton);
  }

  // Remembers who opened it; when hidden: the first page, its buttons, the
  // panel shown.
  void ShowTutorial(bool bootFromMenu) override;
  void SetCompleteHandler(std::function<void()> handler) override { CompleteHandler = std::move(handler); }
  // The panel hidden (when shown), then CompleteHandler.
  void HideTutorial();
  bool IsShown() const;
  // The page shown, or -1 without a paged view.
  int CurrentPage() const;

  void ButtonClickForTutorialPrevious();
  // The next page; on the last page it hides the tutorial.
  void ButtonClickForTutorialNext();
  void ButtonClickForTutorialSkip();
  // Previous, next, play and close as the current page wants them; each
  // switched only when it must change.
  void RefreshTutorialButtons();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  ButtonClickLinks _buttonLinks;
  platform::Weak<platform::PagedScrollView> _watchedView;
  platform::ListenerId _pageListener = 0;
};

}  // namespace kestrova
