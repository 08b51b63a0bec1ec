// The pressable elements of a puzzle: number wheels, push buttons, keypad
// keys, levers, one-shot switches, sorting tiles, answer and reset buttons.
// A ButtonAnimator gives the press its visible and audible feedback, keeps
// the element's current value, shows it (text, sprite, colour, lever pose, a
// linked needle or lid) and reports the input to its puzzle.
//
// The puzzle is found through `_gimmickManager`, which names the object of a
// component implementing GimmickInputSink. The puzzle in turn drives the
// element through the public operations below, also when it restores saved
// input as a stage resumes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/game_object.h"
#include "platform/scene3d.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/tween.h"
#include "platform/ui_input.h"

namespace kestrova {

class StageManager;

// What an element needs of the puzzle it belongs to. The gimmick manager
// implements it next to platform::Component.
class GimmickInputSink {
 public:
  virtual ~GimmickInputSink() = default;
  // Solved: its elements refuse every touch.
  virtual bool IsGimmickExecuted() const = 0;
  virtual bool IsSequenceGimmick() const = 0;
  // A progress gauge or indicators exist.
  virtual bool IsGaugeAvailable() const = 0;
  // One input from the element `buttonIndex` with its value.
  virtual void UpdateInputValue(int buttonIndex, int inputValueIndex) = 0;
  // Clears the input; without `allClear` only the last entry.
  virtual void ResetInput(bool allClear) = 0;
  virtual void CheckAnswer() = 0;
  virtual void ResetGaugeScale() = 0;
};

class ButtonAnimator : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("ButtonAnimator")
 public:
  // Vectors closer than this count as equal (is the element at rest?).
  static constexpr float kPoseTolerance = 0.00001f;

  // ---- the pressed part and its press ----
  platform::ObjectRef _targetObject;
  bool _useTimeAndAnimation = false;  // timed sequence instead of instant poses
  bool _usePosition = false;
  glm::vec3 _additionValueForPosition{0.0f};
  bool _useRotation = false;
  glm::vec3 _additionValueForRotation{0.0f};
  bool _useScale = false;
  glm::vec3 _additionValueForScale{0.0f};
  // Rest pose of _targetObject, taken when the element is created.
  glm::vec3 _defaultPosition{0.0f};
  glm::vec3 _defaultRotation{0.0f};
  glm::vec3 _defaultScale{0.0f};
  float _onDelayTime = 0.0f;
  float _onTime = 0.25f;
  float _offDelayTime = 0.0f;
  float _offTime = 0.25f;  // also the lever's duration
  float _onSoundDelayTime = 0.0f;
  std::string _onSound = "button_switch1";
  float _offSoundDelayTime = 0.0f;
  std::string _offSound = "button_switch2";

  // ---- the puzzle ----
  platform::ObjectRef _gimmickManager;  // an object with a GimmickInputSink
  std::int32_t _buttonIndex = 0;

  // ---- showing the value ----
  bool _useTextMesh = false;
  platform::ComponentRef<platform::TextMesh> _textMesh;
  std::vector<std::string> _charList;
  bool _useSprite = false;
  platform::ComponentRef<platform::SpriteRenderer> _sprite;
  std::vector<std::string> _spriteList;  // sprite asset names
  bool _useSpriteColor = false;
  std::vector<glm::vec4> _spriteColorList;
  bool _useMesh = false;
  platform::ComponentRef<platform::MeshRenderer> _mesh;
  std::vector<glm::vec4> _meshColorList;
  std::int32_t _valueIndex = 0;

  // ---- the linked object (a needle, a lid) ----
  bool _useLinkedObject = false;
  platform::ObjectRef _linkedObject;
  bool _useLinkedObjectEnabled = false;
  bool _linkedObjectEnabled = false;
  float _delayLinkedTime = 0.0f;
  float _linkedTime = 0.25f;
  float _linkedSoundDelayTime = 0.0f;
  std::string _linkedSound;
  std::int32_t _maxCountForLinkedObject = 0;
  bool _useAdditionValueForLinkedObjectPosition = false;
  glm::vec3 _additionValueForLinkedObjectPosition{0.0f};
  bool _useAdditionValueForLinkedObjectRotation = false;
  bool _useWorldAxisAddRotateMode = false;
  glm::vec3 _additionValueForLinkedObjectRotation{0.0f};
  bool _useAdditionValueForLinkedObjectScale = false;
  glm::vec3 _additionValueForLinkedObjectScale{0.0f};
  glm::vec3 _defaultPositionForLinkedObject{0.0f};
  glm::vec3 _defaultRotationForLinkedObject{0.0f};
  glm::vec3 _defaultScaleForLinkedObject{0.0f};

