// Shared pieces of the engine-layer tests: an engine over temporary folders
// and a component that writes its lifecycle calls into an event log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "support/test_support.h"

namespace kestrova::test {

using EventLog = std::vector<std::string>;

// An engine whose save folder is a fresh temporary folder. The content folder
// is the tests' data folder unless a test names another.
struct EngineHarness {
  explicit EngineHarness(std::filesystem::path content = KESTROVA_TEST_DATA)
      : engine(platform::EngineSettings{std::move(content), saves.Path()},
               std::make_unique<platform::FixedDeviceInfo>("English")) {}

  // Runs one frame and returns what was logged during it.
  EventLog Step(float deltaSeconds = 1.0f / 60.0f) {
    log.clear();
    engine.Step(deltaSeconds);
    return Take();
  }
  // What was logged since the last call.
  EventLog Take() { return std::exchange(log, {}); }

  TempDir saves;
  EventLog log;
  platform::Engine engine;
};

// Records "<name>.<Hook>" for every lifecycle call; each hook can also run an
// extra action, so tests can change the scene from inside a hook.
class Probe : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("Probe")
 public:
  using Action = std::function<void(Probe&)>;

  Probe(EventLog& log, std::string name) : _log(log), _name(std::move(name)) {}

  const std::string& Name() const { return _name; }

  Action onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;

 protected:
  void Awake() override { Hook("Awake", onAwake); }
  void OnEnable() override { Hook("OnEnable", onEnable); }
  void Start() override { Hook("Start", onStart); }
  void Update() override { Hook("Update", onUpdate); }
  void LateUpdate() override { Hook("LateUpdate", onLateUpdate); }
  void OnDisable() override { Hook("OnDisable", onDisable); }
  void OnDestroy() override { Hook("OnDestroy", onDestroy); }

 private:
  void Hook(const char* hook, const Action& action) {
    _log.push_back(_name + "." + hook);
    if (action) action(*this);
  }

  EventLog& _log;
  std::string _name;
};

}  // namespace kestrova::test
