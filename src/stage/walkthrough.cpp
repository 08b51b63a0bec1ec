/*
 * Plays a text script of taps, waits and checks against a running engine and stops at the first
 * line that fails. Parse turns the text into commands and refuses bad words and counts before
 * anything runs; Runner then executes them in order, stepping the engine by a fixed frame time,
 * and relies on those checks when it indexes arguments. Touches are aimed through the interface,
 * through a stage camera, or handed straight to a handler. StateOf gathers the scene, stage and
 * save files into one JSON object for the print action.
 */
#include "stage/walkthrough.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/save_store.h"
#include "platform/scene3d.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "progress/global_records.h"
#include "stage/gimmick_manager.h"
#include "stage/list_item_button.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"
#include "toolkit/mot_fader.h"
#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"
#include "ui/popup_controller.h"
#include "ui/result_controller.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The argument limits of one action. Parse enforces them, which is what lets Execute read
// c.args[0] without testing the size.
struct VerbSpec {
  std::string_view verb;
  std::size_t minArgs;
  std::size_t maxArgs;
};

// As an upper limit this leaves the count open: no argument count can exceed the largest size_t.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

// A new action needs a row here and a branch in Runner::Execute. Without the row Parse refuses it;
// without the branch it parses but fails as an unknown action when its line is reached.
constexpr VerbSpec kVerbs[] = {
    {"new-game", 0, 0}, {"continue", 0, 0}, {"tap", 1, 1},    {"press", 1, 1},  {"release", 1, 1},
    {"tap-item", 1, 1}, {"wait", 1, 1},     {"step", 1, 1},   {"settle", 0, 1}, {"print", 0, 0},
    {"expect", 2, kAnyCount}, {"screenshot", 1, 1},
};

// The checks of `expect`, with the words each takes after its name.
struct CheckSpec {
  // Compared exactly with the first word after `expect`, so case matters.
  std::string_view what;
  // Both limits leave out the check's own name: `expect item key 2` has three arguments for the
  // action but counts as two here.
  std::size_t minArgs;
  std::size_t maxArgs;
  std::string_view usage;
};

// A new check needs a row here and a branch in Runner::Expect. `text` gets by with a path alone,
// which then expects an empty text.
constexpr CheckSpec kChecks[] = {
    {"room", 1, 1, "expect room ID"},
    {"selected", 1, 1, "expect selected ID"},
    {"popup", 1, 1, "expect popup ID"},
    {"item-state", 1, 1, "expect item-state ID"},
    {"message", 1, 2, "expect message ID [LINE]"},
    {"touch", 1, 1, "expect touch on|off"},
    {"item", 2, 2, "expect item ID COUNT"},
    {"event", 2, 2, "expect event ID executed|not-executed"},
    {"active", 2, 2, "expect active PATH yes|no"},
    {"text", 1, kAnyCount, "expect text PATH TEXT..."},
    {"gimmick", 2, 3, "expect gimmick ID input 2,0,1|solved|open"},
    {"dialog", 2, 2, "expect dialog PATH shown|hidden"},
    {"record", 1, 1, "expect record ID"},
    {"result", 1, 1, "expect result shown|hidden"},
};

// The whole text must be the number: "12" passes, while "", "12x", " 12" and "+12" fail, and so
// does a value too large for int. Negative numbers pass, so a caller that wants none must test for
// them.
bool ParseWholeNumber(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// "2,0,1" as numbers; "none" is the empty list. False for anything else.
bool ParseInputList(const std::string& text, std::vector<int>& values) {
  // Cleared first, so old contents never mix in; after a false return the list may still hold the
  // numbers read before the bad one.
  values.clear();
  if (text == "none") return true;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    int value = 0;
    // For "2,0,1" the pieces are "2", "0" and "1", the last one running to the end of the text. An
    // empty piece is no number, so "2,,1" and "2,0," are both refused.
    if (!ParseWholeNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), value)) {
      return false;
    }
    values.push_back(value);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// The reverse of ParseInputList, so a failure message shows the found input in the form a script
// would write it: {2, 0, 1} becomes "2,0,1" and an empty list "none".
std::string InputListText(const std::vector<std::int32_t>& values) {
  if (values.empty()) return "none";
  std::string text;
  for (const std::int32_t value : values) {
    if (!text.empty()) text.push_back(',');
    text.append(std::to_string(value));
  }
  return text;
}

// The words of an `expect` line after the check's name, checked before the
// script plays; an empty string when they fit.
std::string CheckArgumentsError(const std::vector<std::string>& args) {
  // args[0] is there because the action table asks at least two arguments of `expect`, and Parse
  // tests that before it calls this.
  const CheckSpec* spec = nullptr;
  for (const auto& c : kChecks) {
    if (c.what == args[0]) spec = &c;
  }
  if (!spec) return "unknown check \"" + args[0] + "\"";
  const std::size_t count = args.size() - 1;
  if (count < spec->minArgs || count > spec->maxArgs) return fmt::format("usage: {}", spec->usage);
  const std::string& what = args[0];
  // Fixed words are checked here so that a misspelled "on" or "shown" stops the script before it
  // plays, instead of turning up later as a failed comparison.
  auto oneOf = [&](const std::string& word, std::initializer_list<std::string_view> allowed) {
    return std::find(allowed.begin(), allowed.end(), word) != allowed.end();
  };
  int number = 0;
  // A line index makes no sense without a message, so `expect message none 0` is refused. The sign
  // needs its own test because ParseWholeNumber accepts "-1".
  if (what == "message" && args.size() == 3 &&
      (args[1] == "none" || !ParseWholeNumber(args[2], number) || number < 0)) {
    return "usage: expect message ID [LINE], LINE a line index from 0";
  }
  if (what == "touch" && !oneOf(args[1], {"on", "off"})) return fmt::format("usage: {}", spec->usage);
  if (what == "event" && !oneOf(args[2], {"executed", "not-executed"})) return fmt::format("usage: {}", spec->usage);
  if (what == "active" && !oneOf(args[2], {"yes", "no"})) return fmt::format("usage: {}", spec->usage);
  if (what == "dialog" && !oneOf(args[2], {"shown", "hidden"})) return fmt::format("usage: {}", spec->usage);
  if (what == "result" && !oneOf(args[1], {"shown", "hidden"})) return fmt::format("usage: {}", spec->usage);
  // The table can only say two or three words; which one is right depends on the word after the
  // ID. `input` needs the list as a third word, `solved` and `open` must have none, so `expect
  // gimmick ID solved 1` passes the count and is refused here.
  if (what == "gimmick") {
    std::vector<int> values;
    const bool fits = (args.size() == 4 && args[2] == "input" && ParseInputList(args[3], values)) ||
                      (args.size() == 3 && oneOf(args[2], {"solved", "open"}));
    if (!fits) return fmt::format("usage: {} (an empty input is none)", spec->usage);
  }
  return {};
}

