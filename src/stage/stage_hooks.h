// Collaborators of the stage manager that later screens provide (title,
// tutorial, menu, gimmicks, messages, badges). The stage manager finds them on
// the objects its scene wires in; when an object or interface is missing the
// step that would use it does nothing.
#pragma once

#include <string>

namespace kestrova {

class StageTitleHook {
 public:
  virtual ~StageTitleHook() = default;
  virtual void ShowStageTitle() = 0;
  virtual void HideStageTitle() = 0;
  virtual bool IsStageTitleActive() const = 0;
};

class TutorialHook {
 public:
  virtual ~TutorialHook() = default;
  virtual void ShowTutorial(bool bootFromMenu) = 0;
};

class MenuHook {
 public:
  virtual ~MenuHook() = default;
  virtual void OpenMenu() = 0;
  virtual bool IsMenuActive() const = 0;
  virtual void RefreshMenuState() {}
  virtual void RefreshUnreadIconState() {}
};

}  // namespace kestrova
