/*
 * Runs the panel a stage opens on and the choice between a new and a saved game. Showing and
 * hiding swap the title camera with the stage's main camera and hide or restore the stage
 * interface, with the panel's enabled flag as the state both test. Button clicks arrive through
 * links made in OnEnable. New game over a save goes through the select dialog, whose answer comes
 * back to DialogCallbackForDeleteSaveData.
 */
#include "ui/stage_title_controller.h"

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"
#include "ui/dialog_select_controller.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(StageTitleController)

namespace {

void PlaySE(const char* name) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(name);
}

// Takes null, so callers can pass an unresolved reference straight in, and skips the call when the
// state is already right.
void SetEnabledIfChanged(platform::Component* behaviour, bool enabled) {
  if (behaviour && behaviour->IsEnabled() != enabled) behaviour->SetEnabled(enabled);
}

}  // namespace

// Defined here because the header only declares DialogSelectController; its full type is known in
// this file.
StageTitleController::StageTitleController() = default;
StageTitleController::~StageTitleController() = default;

void StageTitleController::OnEnable() {
  // The lambdas hold a bare this. OnDisable drops all the links, so none is left to stack up when
  // the component is enabled again.
  _buttonLinks.Link(_newGameButton.Get(), [this] { ButtonClickForNewGame(); });
  _buttonLinks.Link(_continueButton.Get(), [this] { ButtonClickForLoadGame(); });
  _buttonLinks.Link(_homeButton.Get(), [this] { ButtonClickForHome(); });
  _buttonLinks.Link(_menuButton.Get(), [this] { ButtonClickForMenu(); });
}

bool StageTitleController::IsStageTitleActive() const {
  const platform::Canvas* panel = _stageTitleCanvas.Get();
  return panel && panel->IsEnabled();
}

void StageTitleController::ShowStageTitle() {
  if (IsStageTitleActive()) return;
  platform::log::Trace("StageTitleController", "ShowStageTitle");
  StageManager* stage = StageManager::Instance(GetEngine());
  if (stage) SetEnabledIfChanged(stage->MainCamera.Get(), false);
  SetEnabledIfChanged(TitleCamera.Get(), true);
  if (platform::Button* resume = _continueButton.Get()) {
    // Without a stage there is nothing to resume, so Continue is hidden. The check runs at each
    // showing, so a save made or deleted since then counts.
    const bool saved = stage && stage->IsSaveDataExist();
    if (resume->GetGameObject().ActiveSelf() != saved) resume->GetGameObject().SetActive(saved);
  }
  if (platform::GameObject* line = _progressProblemLine.Get()) {
    const bool damaged = stage && stage->IsSaveDataDamaged();
    if (line->ActiveSelf() != damaged) line->SetActive(damaged);
  }
  // From here IsStageTitleActive answers true, provided there is a panel, and another
  // ShowStageTitle returns at its first line.
  SetEnabledIfChanged(_stageTitleCanvas.Get(), true);
  if (stage) stage->HideStaticAndDynamicUI();
}

void StageTitleController::HideStageTitle() {
  if (!IsStageTitleActive()) return;
  platform::log::Trace("StageTitleController", "HideStageTitle");
  SetEnabledIfChanged(TitleCamera.Get(), false);
  SetEnabledIfChanged(_stageTitleCanvas.Get(), false);
  if (StageManager* stage = StageManager::Instance(GetEngine())) {
    SetEnabledIfChanged(stage->MainCamera.Get(), true);
    stage->ShowStaticAndDynamicUI();
  }
}

void StageTitleController::ButtonClickForMenu() {
  StageManager* stage = StageManager::Instance(GetEngine());
  if (!stage || !stage->IsAvailableTouch()) return;
  // No sound is played here, unlike in the other button handlers.
  stage->ButtonClickForMenu();
}

void StageTitleController::ButtonClickForHome() {
  StageManager* stage = StageManager::Instance(GetEngine());
  if (!stage || !stage->IsAvailableTouch()) return;
  PlaySE("button_switch12");
  stage->ExitHome();
}

void StageTitleController::ButtonClickForLoadGame() {
  PlaySE("button_switch12");
  if (StageManager* stage = StageManager::Instance(GetEngine())) stage->LoadGame();
}

void StageTitleController::ButtonClickForNewGame() {
  PlaySE("button_switch12");
  StageManager* stage = StageManager::Instance(GetEngine());
  if (!stage) return;
  // With no save there is nothing to lose, so play starts without the question.
  if (!stage->IsSaveDataExist()) {
    stage->StartGame();
    return;
  }
  DialogSelectController* dialog = _dialogSelectController.Get();
  if (!dialog) {
    // Without the question there is no way to confirm: the save stays.
    KLOG_ERROR("ui", "{}: the stage title has no select dialog; New game over a save does nothing",
               GetGameObject().Path());
    return;
  }
  const bool english = IsEnglish(GetEngine().Saves());
  dialog->ShowDialog(english ? kConfirmTitleEN : kConfirmTitleJP, english ? kConfirmMessageEN : kConfirmMessageJP,
                     [this](DialogSelectCallbackItem result) { DialogCallbackForDeleteSaveData(result); });
}

void StageTitleController::DialogCallbackForDeleteSaveData(DialogSelectCallbackItem result) {
  KLOG_DEBUG("ui", "DialogCallbackForDeleteSaveData {}", static_cast<int>(result));
  // Only an explicit OK gets past this line; everything below destroys or replaces progress.
  if (result != DialogSelectCallbackItem::OK) return;
  StageManager* stage = StageManager::Instance(GetEngine());
  if (!stage) return;
  stage->DeleteSaveData();
  platform::SaveStore& store = GetEngine().Saves();
  SaveSystem system = LoadSystem(store);
  // The request is saved before ExitStageTitle, so it is already in the store when the stage loads
  // again. A request that is already set is not written twice.
  if (!system.systemRequestRestartForStageTitle) {
    system.systemRequestRestartForStageTitle = true;
    SaveSystemRecord(store, system);
  }
  stage->ExitStageTitle();
}

}  // namespace kestrova
