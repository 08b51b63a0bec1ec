// A puzzle for the stage tests: an object with a GimmickManager and its
// elements (ButtonAnimators with a moving cap and a digit label), a status
// lamp, a gauge and three indicators, placed in a stage fixture; and a sound
// probe that hears the puzzle's effects.
//
//   StageFixture stage;
//   stage.AddRoom("gimmick_dial");
//   stage.Begin("gimmick_dial");
//   PuzzleRig rig(stage, PuzzleKind::State, 3, {1, 0, 2});
//   rig.Open();        // the stage opens it as a room puzzle (its record is made)
//   rig.Tap(0);        // press and release element 0
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/scene3d.h"
#include "presentation/button_animator.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/gimmick_manager.h"
#include "stage/stage_fixture.h"

namespace kestrova::test {

enum class PuzzleKind { Sequence, Passcode, Sorting, State };

inline const char* KindName(PuzzleKind kind) {
  switch (kind) {
    case PuzzleKind::Sequence: return "sequence";
    case PuzzleKind::Passcode: return "passcode";
    case PuzzleKind::Sorting: return "sorting";
    case PuzzleKind::State: return "state";
  }
  return "?";
}

// The effects of puzzles and their buttons, heard through the recording
// audio back end; the settings record switches effects on.
class PuzzleSounds {
 public:
  explicit PuzzleSounds(StageFixture& stage, LanguageValue language = LanguageValue::EN) : _stage(stage) {
    platform::GameObject& object = stage.Engine().CreateObject("Sound");
    platform::AudioSource& source = object.AddComponent<platform::AudioSource>();
    SoundManager& sound = object.AddComponent<SoundManager>();
    sound.seAudioSource.Set(&source);
    for (const char* name : {"gimmick_clear", "gimmick_ng", "button_switch1", "button_switch2", "button_switch10",
                             "button_switch12", "suzu2"}) {
      sound.seSoundDatas.push_back(SESoundData{name, name, 1.0f});
    }
    SaveConfig config;
    config.configSe = true;
    config.configLanguage = language;
    SaveConfigRecord(stage.Saves(), config);
  }
  // The effects started so far, without the elements' own press and release.
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const platform::AudioClip& clip : Backend().StartedClips()) {
      if (clip != "button_switch1" && clip != "button_switch2") names.push_back(clip);
    }
    return names;
  }
  bool Heard(const std::string& name) const {
    for (const std::string& played : Played()) {
      if (played == name) return true;
    }
    return false;
  }
  void Clear() { Backend().ClearEvents(); }

 private:
  platform::NullAudioBackend& Backend() const {
    return dynamic_cast<platform::NullAudioBackend&>(_stage.Engine().Audio());
  }
  StageFixture& _stage;
};

// Where element i's cap rests: a row along x.
inline glm::vec3 CapRest(int i) { return glm::vec3(static_cast<float>(i), 0.0f, 0.0f); }
inline const glm::vec3 kCapPress{0.0f, -0.1f, 0.0f};

class PuzzleRig {
 public:
  using Configure = std::function<void(GimmickManager&)>;
  using ConfigureButton = std::function<void(ButtonAnimator&, int index)>;

  // `count` elements of the kind's usual role (passcode keys report without
  // a value, sorting elements are tiles, the others step their value); four
  // passcode labels showing "0".."9" with "-" when empty.
  PuzzleRig(StageFixture& stage, PuzzleKind kind, int count, std::vector<std::int32_t> answer,
            const Configure& configure = {}, const ConfigureButton& configureButton = {},
            const std::string& gimmickId = "gimmick_test")
      : _stage(stage) {
    _object = &stage.AddObject("Puzzle_" + gimmickId, false);
    _lamp = &_object->AddChild("Lamp").AddComponent<platform::MeshRenderer>();
    _gauge = &_object->AddChild("Gauge");
    _gauge->GetTransform().SetLocalScale(glm::vec3(0.0f, 1.0f, 1.0f));
    for (int i = 0; i < 3; ++i) {
      platform::GameObject& indicator = _object->AddChild("Indicator" + std::to_string(i));
      indicator.SetActive(false);
      _indicators.push_back(&indicator);
    }
    _collider = &_object->AddComponent<platform::BoxCollider>();

    _manager = &_object->AddComponent<GimmickManager>();
    GimmickManager& m = *_manager;
    m._gimmickId = gimmickId;
    m._answerList = std::move(answer);
    m._isSequenceGimmick = kind == PuzzleKind::Sequence;
    m._isPasscodeGimmick = kind == PuzzleKind::Passcode;
    m._isSortingGimmick = kind == PuzzleKind::Sorting;
    m._gimmickLampMesh.Set(_lamp);
    for (int i = 0; i < 10; ++i) m._passcodeList.push_back(std::to_string(i));
    m._defaultPasscodeChar = "-";
    if (kind == PuzzleKind::Passcode) {
      m._useOutputList = true;
      for (int p = 0; p < 4; ++p) {
        platform::TextMesh& label = _object->AddChild("Out" + std::to_string(p)).AddComponent<platform::TextMesh>();
        label.text = "-";
        m._outputList.emplace_back(&label);
        _outputs.push_back(&label);
      }
    }

    for (int i = 0; i < count; ++i) {
      platform::GameObject& element = _object->AddChild("B" + std::to_string(i));
      platform::GameObject& cap = element.AddChild("Cap");
      cap.GetTransform().SetLocalPosition(CapRest(i));
      platform::TextMesh& label = element.AddChild("Label").AddComponent<platform::TextMesh>();
      ButtonAnimator& button = element.AddComponent<ButtonAnimator>();
      button._targetObject.Set(&cap);
      button._usePosition = true;
      button._additionValueForPosition = kCapPress;
      button._gimmickManager.Set(_object);
      button._buttonIndex = i;
      button._useTextMesh = true;
      button._textMesh.Set(&label);
      button._charList = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
      button._isOutputButton = kind == PuzzleKind::Passcode;
      button._isSortingButton = kind == PuzzleKind::Sorting;
      if (configureButton) configureButton(button, i);
      m._buttonList.emplace_back(&button);
      _buttons.push_back(&button);
      _labels.push_back(&label);
      _caps.push_back(&cap);
    }
    if (configure) configure(m);
  }

