/*
 * Drives a paged panel and keeps its buttons in step with the page on view. While the component is
 * enabled, clicks and page changes are linked to its handlers, and OnDisable removes both kinds of
 * link. A click either moves the scroll view and refreshes the buttons or ends in HideTutorial,
 * which turns the panel off before it calls CompleteHandler. Which buttons show depends on the
 * view's page and on _bootFromMenu, so ShowTutorial stores that flag and rewinds the view before
 * it refreshes them.
 */
#include "ui/tutorial_controller.h"

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(TutorialController)

namespace {

// Stays silent when there is no SoundManager instance, so the buttons also work in a scene without
// sound.
void PlaySE(const char* name) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(name);
}

void ShowButton(const platform::ComponentRef<platform::Button>& ref, bool shown) {
  platform::Button* button = ref.Get();
  if (button && button->GetGameObject().ActiveSelf() != shown) button->GetGameObject().SetActive(shown);
}

}  // namespace

void TutorialController::OnEnable() {
  _buttonLinks.Link(_tutorialPreviousButton.Get(), [this] { ButtonClickForTutorialPrevious(); });
  _buttonLinks.Link(_tutorialNextButton.Get(), [this] { ButtonClickForTutorialNext(); });
  _buttonLinks.Link(_tutorialPlayButton.Get(), [this] { ButtonClickForTutorialSkip(); });
  _buttonLinks.Link(_tutorialCloseButton.Get(), [this] { ButtonClickForTutorialSkip(); });
  _buttonLinks.Link(_tutorialSkipButton.Get(), [this] { ButtonClickForTutorialSkip(); });
  // A swipe changes the page too; the buttons follow it.
  if (platform::PagedScrollView* view = _tutorialScrollRect.Get()) {
    _watchedView = view;
    _pageListener = view->onPageChanged.AddListener([this](int) { RefreshTutorialButtons(); });
  }
}

void TutorialController::OnDisable() {
  _buttonLinks.UnlinkAll();
  // The listener is removed from the view it was added to, even if _tutorialScrollRect names
  // another one by now; a view that is gone is skipped.
  if (platform::PagedScrollView* view = _watchedView.Get()) view->onPageChanged.RemoveListener(_pageListener);
  _watchedView = {};
  _pageListener = 0;
}

bool TutorialController::IsShown() const {
  const platform::Canvas* panel = _tutorialCanvas.Get();
  return panel && panel->IsEnabled();
}

int TutorialController::CurrentPage() const {
  const platform::PagedScrollView* view = _tutorialScrollRect.Get();
  return view ? view->CurrentPage() : -1;
}

void TutorialController::ShowTutorial(bool bootFromMenu) {
  platform::log::Trace("TutorialController", "ShowTutorial");
  _bootFromMenu = bootFromMenu;
  if (IsShown()) return;
  // The panel is hidden: no slide to watch.
  if (platform::PagedScrollView* view = _tutorialScrollRect.Get()) view->JumpToPage(0);
  // A changed _bootFromMenu raises no page signal, so the buttons are refreshed here, before the
  // panel becomes visible.
  RefreshTutorialButtons();
  if (platform::Canvas* panel = _tutorialCanvas.Get()) panel->SetEnabled(true);
}

void TutorialController::HideTutorial() {
  platform::log::Trace("TutorialController", "HideTutorial");
  if (platform::Canvas* panel = _tutorialCanvas.Get(); panel && panel->IsEnabled()) panel->SetEnabled(false);
  // A copy: the handler may replace itself.
  const std::function<void()> handler = CompleteHandler;
  if (handler) handler();
}

void TutorialController::RefreshTutorialButtons() {
  const platform::PagedScrollView* view = _tutorialScrollRect.Get();
  const int count = view ? view->PageCount() : 0;
  const int page = view ? view->CurrentPage() : 0;
  // With three pages, page 2 is the last: next gives way to play or close. With one page or no
  // view this stays false, so next remains visible, and its click then hides the tutorial.
  const bool last = count > 1 && page >= count - 1;
  ShowButton(_tutorialPreviousButton, page > 0);
  ShowButton(_tutorialNextButton, !last);
  ShowButton(_tutorialPlayButton, last && !_bootFromMenu);
  ShowButton(_tutorialCloseButton, last && _bootFromMenu);
}

void TutorialController::ButtonClickForTutorialPrevious() {
  PlaySE("button_switch12");
  if (platform::PagedScrollView* view = _tutorialScrollRect.Get()) view->PreviousPage();
  RefreshTutorialButtons();
}

void TutorialController::ButtonClickForTutorialNext() {
  PlaySE("button_switch12");
  platform::PagedScrollView* view = _tutorialScrollRect.Get();
  // Covers the last page, a single page (0 >= 0) and an empty view (0 pages gives -1 as the
  // limit).
  if (!view || view->CurrentPage() >= view->PageCount() - 1) {
    HideTutorial();
    return;
  }
  view->NextPage();
  RefreshTutorialButtons();
}

void TutorialController::ButtonClickForTutorialSkip() {
  PlaySE("button_switch12");
  HideTutorial();
}

}  // namespace kestrova