  // ---- roles ----
  bool _isUniqueButton = false;
  bool _isUniqueButtonTapped = false;
  bool _isSortingButton = false;
  bool _isKeepingPositionY = false;
  bool _isSortingButtonTapped = false;  // lifted
  bool _isOutputButton = false;
  bool _isLeverButton = false;
  platform::ObjectRef _leverObject;  // the moving part; _targetObject when none
  bool _useLeverPosition = false;
  std::vector<glm::vec3> _leverPositionList;
  bool _useLeverRotation = false;
  std::vector<glm::vec3> _leverRotationList;
  bool _isReverseButton = false;
  platform::ComponentRef<ButtonAnimator> _linkedButtonAnimator;
  bool _isResetButton = false;
  bool _useClear1Char = false;
  bool _isAnswerButton = false;

  // Fired on an accepted press and release, for reactions wired in a scene.
  platform::Signal<> ButtonPressed;
  platform::Signal<> ButtonReleased;

  // Run-time state, not a scene field: a timed press sequence is running.
  bool _isAnimating = false;

  template <class V>
  void Fields(V& v) {
    v("_targetObject", _targetObject);
    v("_useTimeAndAnimation", _useTimeAndAnimation);
    v("_usePosition", _usePosition);
    v("_additionValueForPosition", _additionValueForPosition);
    v("_useRotation", _useRotation);
    v("_additionValueForRotation", _additionValueForRotation);
    v("_useScale", _useScale);
    v("_additionValueForScale", _additionValueForScale);
    v("_defaultPosition", _defaultPosition);
    v("_defaultRotation", _defaultRotation);
    v("_defaultScale", _defaultScale);
    v("_onDelayTime", _onDelayTime);
    v("_onTime", _onTime);
    v("_offDelayTime", _offDelayTime);
    v("_offTime", _offTime);
    v("_onSoundDelayTime", _onSoundDelayTime);
    v("_onSound", _onSound);
    v("_offSoundDelayTime", _offSoundDelayTime);
    v("_offSound", _offSound);
    v("_gimmickManager", _gimmickManager);
    v("_buttonIndex", _buttonIndex);
    v("_useTextMesh", _useTextMesh);
    v("_textMesh", _textMesh);
    v("_charList", _charList);
    v("_useSprite", _useSprite);
    v("_sprite", _sprite);
    v("_spriteList", _spriteList);
    v("_useSpriteColor", _useSpriteColor);
    v("_spriteColorList", _spriteColorList);
    v("_useMesh", _useMesh);
    v("_mesh", _mesh);
    v("_meshColorList", _meshColorList);
    v("_valueIndex", _valueIndex);
    v("_useLinkedObject", _useLinkedObject);
    v("_linkedObject", _linkedObject);
    v("_useLinkedObjectEnabled", _useLinkedObjectEnabled);
    v("_linkedObjectEnabled", _linkedObjectEnabled);
    v("_delayLinkedTime", _delayLinkedTime);
    v("_linkedTime", _linkedTime);
    v("_linkedSoundDelayTime", _linkedSoundDelayTime);
    v("_linkedSound", _linkedSound);
    v("_maxCountForLinkedObject", _maxCountForLinkedObject);
    v("_useAdditionValueForLinkedObjectPosition", _useAdditionValueForLinkedObjectPosition);
    v("_additionValueForLinkedObjectPosition", _additionValueForLinkedObjectPosition);
    v("_useAdditionValueForLinkedObjectRotation", _useAdditionValueForLinkedObjectRotation);
    v("_useWorldAxisAddRotateMode", _useWorldAxisAddRotateMode);
    v("_additionValueForLinkedObjectRotation", _additionValueForLinkedObjectRotation);
    v("_useAdditionValueForLinkedObjectScale", _useAdditionValueForLinkedObjectScale);
    v("_additionValueForLinkedObjectScale", _additionValueForLinkedObjectScale);
    v("_defaultPositionForLinkedObject", _defaultPositionForLinkedObject);
    v("_defaultRotationForLinkedObject", _defaultRotationForLinkedObject);
    v("_defaultScaleForLinkedObject", _defaultScaleForLinkedObject);
    v("_isUniqueButton", _isUniqueButton);
    v("_isUniqueButtonTapped", _isUniqueButtonTapped);
    v("_isSortingButton", _isSortingButton);
    v("_isKeepingPositionY", _isKeepingPositionY);
    v("_isSortingButtonTapped", _isSortingButtonTapped);
    v("_isOutputButton", _isOutputButton);
    v("_isLeverButton", _isLeverButton);
    v("_leverObject", _leverObject);
    v("_useLeverPosition", _useLeverPosition);
    v("_leverPositionList", _leverPositionList);
    v("_useLeverRotation", _useLeverRotation);
    v("_leverRotationList", _leverRotationList);
    v("_isReverseButton", _isReverseButton);
    v("_linkedButtonAnimator", _linkedButtonAnimator);
    v("_isResetButton", _isResetButton);
    v("_useClear1Char", _useClear1Char);
    v("_isAnswerButton", _isAnswerButton);
  }

