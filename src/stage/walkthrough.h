// Scripted walkthroughs: a plain-text list of player actions that drives a
// stage scene headless, for CI, resume checks and authors trying a stage.
//
//   # comment
//   new-game                 start a new game (deleting saved progress first)
//   continue                 resume the saved game
//   tap Canvas/Room/Door     press and release a scene object (hit-tested;
//                            3D elements through the stage cameras' ray cast)
//   press PATH / release PATH
//   tap-item key_a           tap the inventory cell of an item
//   wait 1.5                 play that many seconds of frames
//   step 10                  play that many frames
//   settle [30]              play until touch is back and nothing animates
//   print                    write the state as one JSON object
//   screenshot shots/a.png   draw the frame into a file (needs a renderer)
//   expect room r02          check the state; a failed check stops the run
//   expect gimmick gimmick_dial input 2,0,1
//
// The full language is in docs/stage-format.md.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/fields_fwd.h"

namespace kestrova {

namespace platform {
class Engine;
}

class Walkthrough {
 public:
  struct Command {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
  };

  // Parses a script; on failure returns nullopt with "file:line: message".
  static std::optional<Walkthrough> Parse(const std::string& text, const std::string& fileName, std::string& error);

  // Plays the script on `engine`, whose stage scene is loaded. Prints states
  // to `out` and errors ("file:line: message") to `err`. Returns 0 when every
  // step worked and every check held.
  int Run(platform::Engine& engine, std::ostream& out, std::ostream& err) const;

  const std::vector<Command>& Commands() const { return _commands; }
  float frameDelta = 1.0f / 60.0f;
  // Draws the current frame into `file` for `screenshot FILE`; returns an
  // error text, empty when the picture was written. Set by drivers that
  // render; without it `screenshot` fails.
  std::function<std::string(const std::string& file)> screenshotHandler;

  // The state a `print` writes: room, selection, popup, message, touch gate,
  // puzzles, the open message's line, dialogs, the stage's records, the
  // result screen and the contents of every save file.
  static platform::Json StateOf(platform::Engine& engine);

 private:
  std::string _fileName;
  std::vector<Command> _commands;
};

}  // namespace kestrova