// Text as `expect text` compares it: runs of white space (spaces, tabs, line
// breaks, no-break spaces) are one space, and the ends are trimmed.
std::string NormalizedText(const std::string& text) {
  std::string out;
  // A space is held back until the next visible character arrives. That drops a trailing run, and
  // the test for an empty result drops a leading one: "  a \t b " becomes "a b".
  bool pendingSpace = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    std::size_t width = 1;
    // A no-break space is the two bytes C2 A0 in UTF-8. Both must be consumed together, or the
    // second would be copied into the result as a stray byte.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
      space = true;  // U+00A0
      width = 2;
    }
    if (space) {
      pendingSpace = !out.empty();
      // The loop adds one itself, so just the extra byte of a two-byte space is skipped here.
      i += width - 1;
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += text[i];
  }
  return out;
}

// Every object of the scene, inactive ones too, parents before children.
template <class F>
void ForEachObject(platform::GameObject& object, const F& visit) {
  // The result of visit is ignored, so a visitor can't end the walk early; one that wants a single
  // match has to keep its own flag, as PopupShowing does.
  visit(object);
  for (const auto& child : object.Children()) ForEachObject(*child, visit);
}
template <class F>
void ForEachObject(const platform::Engine& engine, const F& visit) {
  for (const auto& root : engine.Roots()) ForEachObject(*root, visit);
}

// Whether a component is a dialog, and if so whether it is shown: the
// dialogs and popups of the interface by their own rule, any other
// component with "Dialog" in its type name by its "_dialogCanvas" panel when
// it has one, else, when the name starts with "Dialog", by being active and
// enabled.
std::optional<bool> DialogShown(const platform::Component& component, const platform::Engine& engine) {
  // The known dialog types are asked directly and come first, since the slower route below writes
  // out all the component's fields and depends on names.
  if (const auto* ok = dynamic_cast<const DialogBase<bool>*>(&component)) return ok->IsShown();
  if (const auto* select = dynamic_cast<const DialogBase<DialogSelectCallbackItem>*>(&component)) {
    return select->IsShown();
  }
  if (const auto* popup = dynamic_cast<const PopupController*>(&component)) return popup->IsOpen();
  // Other dialogs (the coin dialogs, ...) are told by name; only they are asked for their fields.
  if (component.TypeName().find("Dialog") == std::string_view::npos) return std::nullopt;
  // The panel is found through the component's written fields, so this needs no knowledge of the
  // concrete type. It holds as long as the field keeps the name "_dialogCanvas" and is written as
  // an object path.
  platform::JsonWriter writer;
  component.WriteFields(writer);
  const platform::Json& fields = writer.Result();
  const bool named = component.TypeName().starts_with("Dialog");
  if (fields.is_object() && fields.contains("_dialogCanvas")) {
    const platform::Json& panelPath = fields["_dialogCanvas"];
    // Having the field marks the component as a dialog. A value that is no path therefore means
    // hidden, not "no dialog".
    if (!panelPath.is_string()) return false;
    const platform::GameObject* panel = engine.Find(panelPath.get<std::string>());
    // A missing panel or one without a Canvas also counts as hidden. What is asked is whether the
    // Canvas is enabled; whether the object holding the dialog is active is added by
    // DialogStateOf.
    const auto* canvas = panel ? panel->GetComponent<platform::Canvas>() : nullptr;
    return canvas && canvas->IsEnabled();
  }
  if (named) return component.IsActiveAndEnabled();
  // A name with "Dialog" further in and no panel field, such as a helper of a dialog, is not taken
  // for a dialog.
  return std::nullopt;
}

// Whether the object holds a dialog (nullopt: it holds none) and whether one
// of its dialogs is shown while the object is active.
std::optional<bool> DialogStateOf(const platform::GameObject& object, const platform::Engine& engine) {
  std::optional<bool> state;
  for (const auto& component : object.Components()) {
    if (const std::optional<bool> shown = DialogShown(*component, engine)) {
      // The first dialog turns nullopt into true or false, and once true the state stays true.
      // With one hidden and one shown dialog on an active object the result is true; on an
      // inactive object it is false.
      state = state.value_or(false) || (*shown && object.ActiveInHierarchy());
    }
  }
  return state;
}

// The stage's result screen, or the scene's when the stage names none.
const ResultController* ResultOf(const StageManager& stage, const platform::Engine& engine) {
  if (const ResultController* result = stage._resultController.Get()) return result;
  return engine.FindObjectOfType<ResultController>(true);
}