  // ---- pointer input ----
  // Press: refused while animating, when the puzzle is solved, while the
  // stage's touch gate is off, on a tapped one-shot element or a lifted tile.
  void OnPointerDown(const platform::PointerEvent& event) override;
  // Release: refused as a press is, except that a lifted tile takes it (its
  // puzzle then puts it down).
  void OnPointerUp(const platform::PointerEvent& event) override;

  // ---- for the puzzle ----
  std::int32_t ButtonIndex() const { return _buttonIndex; }
  void SetButtonIndex(std::int32_t index) { _buttonIndex = index; }
  std::int32_t ValueIndex() const { return _valueIndex; }
  void SetValueIndex(std::int32_t value) { _valueIndex = value; }

  bool IsResetButton() const { return _isResetButton; }
  bool IsAnswerButton() const { return _isAnswerButton; }
  bool IsAvailableLinkedObject() const { return _useLinkedObject; }
  bool IsUniqueButton() const { return _isUniqueButton; }
  bool IsSortingButton() const { return _isSortingButton; }
  bool IsOutputButton() const { return _isOutputButton; }
  bool IsLeverButton() const { return _isLeverButton; }

  // Sets the value, wraps it into the display lists and shows it; the linked
  // element receives a copy of the value without redisplay.
  void ChangeButtonState(int index);
  // Puts the lever at the pose of the current value at once.
  void ChangeLeverButtonState();
  // Puts the linked object at the pose of a value at once; a value at or
  // above _maxCountForLinkedObject starts again at 0.
  void ChangeLinkedObjectState(int index, bool basedOnCurrentRotation);
  // One-shot element: the linked object is active exactly when `value`
  // equals _linkedObjectEnabled.
  void ChangeLinkedObjectEnabled(bool value);
  // Tapped: pressed pose; untapped: rest pose.
  void ChangeUniqueButtonState(bool isTapped);
  // Pressed pose: each flagged offset is added only at rest, never twice.
  void SetButtonOn();
  // Rest pose of each flagged component.
  void SetButtonOff();

  // ---- sorting tiles ----
  const glm::vec3& GetSortingButtonDefaultPosition() const { return _defaultPosition; }
  const glm::vec3& GetSortingButtonDefaultRotation() const { return _defaultRotation; }
  const glm::vec3& GetSortingButtonDefaultScale() const { return _defaultScale; }
  // Places the tile at once; with _isKeepingPositionY it keeps its own rest
  // height.
  void SetSortingButtonTransform(const glm::vec3& position, const glm::vec3& rotation, const glm::vec3& scale);
  void ResetSortingButtonState();
  void SetSortingButtonOff();
  void SetSortingButtonTapped(bool isTapped) { _isSortingButtonTapped = isTapped; }

 protected:
  void Awake() override;

 private:
  GimmickInputSink* Gimmick() const;
  StageManager* Stage() const;
  bool IsTouchRefused() const;
  // Steps the value (value and one-shot elements only).
  void StepValue();
  // Tells the puzzle what this element did, by its role.
  void ReportToGimmick();
  void ReleaseInstant();
  void ReleaseTimed();
  void PlaySE(const std::string& name) const;
  platform::Transform* LeverTransform() const;

  platform::Sequence _sequence;
};

}  // namespace kestrova
