// The logic of one puzzle of a stage: a keypad, a row of dials, buttons to be
// pressed in the right order, tiles to be put in order. Its input elements
// are ButtonAnimators (listed in `_buttonList`; an element's ButtonIndex is
// its position there), which report every press here. The manager keeps the
// input in the stage progress (a SaveGimmick under `_gimmickId`), shows it
// (texts, sprites, lamps, a gauge), checks it against `_answerList` and, when
// it is right, marks the puzzle solved and lets the stage manager finish it.
//
// Kinds, told in this order: sequence (`_isSequenceGimmick`), passcode
// (`_isPasscodeGimmick`), sorting (`_isSortingGimmick`), otherwise the state
// kind. What the saved input holds:
//   sequence  the indices of the elements in the order pressed
//   passcode  the indices of the keys pressed, one per position
//   sorting   for each slot, the index of the tile that lies in it
//   state     for each answer position, the value of the element with that index
// The puzzle is solved when the input equals the answer, element by element.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/game_object.h"
#include "platform/scene3d.h"
#include "platform/scene_refs.h"
#include "platform/task.h"
#include "presentation/button_animator.h"
#include "stage/stage_save_records.h"
#include "stage/touch_event.h"

namespace kestrova {

class StageManager;

class GimmickManager : public platform::Component, public GimmickInputSink, public PostLockMessageSource {
  KESTROVA_COMPONENT("GimmickManager")
 public:
  // Wrong sequence and passcode input clears itself after this long.
  static constexpr float kIncorrectResetDelay = 0.5f;

  // ---- configuration ----
  std::string _gimmickId;  // "gimmick" prefix; key of the saved record
  std::vector<platform::ComponentRef<ButtonAnimator>> _buttonList;
  bool _isPasscodeGimmick = false;
  bool _useOutputList = false;  // passcode input as 3D texts
  std::vector<platform::ComponentRef<platform::TextMesh>> _outputList;
  bool _useOutputSpriteList = false;  // passcode input as sprites
  std::vector<platform::ComponentRef<platform::SpriteRenderer>> _outputSpriteList;
  bool _useInputLampList = false;  // passcode input as lamps switched on
  std::vector<platform::ObjectRef> _inputLampList;
  std::vector<std::string> _passcodeList;  // the character of each key
  std::string _defaultPasscodeChar;        // an empty position
  std::vector<std::string> _passcodeSpriteList;  // the sprite (asset name) of each key
  std::string _defaultPasscodeSprite;
  bool _isSequenceGimmick = false;
  bool _isAlwaysResetIncorrectInput = false;  // a wrong press restarts the sequence at once
  platform::ObjectRef _gimmickGauge;          // progress bar, scaled along x
  bool _useGimmickIndicators = false;         // progress as a row of objects instead
  std::vector<platform::ObjectRef> _gimmickIndicators;
  // The status lamp. The engine's renderer has one material, which stands
  // for the lamp's coloured material.
  platform::ComponentRef<platform::MeshRenderer> _gimmickLampMesh;
  bool _isSortingGimmick = false;
  std::vector<std::int32_t> _answerList;
  bool _useAnswerButton = false;  // compare only when the answer element is pressed

  // ---- run-time state ----
  platform::ComponentRef<ButtonAnimator> _lastSelectedButton;  // the lifted sorting tile
  // The pose of each slot of a sorting puzzle, taken when it starts.
  std::vector<glm::vec3> _sortingDefaultPositionList;
  std::vector<glm::vec3> _sortingDefaultRotationList;
  std::vector<glm::vec3> _sortingDefaultScaleList;

  // ---- lamp colours ----
  glm::vec4 _defaultColor{0.858f, 0.858f, 0.858f, 1.0f};
  glm::vec4 _incorrectColor{1.0f, 0.184f, 0.184f, 1.0f};
  glm::vec4 _correctColor{0.203f, 1.0f, 0.505f, 1.0f};

  // ---- refusal of the opening touch event ----
  bool usePostLockMessage = false;
  std::string postLockMessageId;

  bool _isExecuted = false;  // solved

  template <class V>
  void Fields(V& v) {
    v("_gimmickId", _gimmickId);
    v("_buttonList", _buttonList);
    v("_isPasscodeGimmick", _isPasscodeGimmick);
    v("_useOutputList", _useOutputList);
    v("_outputList", _outputList);
    v("_useOutputSpriteList", _useOutputSpriteList);
    v("_outputSpriteList", _outputSpriteList);
    v("_useInputLampList", _useInputLampList);
    v("_inputLampList", _inputLampList);
    v("_passcodeList", _passcodeList);
    v("_defaultPasscodeChar", _defaultPasscodeChar);
    v("_passcodeSpriteList", _passcodeSpriteList);
    v("_defaultPasscodeSprite", _defaultPasscodeSprite);
    v("_isSequenceGimmick", _isSequenceGimmick);
    v("_isAlwaysResetIncorrectInput", _isAlwaysResetIncorrectInput);
    v("_gimmickGauge", _gimmickGauge);
    v("_useGimmickIndicators", _useGimmickIndicators);
    v("_gimmickIndicators", _gimmickIndicators);
    v("_gimmickLampMesh", _gimmickLampMesh);
    v("_isSortingGimmick", _isSortingGimmick);
    v("_answerList", _answerList);
    v("_useAnswerButton", _useAnswerButton);
    v("_lastSelectedButton", _lastSelectedButton);
    v("_sortingDefaultPositionList", _sortingDefaultPositionList);
    v("_sortingDefaultRotationList", _sortingDefaultRotationList);
    v("_sortingDefaultScaleList", _sortingDefaultScaleList);
    v("_defaultColor", _defaultColor);
    v("_incorrectColor", _incorrectColor);
    v("_correctColor", _correctColor);
    v("usePostLockMessage", usePostLockMessage);
    v("postLockMessageId", postLockMessageId);
    v("_isExecuted", _isExecuted);
    if constexpr (std::is_same_v<V, platform::JsonReader>) {
      for (platform::FieldError& e : Validate()) {
        v.Errors().push_back({v.Path().empty() ? e.path : v.Path() + "." + e.path, std::move(e.message)});
      }
    }
  }

