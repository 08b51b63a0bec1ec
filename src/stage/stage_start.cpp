/*
 * Decides how a stage is entered, when it has come to rest, and which point a back press should
 * touch. Entering depends on whether a save exists, which chooses between loading, starting
 * afresh, and deleting followed by a scene reload. The back press takes two steps: BackCandidates
 * gathers objects in order of priority, then BackKeyPoint returns the first one that a tap would
 * really reach. No state is kept here; it all lives in the engine, the stage manager and the save
 * store.
 */
#include "stage/stage_start.h"

#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "progress/global_records.h"
#include "stage/stage_button.h"
#include "stage/stage_manager.h"
#include "toolkit/mot_fader.h"
#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"
#include "ui/popup_controller.h"
#include "ui/story_controller.h"

namespace kestrova {
namespace {

template <class T>
std::vector<T*> AllOfType(const platform::Engine& engine) {
  std::vector<T*> found;
  // Hands the same vector to every root, so this relies on GetComponentsInChildren appending to it
  // rather than clearing it.
  for (const auto& root : engine.Roots()) root->GetComponentsInChildren(found);
  return found;
}

// The objects the back key may press, most urgent first.
std::vector<platform::GameObject*> BackCandidates(platform::Engine& engine) {
  std::vector<platform::GameObject*> candidates;
  auto add = [&](platform::Component* component) {
    if (component) candidates.push_back(&component->GetGameObject());
  };
  for (auto* dialog : AllOfType<DialogSelectController>(engine)) {
    if (!dialog->IsShown()) continue;
    // Cancel goes in before OK, so back declines a dialog that offers both and presses OK only
    // when cancel cannot be reached.
    add(dialog->cancelButton.Get());
    add(dialog->okButton.Get());
  }
  for (auto* dialog : AllOfType<DialogOkController>(engine)) {
    if (dialog->IsShown()) add(dialog->okButton.Get());
  }
  for (auto* popup : AllOfType<PopupController>(engine)) {
    if (!popup->IsOpen()) continue;
    add(popup->closeButton.Get());
    add(popup->cancelButton.Get());
    add(popup->okButton.Get());
  }
  if (StageManager* stage = StageManager::Instance(engine)) {
    if (!stage->CurrentMessageId().empty()) {
      if (platform::GameObject* close = stage->_messageCloseButton.Get()) candidates.push_back(close);
      if (platform::GameObject* area = stage->_messageArea.Get()) candidates.push_back(area);
    }
    for (auto* button : AllOfType<StageButton>(engine)) {
      if (button->action == "HideItemPopup") add(button);
    }
    if (platform::GameObject* stepBack = stage->_moveStepBackButton.Get()) candidates.push_back(stepBack);
    if (platform::GameObject* back = stage->_moveBackButton.Get()) candidates.push_back(back);
  }
  return candidates;
}

}  // namespace

void StartOrContinue(StageManager& stage) {
  if (stage.IsSaveDataExist()) {
    stage.LoadGame();
  } else {
    stage.StartGame();
  }
}

bool StartNewGameDiscardingSave(StageManager& stage, platform::Engine& engine) {
  if (!stage.IsSaveDataExist()) {
    stage.StartGame();
    return true;
  }
  // Copied out before the save is deleted, since the id also names the scene to load.
  const std::string stageId = stage.GetSeriesAndStageId();
  stage.DeleteSaveData();
  // Stored before the load, because the reloaded scene can only learn of the request from the
  // save.
  UpdateSystem(engine.Saves(), [](SaveSystem& s) { s.systemRequestRestartForStageTitle = true; });
  return engine.LoadScene(stageId);
}

bool IsStageSettled(platform::Engine& engine) {
  const StageManager* stage = StageManager::Instance(engine);
  if (!stage || !stage->IsAvailableTouch() || stage->IsEventProcessing()) return false;
  if (engine.Tweens().ActiveCount() > 0) return false;
  // A story still in its lead-in or typing a line.
  for (const StoryController* story : AllOfType<StoryController>(engine)) {
    if (story->IsShowingStory() && story->IsAnimating()) return false;
  }
  // CoversScreen is asked as well because a fade that has finished may leave the screen covered.
  if (const MotFader* fader = engine.FindObjectOfType<MotFader>(); fader && (fader->IsFading() || fader->CoversScreen())) {
    return false;
  }
  return true;
}

std::optional<glm::vec2> BackKeyPoint(platform::Engine& engine) {
  platform::UiInput& input = engine.Input();
  for (platform::GameObject* candidate : BackCandidates(engine)) {
    if (!candidate->ActiveInHierarchy()) continue;
    const std::optional<glm::vec2> point = input.TapPointFor(*candidate);
    if (!point) continue;
    // Only a press that would reach it: something on top takes it otherwise.
    platform::GameObject* handler = platform::FindPointerHandlerObject(input.HitTest(*point));
    // Compares the handlers, not the objects, because the hit may land on a child such as a
    // button's label. The null test keeps two objects without a handler from counting as a match.
    if (handler && handler == platform::FindPointerHandlerObject(candidate)) {
      return point;
    }
  }
  return std::nullopt;
}

}  // namespace kestrova