// The records of a stage: every entry of the record list whose id begins
// with the stage id in lower case and "_".
std::vector<SaveRecord> StageRecords(const platform::SaveStore& store, const std::string& stageId) {
  // The "_" at the end of the prefix keeps stages apart: records of a stage "ab10" begin with
  // "ab10_" and so do not match the prefix "ab1_".
  const std::string prefix = BadgeRecordId(stageId, "");
  std::vector<SaveRecord> records;
  for (const SaveRecord& record : LoadRecordList(store)) {
    if (record.recordId.starts_with(prefix)) records.push_back(record);
  }
  return records;
}

// Splits at white space without regard to quotes. An object path with a space in it would arrive
// as two words; `expect text` copes by joining its words again.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// Same rule as ParseWholeNumber: the number must fill the whole text, so "5s" is refused. The
// decimal sign is a point whatever the locale.
bool ParseNumber(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end;
}

// Keeps "nothing" apart from an empty string in the printed state: no value becomes null.
platform::Json Optional(const std::optional<std::string>& value) {
  return value ? platform::Json(*value) : platform::Json(nullptr);
}

// The entries of one save file as key -> value, or a note when unreadable.
platform::Json ReadSaveFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // A file that can't be parsed costs only its own entry: the note takes its place and StateOf
  // still prints everything else.
  try {
    platform::Json document = platform::Json::parse(ss.str());
    platform::Json entries = platform::Json::object();
    for (auto it = document["entries"].begin(); it != document["entries"].end(); ++it) {
      // Just the "value" member of each entry is kept; whatever else is stored beside it is left
      // out of the printed state.
      entries[it.key()] = it.value()["value"];
    }
    return entries;
  } catch (const std::exception&) {
    return "unreadable";
  }
}

// Everything that still moves: a running fade, a tween, a busy touch event.
bool Settled(platform::Engine& engine, StageManager& stage) {
  // Any one of the conditions keeps `settle` stepping. A scene without a MotFader counts as not
  // fading.
  if (!stage.IsAvailableTouch() || stage.IsEventProcessing()) return false;
  if (engine.Tweens().ActiveCount() > 0) return false;
  if (MotFader* fader = engine.FindObjectOfType<MotFader>(); fader && fader->IsFading()) return false;
  return true;
}

// Carries out one run of a script. It holds references only, so the script, file name, engine and
// streams must outlive it. The line being played and a press that awaits its release are the state
// kept between commands.
class Runner {
 public:
  Runner(const Walkthrough& script, const std::string& fileName, platform::Engine& engine, std::ostream& out,
         std::ostream& err)
      : _script(script), _fileName(fileName), _engine(engine), _out(out), _err(err) {}

  int Run() {
    for (const auto& command : _script.Commands()) {
      // Set before the command runs, because Fail puts this number in front of its message.
      _line = command.line;
      if (!Execute(command)) return 1;
    }
    return 0;
  }

 private:
  // Returns false so that a caller can report and give up in one statement; the false travels up
  // through Execute and makes Run return 1.
  bool Fail(const std::string& message) {
    _err << _fileName << ":" << _line << ": " << message << "\n";
    return false;
  }

  // Looked up anew each time because a scene load can replace the stage. Don't keep the pointer
  // across a call to Frames or LoadScene.
  StageManager* Stage() { return StageManager::Instance(_engine); }

