#include "stage/walkthrough.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "platform/engine.h"
#include "platform/save_store.h"
#include "platform/tween.h"
#include "platform/ui_input.h"
#include "progress/global_records.h"
#include "stage/list_item_button.h"
#include "stage/stage_manager.h"
#include "toolkit/mot_fader.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

struct VerbSpec {
  std::string_view verb;
  std::size_t minArgs;
  std::size_t maxArgs;
};

constexpr VerbSpec kVerbs[] = {
    {"new-game", 0, 0}, {"continue", 0, 0}, {"tap", 1, 1},    {"press", 1, 1},  {"release", 1, 1},
    {"tap-item", 1, 1}, {"wait", 1, 1},     {"step", 1, 1},   {"settle", 0, 1}, {"print", 0, 0},
    {"expect", 2, 3},
};

std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

bool ParseNumber(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end;
}

platform::Json Optional(const std::optional<std::string>& value) {
  return value ? platform::Json(*value) : platform::Json(nullptr);
}

// The entries of one save file as key -> value, or a note when unreadable.
platform::Json ReadSaveFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    platform::Json document = platform::Json::parse(ss.str());
    platform::Json entries = platform::Json::object();
    for (auto it = document["entries"].begin(); it != document["entries"].end(); ++it) {
      entries[it.key()] = it.value()["value"];
    }
    return entries;
  } catch (const std::exception&) {
    return "unreadable";
  }
}

// Everything that still moves: a running fade, a tween, a busy touch event.
bool Settled(platform::Engine& engine, StageManager& stage) {
  if (!stage.IsAvailableTouch() || stage.IsEventProcessing()) return false;
  if (engine.Tweens().ActiveCount() > 0) return false;
  if (MotFader* fader = engine.FindObjectOfType<MotFader>(); fader && fader->IsFading()) return false;
  return true;
}

class Runner {
 public:
  Runner(const Walkthrough& script, const std::string& fileName, platform::Engine& engine, std::ostream& out,
         std::ostream& err)
      : _script(script), _fileName(fileName), _engine(engine), _out(out), _err(err) {}

  int Run() {
    for (const auto& command : _script.Commands()) {
      _line = command.line;
      if (!Execute(command)) return 1;
    }
    return 0;
  }

 private:
  bool Fail(const std::string& message) {
    _err << _fileName << ":" << _line << ": " << message << "\n";
    return false;
  }

