// Scripted walkthroughs: a plain-text list of player actions that drives a
// stage scene, for CI, resume checks and authors trying a stage.
//
//   # comment
//   new-game                 start a new game (deleting saved progress first)
//   continue                 resume the saved game
//   tap Canvas/Room/Door     press and release a scene object where a finger
//                            would: the centre of its rectangle, or its box's
//                            centre as the camera that shows it sees it
//   press PATH / release PATH
//   drag PATH 120 0          press at the object's centre, move by (dx, dy)
//                            in a few steps, release there (sliders, scrolling)
//   stroke PATH 0.2 0.5 0.8 0.5  draw through points of the object's rectangle
//   tap-item key_a           tap the inventory cell of an item
//   tap-stage K01_Atelier    tap the home catalogue's cell of a stage
//   back                     the back key (Escape)
//   read-story               tap the story shown until it closes
//   wait 1.5                 play that many seconds of frames
//   step 10                  play that many frames
//   settle [30]              play until touch is back and nothing moves
//   print                    write the state as one JSON object
//   screenshot shots/a.png   draw the frame into a file (needs a renderer)
//   expect room r02          check the state; a failed check stops the run
//   expect gimmick gimmick_dial input 2,0,1
//   focus lost / focus gained  the app goes to the background / comes back
//   collect-mission ID       tap the receive button of a mission's cell
//   collect-all-missions     tap the mission screen's receive-all button
//   tap-mission ID review    tap the review (or share) button of a mission's cell
//   ads fault no-fill        the desktop video's fault (none, load-fails, ...)
//   ads watch / ads close    watch the shown video out and close it / close it now
//
// A touch only works out a screen point and hands pointer events to the
// driver, which puts them where a person's pointer goes: the engine's input
// queue, or the window's event queue. The full language is in
// docs/stage-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/fields_fwd.h"
#include "platform/ui_input.h"

namespace kestrova {

namespace platform {
class Engine;
}

// The actions of a script, parsed and checked once.
namespace walk {
struct NewGame {};
struct Continue {};
enum class TouchKind { Tap, Press, Release };
struct Touch {
  TouchKind kind = TouchKind::Tap;
  std::string path;
};
struct Drag {
  std::string path;
  float dx = 0.0f;
  float dy = 0.0f;
};
// A finger drawn through points of an object's rectangle, given as
// fractions of its width and height from its lower-left corner: down at the
// first, one move a frame to each further point, up at the last.
struct Stroke {
  std::string path;
  std::vector<glm::vec2> points;
};
struct TapItem {
  std::string itemId;
};
struct TapStage {
  std::string stageId;
};
struct Back {};
// Taps the shown story until it closes.
struct ReadStory {};
struct Wait {
  double seconds = 0.0;
};
struct Step {
  int frames = 0;
};
struct Settle {
  double seconds = 30.0;  // the longest it may take
};
struct Print {};
// Sets the device's wall clock, as a player who changes the date would.
struct Clock {
  std::int64_t secondsSinceEpoch = 0;
};
struct Screenshot {
  std::string file;
};
// ---- missions and the application's focus ----
// The app going to the background (lost) or coming back (gained).
struct Focus {
  bool gained = true;
};
// Taps the receive button of a mission's cell on the shown mission screen.
struct CollectMission {
  std::string missionId;
};
// Taps the mission screen's receive-all button.
struct CollectAllMissions {};
// Taps the review or share button of a mission's cell on the shown mission
// screen (the cells of the review and share missions show one).
struct TapMission {
  std::string missionId;
  bool share = false;  // the share button, else the review button
};
// Shows a panel the scene keeps hidden from the player (its object made
// active, its Canvas enabled), for pictures the build draws.
struct Show {
  std::string path;
};
// The desktop rewarded video: choose its fault, watch the shown video to
// its end and close it, or close it at once.
enum class AdsKind { Fault, Watch, Close };
struct Ads {
  AdsKind kind = AdsKind::Watch;
  std::string fault;  // for Fault: a name ParseAdFault knows
};
// `expect WHAT ARGS...`; the words were checked against the check's usage.
struct Expect {
  std::string what;
  std::vector<std::string> args;
};
using Action = std::variant<NewGame, Continue, Touch, Drag, Stroke, TapItem, TapStage, Back, ReadStory, Wait, Step,
                            Settle, Print, Clock, Screenshot, Show, Expect, Focus, CollectMission, CollectAllMissions,
                            Ads, TapMission>;
}  // namespace walk

// Where a run's input goes and how its frames pass.
class WalkthroughDriver {
 public:
  virtual ~WalkthroughDriver() = default;
  // A pointer event in logical screen coordinates.
  virtual void Pointer(const platform::PointerEvent& event) = 0;
  // The back key.
  virtual void BackKey() = 0;
  // Plays one frame of `seconds`.
  virtual void Frame(float seconds) = 0;
  // Draws the current frame into `file`; an error text, empty on success.
  virtual std::string Screenshot(const std::string& file) = 0;
};

// The headless driver: events into the engine's queue, frames by
// Engine::Step, pictures through an optional handler.
class EngineDriver : public WalkthroughDriver {
 public:
  explicit EngineDriver(platform::Engine& engine) : _engine(engine) {}
  void Pointer(const platform::PointerEvent& event) override;
  void BackKey() override;
  void Frame(float seconds) override;
  std::string Screenshot(const std::string& file) override;

