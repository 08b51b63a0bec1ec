/*
 * Starts and advances stories from scene wiring. StoryButton reacts to clicks and StoryOnNewGame
 * to the start of a game, and both begin a story through StartStory.
 */
#include "ui/story_button.h"

#include "platform/fields.h"
#include "platform/log.h"
#include "stage/stage_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(StoryButton)
KESTROVA_COMPONENT_FIELDS(StoryOnNewGame)

void StartStory(StoryController& story, const std::string& storyId, bool ending) {
  // Checked before the panel opens: InitAndStart refuses an unknown id too, but by then ShowStory
  // would have left an empty panel on screen.
  if (!StoryController::IsStoryId(storyId)) {
    KLOG_ERROR("story", "{}: no story \"{}\" to show", story.GetGameObject().Path(), storyId);
    return;
  }
  if (ending) story.SetEndingOption();
  // Must come before InitAndStart, which closes the panel at once for a story with no pages; the
  // other way round the panel would stay open.
  story.ShowStory();
  story.InitAndStart(storyId);
}

void StoryButton::Awake() {
  if (action != "Tap" && action != "Start") {
    KLOG_ERROR("story", "{}: StoryButton has an unknown action \"{}\"; it does nothing", GetGameObject().Path(),
               action);
  }
}

void StoryButton::OnPointerClick(const platform::PointerEvent&) {
  StoryController* story = _storyController.Get();
  if (!story) return;
  if (action == "Tap") {
    if (story->IsShowingStory()) story->TapForStory();
  } else if (action == "Start") {
    // Like the stage's other buttons, only while the stage takes touches.
    const StageManager* stage = StageManager::Instance(GetEngine());
    // A scene without a stage manager has no touch lock, so the story starts.
    if (stage && !stage->IsAvailableTouch()) return;
    StartStory(*story, storyId, ending);
  }
}

void StoryOnNewGame::OnGameStarted(bool newGame) {
  if (!newGame) return;
  if (StoryController* story = _storyController.Get()) StartStory(*story, storyId, false);
}

}  // namespace kestrova