  StageManager* Stage() { return StageManager::Instance(_engine); }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) _engine.Step(_script.frameDelta);
  }

  bool Execute(const Walkthrough::Command& c) {
    const std::string& verb = c.verb;
    if (verb == "step") return Frames(std::stoi(c.args[0])), true;
    if (verb == "wait") {
      const int frames = static_cast<int>(std::ceil(std::stod(c.args[0]) / _script.frameDelta - 1e-4));
      Frames(frames);
      return true;
    }
    if (verb == "print") {
      _out << Walkthrough::StateOf(_engine).dump() << "\n";
      return true;
    }
    StageManager* stage = Stage();
    if (!stage) return Fail("the scene has no StageManager");
    if (verb == "new-game") return NewGame(*stage);
    if (verb == "continue") {
      stage->LoadGame();
      Frames(1);
      return true;
    }
    if (verb == "settle") {
      const double limit = c.args.empty() ? 30.0 : std::stod(c.args[0]);
      const int maxFrames = static_cast<int>(limit / _script.frameDelta) + 1;
      Frames(1);
      for (int i = 0; !Settled(_engine, *Stage()); ++i) {
        if (i >= maxFrames) {
          return Fail("the stage did not settle within " + (c.args.empty() ? std::string("30") : c.args[0]) + " s");
        }
        Frames(1);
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
      const std::string stageId = stage.GetSeriesAndStageId();
      stage.DeleteSaveData();
      UpdateSystem(_engine.Saves(), [](SaveSystem& s) { s.systemRequestRestartForStageTitle = true; });
      if (!_engine.LoadScene(stageId)) return Fail("could not reload the stage scene \"" + stageId + "\"");
    } else {
      stage.StartGame();
    }
    Frames(1);
    return true;
  }

  bool Touch(platform::GameObject& object, const std::string& verb) {
    platform::UiInput& input = _engine.Input();
    std::optional<glm::vec2> point = input.TapPointFor(object);
    if (point) {
      platform::GameObject* hit = input.HitTest(*point);
      bool inside = false;
      for (platform::GameObject* o = hit; o; o = o->Parent()) inside = inside || o == &object;
      if (!inside) {
        return Fail(fmt::format("\"{}\" is covered by \"{}\" at its centre", object.Path(),
                                hit ? hit->Path() : std::string("nothing")));
      }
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
          handler = h;
          break;
        }
      }
    }
    if (!handler) return Fail(fmt::format("\"{}\" can not be touched (no rectangle and no handler)", object.Path()));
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

  bool Expect(StageManager& stage, const std::vector<std::string>& a) {
    const std::string& what = a[0];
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
      return check(stage.CurrentMessageId().empty() ? "none" : stage.CurrentMessageId(), a[1]);
    }
    if (what == "touch") return check(stage.IsAvailableTouch() ? "on" : "off", a[1]);
    if (what == "item") {
      if (a.size() != 3) return Fail("expect item needs an item id and a count");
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
      const std::string actual = object && object->ActiveInHierarchy() ? "yes" : "no";
      if (actual == a[2]) return true;
      return Fail("expected active " + a[1] + " " + a[2] + ", found " + actual);
    }
    return Fail("unknown check \"" + what + "\"");
  }

  const Walkthrough& _script;
  const std::string& _fileName;
  platform::Engine& _engine;
  std::ostream& _out;
  std::ostream& _err;
  int _line = 0;
};

}  // namespace

std::optional<Walkthrough> Walkthrough::Parse(const std::string& text, const std::string& fileName,
                                              std::string& error) {
  Walkthrough script;
  script._fileName = fileName;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    Command command{number, words.front(), {words.begin() + 1, words.end()}};
    const VerbSpec* spec = nullptr;
    for (const auto& v : kVerbs) {
      if (v.verb == command.verb) spec = &v;
    }
    auto fail = [&](const std::string& message) {
      error = fileName + ":" + std::to_string(number) + ": " + message;
      return std::nullopt;
    };
    if (!spec) return fail("unknown action \"" + command.verb + "\"");
    if (command.args.size() < spec->minArgs || command.args.size() > spec->maxArgs) {
      return fail("\"" + command.verb + "\" takes " + std::to_string(spec->minArgs) +
                  (spec->maxArgs != spec->minArgs ? " to " + std::to_string(spec->maxArgs) : std::string()) +
                  " argument(s), got " + std::to_string(command.args.size()));
    }
    double number_value = 0.0;
    if ((command.verb == "wait" || command.verb == "settle") && !command.args.empty() &&
        (!ParseNumber(command.args[0], number_value) || number_value < 0.0 || number_value > 3600.0)) {
      return fail("\"" + command.verb + "\" needs a number of seconds from 0 to 3600");
    }
    if (command.verb == "step" && (!ParseNumber(command.args[0], number_value) || number_value < 0.0 ||
                                   number_value > 1e6 || number_value != static_cast<int>(number_value))) {
      return fail("\"step\" needs a whole number of frames");
    }
    script._commands.push_back(std::move(command));
  }
  return script;
}

int Walkthrough::Run(platform::Engine& engine, std::ostream& out, std::ostream& err) const {
  return Runner(*this, _fileName, engine, out, err).Run();
}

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
  }
  platform::Json saves = platform::Json::object();
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(engine.Saves().Folder(), ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".es3") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) saves[file.filename().string()] = ReadSaveFile(file);
  state["saves"] = std::move(saves);
  return state;
}

}  // namespace kestrova