  std::function<std::string(const std::string& file)> screenshotHandler;
  // What Screenshot answers without a handler.
  static constexpr const char* kNoPictures = "screenshot needs --render (no picture is drawn without it)";

 private:
  platform::Engine& _engine;
};

// ---- resuming a script where a saved game left it ----
// What a clean run of a script passes through, so that a new process on a
// save folder it left (killed at any moment) can find its place in the
// script: the save folder's digest after each commit, which command handed
// each commit to the writer, and what the interface showed before each
// command (the part of the game a save does not hold).
struct ResumeReference {
  std::uint64_t commitsBefore = 0;          // handed before the first command
  std::vector<std::uint64_t> commitsAfter;  // handed once each command had played
  std::vector<platform::Json> contexts;     // InterfaceContext before each command
  std::vector<std::string> digests;         // [0] before any commit, [k] after commit k

  platform::Json ToJson() const;
  // Nullopt with `error` when the text is not such a record.
  static std::optional<ResumeReference> FromJson(const platform::Json& json, std::string& error);
};

// What the player sees beyond the save: the scene, the title, the room,
// the selected and inspected item and the state each item was left in, an
// open puzzle, message, story, dialog, menu or result screen, whether touch
// is on.
platform::Json InterfaceContext(platform::Engine& engine);

// The save files of a folder (every regular *.es3 file) by name with their
// parsed contents, as one canonical text: equal for equal saves, whatever
// the files' layout. A file that does not parse is taken as its bytes.
// `adjust`, when given, may change each parsed file first (by file name):
// the contents of the folder as if that change had been saved.
using SaveFileAdjustment = std::function<void(const std::string& file, platform::Json& contents)>;
std::string SaveFolderContents(const std::filesystem::path& folder, const SaveFileAdjustment& adjust = {});
// A short digest of SaveFolderContents.
std::string SaveFolderDigest(const std::filesystem::path& folder, const SaveFileAdjustment& adjust = {});

class Walkthrough {
 public:
  struct Command {
    int line = 0;
    walk::Action action;
  };

  // The longest script read, in bytes.
  static constexpr std::size_t kMaxBytes = 1u << 20;

  // Parses a script; on failure returns nullopt with "file:line: message".
  static std::optional<Walkthrough> Parse(const std::string& text, const std::string& fileName, std::string& error);
  // Reads and parses a script file (refused unread past kMaxBytes).
  static std::optional<Walkthrough> ReadFile(const std::filesystem::path& file, std::string& error);

  // Plays the script on `engine`, whose stage scene is loaded, through
  // `driver`. Prints states to `out` and errors ("file:line: message") to
  // `err`. Returns 0 when every step worked and every check held.
  int Run(platform::Engine& engine, WalkthroughDriver& driver, std::ostream& out, std::ostream& err) const;
  // The same through an EngineDriver with `screenshotHandler`.
  int Run(platform::Engine& engine, std::ostream& out, std::ostream& err) const;

  const std::vector<Command>& Commands() const { return _commands; }
  const std::string& FileName() const { return _fileName; }
  float frameDelta = 1.0f / 60.0f;
  // Draws the current frame into `file` for `screenshot FILE` in the
  // headless Run; returns an error text, empty when the picture was
  // written. Without it `screenshot` fails.
  std::function<std::string(const std::string& file)> screenshotHandler;

  // ---- resuming ----
  // Set: Run records the clean run into it (the commits handed to the save
  // writer and the interface before each command; the caller adds the
  // folder digests).
  ResumeReference* recordInto = nullptr;
  // Set: Run resumes instead of playing from the first command. The game
  // opened on a save folder whose digest is `resumeDigest`: Run finds where
  // the reference run had that save, taps Continue when the title offers
  // it, brings the interface back to what the script expects there through
  // the player's own input (selecting or inspecting an item again, tapping
  // what opened a close-up or a puzzle), and plays on from that command.
  const ResumeReference* resumeFrom = nullptr;
  std::string resumeDigest;

 private:
  std::string _fileName;
  std::vector<Command> _commands;
};

}  // namespace kestrova
