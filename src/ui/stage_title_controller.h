// The stage title: the full-screen panel a stage scene opens on, seen
// through its own camera, with New game, Continue (only when the stage has a
// saved game), home and menu. New game over a saved game asks first; a
// confirmed one deletes the save and reloads the stage straight into play.
#pragma once

#include "platform/game_object.h"
#include "platform/scene3d.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "stage/stage_hooks.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

class DialogSelectController;
enum class DialogSelectCallbackItem : std::int32_t;

class StageTitleController : public platform::Component, public StageTitleHook {
  KESTROVA_COMPONENT("StageTitleController")
 public:
  // Out of line: the dialog reference resolves by type.
  StageTitleController();
  ~StageTitleController() override;

  platform::ComponentRef<platform::Canvas> _stageTitleCanvas;  // the panel: shown exactly when enabled
  platform::ComponentRef<platform::Camera> TitleCamera;        // draws the title's view while it is shown
  platform::ComponentRef<DialogSelectController> _dialogSelectController;  // the new-game question
  // The panel's buttons; any may be missing.
  platform::ComponentRef<platform::Button> _newGameButton;
  platform::ComponentRef<platform::Button> _continueButton;  // shown only while the stage has a save
  platform::ComponentRef<platform::Button> _homeButton;
  platform::ComponentRef<platform::Button> _menuButton;
  // A line shown while the stage's saved progress is there but cannot be
  // read (it counts as no save; a copy of the file is kept). May be missing.
  platform::ObjectRef _progressProblemLine;

  template <class V>
  void Fields(V& v) {
    v("_stageTitleCanvas", _stageTitleCanvas);
    v("TitleCamera", TitleCamera);
    v("_dialogSelectController", _dialogSelectController);
    v("_newGameButton", _newGameButton);
    v("_continueButton", _continueButton);
    v("_homeButton", _homeButton);
    v("_menuButton", _menuButton);
    v("_progressProblemLine", _progressProblemLine);
  }

  // Room camera off and the title camera on, panel shown, stage interface
  // hidden; Continue shown exactly when the stage has a save, the problem
  // line exactly when its save is damaged. Nothing while shown.
  void ShowStageTitle() override;
  // The reverse; nothing while hidden.
  void HideStageTitle() override;
  bool IsStageTitleActive() const override;

  // Menu and home only while the stage accepts touches.
  void ButtonClickForMenu();
  void ButtonClickForHome();
  // Continue: resumes the saved game.
  void ButtonClickForLoadGame();
  // New game: at once without a save; with one, the question first.
  void ButtonClickForNewGame();
  // The question's answer: OK deletes the save and reloads the stage into a
  // new game; anything else keeps everything.
  void DialogCallbackForDeleteSaveData(DialogSelectCallbackItem result);

  // The question's texts by language.
  static constexpr const char* kConfirmTitleEN = "CONFIRM";
  static constexpr const char* kConfirmTitleJP = "確認";
  static constexpr const char* kConfirmMessageEN = "Would you like to delete the saved data and restart?";
  static constexpr const char* kConfirmMessageJP = "セーブデータを削除して\n最初からやり直しますか？";

 protected:
  void OnEnable() override;
  void OnDisable() override { _buttonLinks.UnlinkAll(); }

 private:
  ButtonClickLinks _buttonLinks;
};

}  // namespace kestrova