  // An answer or reset element outside the puzzle's list, reporting to it.
  ButtonAnimator& AddAnswerButton() {
    return AddControl("Answer", [](ButtonAnimator& b) { b._isAnswerButton = true; });
  }
  ButtonAnimator& AddResetButton(bool clearOneChar) {
    return AddControl("Reset", [clearOneChar](ButtonAnimator& b) {
      b._isResetButton = true;
      b._useClear1Char = clearOneChar;
    });
  }

  // Wakes the puzzle (its Start runs in the next frame).
  void Activate() {
    if (!_object->ActiveSelf()) _object->SetActive(true);
  }
  // Wakes the puzzle and lets the stage open it as a room (or item) puzzle.
  void Open(bool onItem = false, TouchEventItem entry = {}) {
    Activate();
    if (entry.eventId.empty()) {
      entry.eventType = TouchEventType::GIMMICK;
      entry.eventId = _manager->_gimmickId;
    }
    _stage.Manager().Gimmick(entry, _object, onItem);
    _stage.Step();
  }

  static void Tap(ButtonAnimator& button) {
    button.OnPointerDown({});
    button.OnPointerUp({});
  }
  void Tap(int i) { Tap(*_buttons.at(static_cast<std::size_t>(i))); }
  void TapAll(const std::vector<int>& indices) {
    for (int i : indices) Tap(i);
  }

  // The saved input, read back from the stage file; nullopt without a record.
  std::optional<std::vector<std::int32_t>> SavedInput() const {
    const auto list = _stage.Saved<std::vector<SaveGimmick>>("gimmicks");
    if (!list) return std::nullopt;
    for (const SaveGimmick& g : *list) {
      if (g.gimmickId == _manager->_gimmickId) return g.inputValueList;
    }
    return std::nullopt;
  }
  bool SavedExecuted() const {
    const auto list = _stage.Saved<std::vector<SaveGimmick>>("gimmicks");
    if (!list) return false;
    for (const SaveGimmick& g : *list) {
      if (g.gimmickId == _manager->_gimmickId) return g.isExecuted;
    }
    return false;
  }

  std::vector<std::string> OutputTexts() const {
    std::vector<std::string> texts;
    for (const platform::TextMesh* label : _outputs) texts.push_back(label->text);
    return texts;
  }
  std::vector<std::string> LabelTexts() const {
    std::vector<std::string> texts;
    for (const platform::TextMesh* label : _labels) texts.push_back(label->text);
    return texts;
  }
  std::vector<bool> IndicatorStates() const {
    std::vector<bool> states;
    for (const platform::GameObject* indicator : _indicators) states.push_back(indicator->ActiveSelf());
    return states;
  }

  GimmickManager& Manager() { return *_manager; }
  platform::GameObject& Object() { return *_object; }
  ButtonAnimator& Button(int i) { return *_buttons.at(static_cast<std::size_t>(i)); }
  const glm::vec3& CapPosition(int i) const {
    return _caps.at(static_cast<std::size_t>(i))->GetTransform().LocalPosition();
  }
  const glm::vec4& LampColor() const { return _lamp->material.color; }
  platform::GameObject& Gauge() { return *_gauge; }
  float GaugeX() const { return _gauge->GetTransform().LocalScale().x; }
  std::vector<platform::GameObject*>& Indicators() { return _indicators; }
  platform::BoxCollider& Collider() { return *_collider; }
  platform::TextMesh& Output(int p) { return *_outputs.at(static_cast<std::size_t>(p)); }

 private:
  ButtonAnimator& AddControl(const std::string& name, const std::function<void(ButtonAnimator&)>& role) {
    platform::GameObject& element = _object->AddChild(name);
    ButtonAnimator& button = element.AddComponent<ButtonAnimator>();
    button._gimmickManager.Set(_object);
    role(button);
    return button;
  }

  StageFixture& _stage;
  platform::GameObject* _object = nullptr;
  GimmickManager* _manager = nullptr;
  platform::MeshRenderer* _lamp = nullptr;
  platform::GameObject* _gauge = nullptr;
  platform::BoxCollider* _collider = nullptr;
  std::vector<platform::GameObject*> _indicators;
  std::vector<ButtonAnimator*> _buttons;
  std::vector<platform::TextMesh*> _labels;
  std::vector<platform::GameObject*> _caps;
  std::vector<platform::TextMesh*> _outputs;
};

}  // namespace kestrova::test
