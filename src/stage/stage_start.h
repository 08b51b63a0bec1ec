// How a stage is entered and what the back key presses: the operations the
// `play` command and walkthroughs share.
#pragma once

#include <optional>

#include <glm/vec2.hpp>

namespace kestrova {

namespace platform {
class Engine;
}

class StageManager;

// Opens a stage without a title as the player left it: the saved game when
// there is one, a new game only when there is none. Nothing saved is
// touched. (A stage with a title waits there for the player's choice.)
void StartOrContinue(StageManager& stage);

// A scripted New game on a stage without a title: the saved game is
// deleted and the scene reloads straight into play; with nothing saved a
// new game starts at once. False when the scene could not be reloaded.
bool StartNewGameDiscardingSave(StageManager& stage, platform::Engine& engine);

// Whether nothing holds the player back: a stage is loaded, touch is on, no
// event runs, nothing animates (a shown story neither waits for its first
// line nor types one) and no fader covers the screen.
bool IsStageSettled(platform::Engine& engine);

// Where the back key (Escape, a phone's back button) presses, as a finger:
// the centre of the first of these that is shown and not covered: a shown
// dialog's cancel (else OK or close) button, the message box's close button
// (else the message box, which pages it), the item popup's close button,
// the step-back or back move button. Nothing when none is.
std::optional<glm::vec2> BackKeyPoint(platform::Engine& engine);

}  // namespace kestrova