  // The one place where a script moves the engine on. Each step has the script's own frame length,
  // not the time that really passed.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) _engine.Step(_script.frameDelta);
  }

  bool Execute(const Walkthrough::Command& c) {
    const std::string& verb = c.verb;
    // Frames returns nothing; the comma makes the statement yield true. `step 0` is allowed and
    // runs no frame.
    if (verb == "step") return Frames(std::stoi(c.args[0])), true;
    if (verb == "wait") {
      // Rounds up so that at least the asked time passes: 0.25 s at 0.1 s a frame is 2.5, so 3
      // frames. The small amount taken off absorbs rounding in the division: 3.00001 still gives 3
      // frames, not 4, and `wait 0` gives none.
      const int frames = static_cast<int>(std::ceil(std::stod(c.args[0]) / _script.frameDelta - 1e-4));
      Frames(frames);
      return true;
    }
    if (verb == "print") {
      // One JSON document per line, so the output of several prints can be read line by line.
      _out << Walkthrough::StateOf(_engine).dump() << "\n";
      return true;
    }
    if (verb == "screenshot") {
      // The handler is set by whoever runs the script and returns an empty string on success,
      // otherwise the problem as text.
      if (!_script.screenshotHandler) return Fail("screenshot needs --render (no picture is drawn without it)");
      const std::string problem = _script.screenshotHandler(c.args[0]);
      if (!problem.empty()) return Fail("screenshot \"" + c.args[0] + "\": " + problem);
      return true;
    }
    // The actions above work in any scene; those below need a stage, and the helpers they call
    // count on it being there.
    StageManager* stage = Stage();
    if (!stage) return Fail("the scene has no StageManager");
    if (verb == "new-game") return NewGame(*stage);
    if (verb == "continue") {
      stage->LoadGame();
      // One frame passes before the next command, as after the other actions that change the
      // stage.
      Frames(1);
      return true;
    }
    if (verb == "settle") {
      const double limit = c.args.empty() ? 30.0 : std::stod(c.args[0]);
      // Frames allowed after the first one. At 0.5 s a frame `settle 2` gives 4 + 1 = 5; if the
      // stage is still busy after these, the command fails.
      const int maxFrames = static_cast<int>(limit / _script.frameDelta) + 1;
      // Stepped before the first test so that what the last command set off has had a frame to
      // start; otherwise the stage could look settled too early.
      Frames(1);
      for (int i = 0; !Settled(_engine, *Stage()); ++i) {
        if (i >= maxFrames) {
          return Fail("the stage did not settle within " + (c.args.empty() ? std::string("30") : c.args[0]) + " s");
        }
        Frames(1);
        // A frame may have changed the scene, and the loop condition dereferences the stage again
        // next.
        if (!Stage()) return Fail("the scene has no StageManager");
      }
      return true;
    }
    if (verb == "tap" || verb == "press" || verb == "release") {
      platform::GameObject* object = _engine.Find(c.args[0]);
      if (!object) return Fail("no object at \"" + c.args[0] + "\"");
      return Touch(*object, verb);
    }
    if (verb == "tap-item") {
      // Looks the cell up by item id, then taps it like any other object, so a covered cell fails
      // here too.
      ListItemButton* cell = stage->FindListItemButton(c.args[0]);
      if (!cell) return Fail("no inventory cell for item \"" + c.args[0] + "\"");
      return Touch(cell->GetGameObject(), "tap");
    }
    if (verb == "expect") return Expect(*stage, c.args);
    return Fail("unknown action \"" + verb + "\"");
  }

  bool NewGame(StageManager& stage) {
    // As the title screen does: a saved game is deleted first and the stage
    // restarts straight into play.
    if (stage.IsSaveDataExist()) {
      // Copied before the reload, since the stage reference must not be used once LoadScene has
      // run. The same id serves as the name of the scene to load.
      const std::string stageId = stage.GetSeriesAndStageId();
      stage.DeleteSaveData();
      // Written to the saves before the load, so the request is already there when the new scene
      // starts.
      UpdateSystem(_engine.Saves(), [](SaveSystem& s) { s.systemRequestRestartForStageTitle = true; });
      if (!_engine.LoadScene(stageId)) return Fail("could not reload the stage scene \"" + stageId + "\"");
    } else {
      stage.StartGame();
    }
    Frames(1);
    return true;
  }

  // Tries three routes in order: a point on the interface, the object's BoxCollider seen by a
  // stage camera, and last the object's pointer handler called directly. `verb` is "tap", "press"
  // or "release"; the action names are passed on as they are.
  bool Touch(platform::GameObject& object, const std::string& verb) {
    platform::UiInput& input = _engine.Input();
    std::optional<glm::vec2> point = input.TapPointFor(object);
    if (!point) {
      if (platform::BoxCollider* collider = object.GetComponent<platform::BoxCollider>()) {
        return TouchInScene(object, *collider, verb);
      }
    }
    if (point) {
      platform::GameObject* hit = input.HitTest(*point);
      bool inside = false;
      // Climbs from what lies at the point to its ancestors, so hitting a button's label counts as
      // hitting the button. With nothing at the point the loop doesn't run and the touch fails.
      for (platform::GameObject* o = hit; o; o = o->Parent()) inside = inside || o == &object;
      if (!inside) {
        return Fail(fmt::format("\"{}\" is covered by \"{}\" at its centre", object.Path(),
                                hit ? hit->Path() : std::string("nothing")));
      }
      // `tap` is neither of the two words, so it pushes both events, Down first. Both are queued
      // before the frame is stepped.
      if (verb != "release") input.Push({platform::PointerEventType::Down, *point, 0});
      if (verb != "press") input.Push({platform::PointerEventType::Up, *point, 0});
      Frames(1);
      return true;
    }
    // Objects outside the interface (item models' touch areas): straight to their handler.
    platform::PointerHandler* handler = nullptr;
    if (platform::GameObject* handlerObject = platform::FindPointerHandlerObject(&object)) {
      for (const auto& component : handlerObject->Components()) {
        if (auto* h = dynamic_cast<platform::PointerHandler*>(component.get())) {
          // One handler is enough here, the first in component order; DeliverTo, used for touches
          // in the room view, calls every active one.
          handler = h;
          break;
        }
      }
    }
    if (!handler) return Fail(fmt::format("\"{}\" can not be touched (no rectangle and no handler)", object.Path()));
    // There is no screen point on this route, so the events carry position zero. A click follows
    // the Up for `tap` alone; a `press` and a later `release` give Down and Up without a click.
    platform::PointerEvent event{platform::PointerEventType::Down, glm::vec2(0.0f), 0};
    if (verb != "release") handler->OnPointerDown(event);
    event.type = platform::PointerEventType::Up;
    if (verb != "press") {
      handler->OnPointerUp(event);
      if (verb == "tap") handler->OnPointerClick(event);
    }
    Frames(1);
    return true;
  }

  // Compares the stage with what the script expects, mostly as text. The words were checked by
  // Parse, so a[1] is always there. No frame is stepped, so a check leaves the scene's time where
  // it was.
  bool Expect(StageManager& stage, const std::vector<std::string>& a) {
    const std::string& what = a[0];
    // Lets a script ask for absence: `expect popup none` holds when no item is in the popup.
    auto optionalText = [](const std::optional<std::string>& v) { return v ? *v : std::string("none"); };
    auto check = [&](const std::string& actual, const std::string& wanted) {
      if (actual == wanted) return true;
      return Fail("expected " + what + " " + wanted + ", found " + actual);
    };
    if (what == "room") return check(optionalText(stage.GetCurrentRoomId()), a[1]);
    if (what == "selected") return check(optionalText(stage.GetSelectedItemId()), a[1]);
    if (what == "popup") return check(optionalText(stage.GetPopupItemId()), a[1]);
    if (what == "item-state") return check(optionalText(stage.GetCurrentItemStateId()), a[1]);
    if (what == "message") {
      // The line is looked at only when the message id already matches, so a wrong message is
      // reported as such and not as a wrong line.
      if (!check(stage.CurrentMessageId().empty() ? "none" : stage.CurrentMessageId(), a[1])) return false;
      if (a.size() < 3 || std::to_string(stage.CurrentMessageIndex()) == a[2]) return true;
      return Fail("expected message " + a[1] + " line " + a[2] + ", found line " +
                  std::to_string(stage.CurrentMessageIndex()));
    }
    if (what == "touch") return check(stage.IsAvailableTouch() ? "on" : "off", a[1]);
    if (what == "item") {
      if (a.size() != 3) return Fail("expect item needs an item id and a count");
      // An item missing from the save list counts as 0, so `expect item ID 0` holds for one never
      // picked up. If an id were listed twice, the first entry would decide.
      int count = 0;
      for (const SaveItem& item : stage.SaveItemList()) {
        if (item.itemId == a[1]) {
          count = item.itemCount;
          break;
        }
      }
      if (std::to_string(count) == a[2]) return true;
      return Fail("expected item " + a[1] + " count " + a[2] + ", found " + std::to_string(count));
    }
    if (what == "event") {
      if (a.size() != 3) return Fail("expect event needs an event id and executed or not-executed");
      const std::string actual = stage.IsExecutedEvent(a[1]) ? "executed" : "not-executed";
      if (actual == a[2]) return true;
      return Fail("expected event " + a[1] + " " + a[2] + ", found " + actual);
    }
    if (what == "active") {
      if (a.size() != 3) return Fail("expect active needs a path and yes or no");
      platform::GameObject* object = _engine.Find(a[1]);
      // A missing object counts as not active, so `no` also holds for one that was destroyed or
      // never existed. Unlike `expect dialog`, this check doesn't report a wrong path.
      const std::string actual = object && object->ActiveInHierarchy() ? "yes" : "no";
      if (actual == a[2]) return true;
      return Fail("expected active " + a[1] + " " + a[2] + ", found " + actual);
    }
    if (what == "text") return ExpectText(a);
    if (what == "gimmick") return ExpectGimmick(stage, a);
    if (what == "dialog") {
      platform::GameObject* object = _engine.Find(a[1]);
      if (!object) return Fail("no object at \"" + a[1] + "\"");
      const std::optional<bool> shown = DialogStateOf(*object, _engine);
      // Kept apart from "hidden": otherwise `expect dialog PATH hidden` would pass for an object
      // that has no dialog at all.
      if (!shown) return Fail("\"" + a[1] + "\" holds no dialog");
      const std::string actual = *shown ? "shown" : "hidden";
      if (actual == a[2]) return true;
      return Fail("expected dialog " + a[1] + " " + a[2] + ", found " + actual);
    }
    if (what == "result") {
      const ResultController* result = ResultOf(stage, _engine);
      // No result screen in the scene reads as hidden.
      const std::string actual = result && result->IsShown() ? "shown" : "hidden";
      if (actual == a[1]) return true;
      return Fail("expected result " + a[1] + ", found " + actual);
    }
    if (what == "record") {
      if (IsRecordEarned(LoadRecordList(_engine.Saves()), a[1])) return true;
      return Fail("expected record " + a[1] + " earned, found it not earned");
    }
    return Fail("unknown check \"" + what + "\"");
  }

  // `expect text PATH TEXT...`: the words, joined by single spaces, against
  // the object's Text or TextMesh with its white space runs made single.
  bool ExpectText(const std::vector<std::string>& a) {
    platform::GameObject* object = _engine.Find(a[1]);
    if (!object) return Fail("no object at \"" + a[1] + "\"");
    std::string wanted;
    // Joins from the third word on: "Hello" and "world" give "Hello world". Spacing in the script
    // line was lost in SplitWords, which is why the found text is normalized before the
    // comparison.
    for (std::size_t i = 2; i < a.size(); ++i) wanted += (i > 2 ? " " : "") + a[i];
    const std::string* actual = nullptr;
    // When an object has both components, Text decides.
    if (const auto* text = object->GetComponent<platform::Text>()) {
      actual = &text->text;
    } else if (const auto* mesh = object->GetComponent<platform::TextMesh>()) {
      actual = &mesh->text;
    }
    if (!actual) return Fail("\"" + a[1] + "\" has no Text or TextMesh");
    const std::string found = NormalizedText(*actual);
    if (found == wanted) return true;
    // A text in double quotes: the quotes may be the script's, not the text's.
    if (wanted.size() >= 2 && wanted.front() == '"' && wanted.back() == '"' &&
        found == NormalizedText(wanted.substr(1, wanted.size() - 2))) {
      return true;
    }
    // Shows the text as it is stored, line breaks included, not the normalized form that was
    // compared.
    return Fail(fmt::format("expected text of {} \"{}\", found \"{}\"", a[1], wanted, *actual));
  }

  // `expect gimmick ID input 2,0,1|solved|open`: the saved input and solved
  // flag of the gimmick, or whether it is the one open now.
  bool ExpectGimmick(StageManager& stage, const std::vector<std::string>& a) {
    const std::string& id = a[1];
    const SaveGimmick* saved = stage.GimmickExistsInSaveData(id);
    if (a[2] == "input") {
      std::vector<int> wanted;
      // The result can be ignored: CheckArgumentsError already accepted this same text.
      ParseInputList(a[3], wanted);
      if (!saved) return Fail("expected gimmick " + id + " input " + a[3] + ", found no saved gimmick");
      const std::vector<std::int32_t>& actual = saved->inputValueList;
      // With both ends given, the lengths are compared too: a saved {2, 0} doesn't match a wanted
      // 2,0,1. Order counts as well.
      if (std::equal(actual.begin(), actual.end(), wanted.begin(), wanted.end())) return true;
      return Fail("expected gimmick " + id + " input " + a[3] + ", found " + InputListText(actual));
    }
    if (a[2] == "solved") {
      // A gimmick without a saved entry is not solved; the message tells the two cases apart.
      if (saved && saved->isExecuted) return true;
      return Fail("expected gimmick " + id + " solved, found " + (saved ? "not solved" : "no saved gimmick"));
    }
    // open
    const GimmickManager* open = stage.CurrentGimmick();
    if (open && open->GimmickId() == id) return true;
    return Fail("expected gimmick " + id + " open, found " +
                (open ? "gimmick " + open->GimmickId() + " open" : std::string("no gimmick open")));
  }

  // The object's collider centre as the stage's cameras see it, for a tap
  // on a 3D element (a puzzle's button, an item's touch area). While an item
  // is inspected its camera is tried first, then the main camera; the first
  // whose view holds the point takes the tap, through the same ray cast a
  // finger's tap gets. The inspected item's picture is tapped through the
  // interface (the popup's ray caster carries it into the item stage); the
  // room's view gets the ray cast straight, unless the interface covers it.
  bool TouchInScene(platform::GameObject& object, const platform::BoxCollider& collider, const std::string& verb) {
    if (verb == "release") {
      // The element got the press; its release is due wherever the finger is.
      if (PendingSceneRelease(object)) return true;
    }
    if (!collider.IsActiveAndEnabled()) {
      return Fail(fmt::format("\"{}\" can not be touched: its BoxCollider is off", object.Path()));
    }
    StageManager* stage = Stage();
    // The collider's centre is local to the object; the 1 as fourth component makes the matrix
    // apply the object's position as well as its rotation and scale.
    const glm::vec4 centre = object.GetTransform().WorldMatrix() * glm::vec4(collider.center, 1.0f);
    std::vector<platform::Camera*> cameras;
    // The order matters, because the first camera with the centre in view decides the outcome.
    // Unset and disabled cameras are left out.
    for (platform::Camera* camera : {stage->ItemCamera.Get(), stage->MainCamera.Get()}) {
      if (camera && camera->IsActiveAndEnabled()) cameras.push_back(camera);
    }
    for (platform::Camera* camera : cameras) {
      const glm::vec3 viewport = camera->WorldToViewportPoint(glm::vec3(centre));
      // Inside the view means 0 to 1 across and up, with a depth between the clip planes. Only the
      // centre is tested, so an element showing just its edge is not in view.
      const bool inView = viewport.z > camera->nearClipPlane && viewport.z < camera->farClipPlane &&
                          viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f;
      if (!inView) continue;
      platform::RaycastHit hit;
      const bool hitSomething = platform::Physics::Raycast(
          _engine, camera->ViewportPointToRay(glm::vec2(viewport)), camera->farClipPlane, hit);
      // The ray must meet this very object first; a hit on a child or parent counts as covered.
      // Failing here ends the search, so the next camera is not tried.
      if (!hitSomething || hit.gameObject != &object) {
        return Fail(fmt::format("\"{}\" is covered by \"{}\" in the view of \"{}\"", object.Path(),
                                hitSomething && hit.gameObject ? hit.gameObject->Path() : std::string("nothing"),
                                camera->GetGameObject().Path()));
      }
      if (RenderTextureRaycaster* popup = PopupShowing(*camera)) {
        return TouchThroughPopup(object, *popup, glm::vec2(viewport), verb);
      }
      // Only the main camera's picture is the screen under the interface.
      return TouchInRoomView(object, *camera, glm::vec2(viewport), verb, camera == stage->MainCamera.Get());
    }
    return Fail(fmt::format("\"{}\" is in the view of no enabled stage camera", object.Path()));
  }

  // The popup picture that shows `camera`'s view, when one is active.
  RenderTextureRaycaster* PopupShowing(const platform::Camera& camera) {
    RenderTextureRaycaster* found = nullptr;
    ForEachObject(_engine, [&](platform::GameObject& o) {
      // The walk can't be stopped, so this keeps the first match and skips the rest.
      if (found) return;
      auto* raycaster = o.GetComponent<RenderTextureRaycaster>();
      if (raycaster && raycaster->IsActiveAndEnabled() && raycaster->renderItemCamera.Get() == &camera) {
        found = raycaster;
      }
    });
    return found;
  }

  bool TouchThroughPopup(platform::GameObject& object, RenderTextureRaycaster& popup, glm::vec2 viewport,
                         const std::string& verb) {
    const platform::RectTransform* image = popup.renderTextureImageRect.Get();
    if (!image) return Fail(fmt::format("\"{}\": the item picture has no rectangle", object.Path()));
    // The inverse of the ray caster's mapping from the screen to the view.
    glm::vec2 scale(1.0f);
    if (const platform::RectTransform* canvas = popup.itemsCanvasRect.Get()) {
      scale = glm::vec2(canvas->GetTransform().LocalScale());
    }
    // Taking a picture at (300, 250) to (500, 350) on screen with its pivot in the middle and
    // scale 1: position is (400, 300), and a view point of (0.25, 0.5) gives (400, 300) - (100,
    // 50) + (50, 50) = (350, 300). This must change together with the ray caster's own mapping, or
    // taps land beside the element.
    const glm::vec2 size = image->Size() * scale;
    const platform::UiRect onScreen = image->ScreenRect();
    const glm::vec2 position = onScreen.Min() + image->pivot * onScreen.Size();
    const glm::vec2 point = position - size * 0.5f + viewport * size;
    platform::GameObject* hit = _engine.Input().HitTest(point);
    // Compares the object that would handle the touch, not the one hit, since the topmost element
    // at the point need not be the one holding the ray caster.
    if (platform::FindPointerHandlerObject(hit) != &popup.GetGameObject()) {
      return Fail(fmt::format("\"{}\" is covered by \"{}\" on the item picture", object.Path(),
                              hit ? hit->Path() : std::string("nothing")));
    }
    platform::UiInput& input = _engine.Input();
    if (verb != "release") input.Push({platform::PointerEventType::Down, point, 0});
    if (verb != "press") input.Push({platform::PointerEventType::Up, point, 0});
    // Remembers where the press went and that it went through the input queue, so that a later
    // `release` takes the same way.
    if (verb == "press") _sceneRelease = {platform::Weak<platform::GameObject>(&object), point, true};
    Frames(1);
    return true;
  }

  bool TouchInRoomView(platform::GameObject& object, const platform::Camera& camera, glm::vec2 viewport,
                       const std::string& verb, bool underInterface) {
    // Scales the view point to the logical screen: (0.5, 0.5) becomes its middle. The same point
    // serves for the cover test and in the events.
    const glm::vec2 point = viewport * glm::vec2(platform::kLogicalScreenWidth, platform::kLogicalScreenHeight);
    // Whatever the interface has at this point blocks the touch, as it lies over the room's
    // picture.
    platform::GameObject* cover = underInterface ? _engine.Input().HitTest(point) : nullptr;
    if (cover) {
      return Fail(fmt::format("\"{}\" is covered by \"{}\" over the view of \"{}\"", object.Path(),
                              cover->Path(), camera.GetGameObject().Path()));
    }
    platform::GameObject* target = platform::FindPointerHandlerObject(&object);
    if (!target) return Fail(fmt::format("\"{}\" can not be touched (no handler)", object.Path()));
    const platform::PointerEvent down{platform::PointerEventType::Down, point, 0};
    const platform::PointerEvent up{platform::PointerEventType::Up, point, 0};
    // The handlers are called at once, not through the input queue; the frame stepped afterwards
    // lets the stage react.
    if (verb != "release") DeliverTo(*target, [&](platform::PointerHandler& h) { h.OnPointerDown(down); });
    if (verb == "press") {
      _sceneRelease = {platform::Weak<platform::GameObject>(&object), point, false};
    } else {
      DeliverTo(*target, [&](platform::PointerHandler& h) { h.OnPointerUp(up); });
      if (verb == "tap") DeliverTo(*target, [&](platform::PointerHandler& h) { h.OnPointerClick(up); });
    }
    Frames(1);
    return true;
  }

  // A `release` of the 3D element pressed last: released where it was
  // pressed, as a finger lifts, however the element moved meanwhile.
  bool PendingSceneRelease(platform::GameObject& object) {
    // Another element was pressed last, or none: the pending press is left alone and the caller
    // aims the release itself.
    if (_sceneRelease.object.Get() != &object) return false;
    const SceneRelease pending = _sceneRelease;
    // Cleared before the event goes out, so one press is answered by one release; a second
    // `release` is aimed afresh.
    _sceneRelease = {};
    const platform::PointerEvent up{platform::PointerEventType::Up, pending.point, 0};
    // The Up goes the way the Down went. If the element has no handler any more, nothing is
    // delivered, but the release still counts as done.
    if (pending.throughInterface) {
      _engine.Input().Push(up);
    } else if (platform::GameObject* target = platform::FindPointerHandlerObject(&object)) {
      DeliverTo(*target, [&](platform::PointerHandler& h) { h.OnPointerUp(up); });
    }
    Frames(1);
    return true;
  }

  // Calls `deliver` on each active, enabled pointer handler of `target`, as
  // the interface layer does.
  template <class F>
  static void DeliverTo(platform::GameObject& target, const F& deliver) {
    // Collected first and called afterwards, because a handler may add, remove or destroy
    // components while it runs, which would upset a loop over the live list.
    std::vector<platform::Weak<platform::Component>> handlers;
    for (const auto& component : target.Components()) {
      if (component->IsActiveAndEnabled() && dynamic_cast<platform::PointerHandler*>(component.get())) {
        handlers.emplace_back(component.get());
      }
    }
    for (const auto& weak : handlers) {
      platform::Component* component = weak.Get();
      // Tested again because an earlier handler in this same loop may have destroyed or disabled
      // this one.
      if (!component || !component->IsActiveAndEnabled()) continue;
      deliver(*dynamic_cast<platform::PointerHandler*>(component));
    }
  }

  // Where and how a pressed 3D element is to be released. The default value has no object and so
  // matches no element, which stands for "nothing pending".
  struct SceneRelease {
    // Held weakly, since frames pass between press and release and the element may be destroyed in
    // that time.
    platform::Weak<platform::GameObject> object;
    glm::vec2 point{0.0f};
    bool throughInterface = false;
  };

  const Walkthrough& _script;
  const std::string& _fileName;
  platform::Engine& _engine;
  std::ostream& _out;
  std::ostream& _err;
  int _line = 0;
  SceneRelease _sceneRelease;  // the 3D element pressed by the last `press`
};

}  // namespace