  // Configuration errors a stage author must fix, each with the field's path
  // relative to this component. At run time none of them crashes: input that
  // indexes past a list is ignored.
  std::vector<platform::FieldError> Validate() const;

  // ---- progress ----
  // Creates and saves the record with the kind's initial input when there is none.
  void InitProcess();
  // Shows the saved input on the elements and displays (also when the
  // puzzle starts and after an automatic answer).
  void LoadProcess();
  // Enters the answer, saves it and checks it.
  void AutoAnswer();

  // ---- input from the elements ----
  void UpdateInputValue(int buttonIndex, int inputValueIndex) override;
  void ResetInput(bool allClear) override;
  void CheckAnswer() override;

  // ---- progress display ----
  // Gauge: local scale (gaugeValue, 1, 1); indicators: those with an index
  // below gaugeValue are switched on (none off).
  void UpdateGaugeScale(float gaugeValue);
  void ResetGaugeScale() override;
  bool IsGaugeAvailable() const override;
  // Saved input count / answer count; 0 without a record or input.
  float GetGaugeValue() const;
  // inputCount / answerCount; 0 when either is not positive.
  static float GetGaugeValue(int inputCount, int answerCount);

  // ---- lamp (nothing without one) ----
  void ChangeLampColorForDefault();
  void ChangeLampColorForIncorrect();
  void ChangeLampColorForCorrect();

  // ---- accessors ----
  bool IsGimmickExecuted() const override { return _isExecuted; }
  bool IsSequenceGimmick() const override { return _isSequenceGimmick; }
  bool IsPasscodeGimmick() const { return !_isSequenceGimmick && _isPasscodeGimmick; }
  bool IsSortingGimmick() const { return !_isSequenceGimmick && !_isPasscodeGimmick && _isSortingGimmick; }
  bool IsStateGimmick() const { return !_isSequenceGimmick && !_isPasscodeGimmick && !_isSortingGimmick; }
  void SetSortingButton(ButtonAnimator* button) { _lastSelectedButton.Set(button); }
  ButtonAnimator* GetLastSelectedButton() const { return _lastSelectedButton.Get(); }
  const std::string& GimmickId() const { return _gimmickId; }
  // The saved input; null while the puzzle has no record.
  const std::vector<std::int32_t>* SavedInput() const;

  bool UsePostLockMessage() const override { return usePostLockMessage; }
  const std::string& PostLockMessageId() const override { return postLockMessageId; }

 protected:
  void Start() override;

 private:
  enum class Display { None, Labels, Sprites, Lamps };

  StageManager* Stage() const;
  SaveGimmick* Record() const;
  void SaveGimmickList() const;
  void PlaySE(const std::string& name) const;
  ButtonAnimator* Button(std::int32_t index) const;
  std::vector<std::int32_t> InitialInput() const;

  void InputSequence(SaveGimmick& record, int buttonIndex);
  void InputPasscode(SaveGimmick& record, int buttonIndex);
  void InputSorting(SaveGimmick& record, int buttonIndex);
  void InputState(SaveGimmick& record, int buttonIndex, int inputValueIndex);
  void CheckWhenComplete();
  // The gauge value for `inputCount` entries: the count itself with
  // indicators, else its share of the answer.
  float GaugeValueFor(std::size_t inputCount) const;

  // The passcode display in use and its size; the number of keys it can show.
  Display ChosenDisplay() const;
  std::size_t DisplaySize() const;
  std::size_t DisplayableKeyCount() const;
  // Every position of the passcode display drawn from `input`.
  void RedrawPasscode(const std::vector<std::int32_t>& input);
  void ShowPosition(std::size_t position, const std::vector<std::int32_t>& input);

  // Every element back at value 0 (one-shot elements untapped first).
  void ResetElements(bool untapUniqueButtons);
  void LoadSequence(const std::vector<std::int32_t>& input);
  void LoadSorting(const std::vector<std::int32_t>& input);
  void LoadState(const std::vector<std::int32_t>& input);
  void PlaceTileInSlot(ButtonAnimator& tile, std::size_t slot);
  void SetLampColor(const glm::vec4& color);

  platform::Task ResetAfterIncorrect();
};

}  // namespace kestrova