// Checks the whole script before any of it plays and stops at the first bad line. On failure
// `error` gets the file, line and reason; on success it is left untouched.
std::optional<Walkthrough> Walkthrough::Parse(const std::string& text, const std::string& fileName,
                                              std::string& error) {
  Walkthrough script;
  script._fileName = fileName;
  std::istringstream in(text);
  std::string line;
  // Blank and comment lines are counted too, so the number matches the line in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    // A "#" starts a comment wherever it stands, even inside the words of `expect text`, so no
    // argument can contain one.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    Command command{number, words.front(), {words.begin() + 1, words.end()}};
    const VerbSpec* spec = nullptr;
    for (const auto& v : kVerbs) {
      if (v.verb == command.verb) spec = &v;
    }
    // Returns nullopt so that `return fail(...)` fills in `error` and ends Parse in one statement.
    auto fail = [&](const std::string& message) {
      error = fileName + ":" + std::to_string(number) + ": " + message;
      return std::nullopt;
    };
    if (!spec) return fail("unknown action \"" + command.verb + "\"");
    if (command.args.size() < spec->minArgs || command.args.size() > spec->maxArgs) {
      // Gives "at least 2" for `expect`, "0 to 1" for `settle` and "1" for `tap`.
      const std::string range =
          spec->maxArgs == kAnyCount   ? "at least " + std::to_string(spec->minArgs)
          : spec->maxArgs != spec->minArgs ? std::to_string(spec->minArgs) + " to " + std::to_string(spec->maxArgs)
                                           : std::to_string(spec->minArgs);
      return fail("\"" + command.verb + "\" takes " + range + " argument(s), got " +
                  std::to_string(command.args.size()));
    }
    if (command.verb == "expect") {
      // Runs after the count test, since CheckArgumentsError reads the first argument without
      // looking whether there is one.
      if (const std::string problem = CheckArgumentsError(command.args); !problem.empty()) return fail(problem);
    }
    double number_value = 0.0;
    // `settle` may come without a number, hence the test for arguments before args[0] is read.
    if ((command.verb == "wait" || command.verb == "settle") && !command.args.empty() &&
        (!ParseNumber(command.args[0], number_value) || number_value < 0.0 || number_value > 3600.0)) {
      return fail("\"" + command.verb + "\" needs a number of seconds from 0 to 3600");
    }
    // The limit is tested before the cast, as converting a value outside the range of int is
    // undefined. 2.5 is refused because it differs from 2.
    if (command.verb == "step" && (!ParseNumber(command.args[0], number_value) || number_value < 0.0 ||
                                   number_value > 1e6 || number_value != static_cast<int>(number_value))) {
      return fail("\"step\" needs a whole number of frames");
    }
    script._commands.push_back(std::move(command));
  }
  return script;
}

// Each call makes a new Runner, so a press left without its release doesn't carry over into
// another run. Returns 0 when every command passed, otherwise 1.
int Walkthrough::Run(platform::Engine& engine, std::ostream& out, std::ostream& err) const {
  return Runner(*this, _fileName, engine, out, err).Run();
}

// Reads the scene without stepping it. Frame, time, scene and saves are always present; the
// stage's keys are missing altogether when the scene has no StageManager.
platform::Json Walkthrough::StateOf(platform::Engine& engine) {
  platform::Json state = platform::Json::object();
  state["frame"] = engine.Time().frameCount;
  state["time"] = engine.Time().time;
  state["scene"] = engine.ActiveSceneName();
  if (StageManager* stage = StageManager::Instance(engine)) {
    state["stage"] = stage->GetSeriesAndStageId();
    state["room"] = Optional(stage->GetCurrentRoomId());
    state["lastRoom"] = Optional(stage->GetLastRoomId());
    state["selectedItem"] = Optional(stage->GetSelectedItemId());
    state["popupItem"] = Optional(stage->GetPopupItemId());
    state["itemState"] = Optional(stage->GetCurrentItemStateId());
    state["message"] = stage->CurrentMessageId().empty() ? platform::Json(nullptr)
                                                          : platform::Json(stage->CurrentMessageId());
    state["touch"] = stage->IsAvailableTouch();
    state["eventProcessing"] = stage->IsEventProcessing();
    state["gimmickOpen"] = stage->IsGimmickOpen();
    platform::Json actions = platform::Json::array();
    for (const auto& action : stage->ObjectActionItems()) {
      actions.push_back({{"actionId", action.actionId}, {"isExecuted", action.isExecuted}});
    }
    state["objectActions"] = std::move(actions);

    platform::Json gimmicks = platform::Json::array();
    for (const SaveGimmick& gimmick : stage->SaveGimmickList()) {
      gimmicks.push_back(
          {{"id", gimmick.gimmickId}, {"input", gimmick.inputValueList}, {"executed", gimmick.isExecuted}});
    }
    state["gimmicks"] = std::move(gimmicks);
    const GimmickManager* openGimmick = stage->CurrentGimmick();
    state["openGimmick"] = openGimmick ? platform::Json(openGimmick->GimmickId()) : platform::Json(nullptr);
    if (stage->CurrentMessageId().empty()) {
      state["openMessage"] = nullptr;
    } else {
      // The text comes from the widget on screen, not from the message data; it is null when the
      // stage names no widget.
      const platform::Text* text = stage->_messageText.Get();
      state["openMessage"] = {{"id", stage->CurrentMessageId()},
                              {"line", stage->CurrentMessageIndex()},
                              {"text", text ? platform::Json(text->text) : platform::Json(nullptr)}};
    }
    platform::Json dialogs = platform::Json::array();
    ForEachObject(engine, [&](platform::GameObject& object) {
      // Objects without a dialog and those with a hidden one are treated alike here: just the
      // paths of shown dialogs are listed.
      if (DialogStateOf(object, engine).value_or(false)) dialogs.push_back(object.Path());
    });
    state["dialogs"] = std::move(dialogs);
    platform::Json records = platform::Json::array();
    for (const SaveRecord& record : StageRecords(engine.Saves(), stage->GetSeriesAndStageId())) {
      records.push_back({{"id", record.recordId}, {"unlockRecord", record.unlockRecord}});
    }
    state["records"] = std::move(records);
    const ResultController* result = ResultOf(*stage, engine);
    state["result"] = result != nullptr && result->IsShown();
  }
  platform::Json saves = platform::Json::object();
  std::error_code ec;
  std::vector<fs::path> files;
  // With the error code given, a missing folder doesn't throw but yields no entries, so "saves"
  // becomes an empty object.
  for (const auto& entry : fs::directory_iterator(engine.Saves().Folder(), ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".es3") files.push_back(entry.path());
  }
  // A directory is listed in no particular order; sorting makes the reading order the same from
  // run to run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) saves[file.filename().string()] = ReadSaveFile(file);
  state["saves"] = std::move(saves);
  return state;
}

}  // namespace kestrova
