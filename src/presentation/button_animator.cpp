/*
 * Turns presses and releases into a stepped value, a visible pose and a report to the puzzle's
 * input object. A press invokes ButtonPressed; a release steps _valueIndex, fits it to the display
 * lists and takes one of two paths: ReleaseInstant sets the poses and reports within the call,
 * while ReleaseTimed builds a tween sequence that blocks stage touches and reports on completion.
 * Both need _valueIndex settled before ReportToGimmick reads it. The tapped flags of unique and
 * sorting buttons outlast the release, until ChangeUniqueButtonState or SetSortingButtonOff clears
 * them.
 */
#include "presentation/button_animator.h"

#include <algorithm>
#include <cstddef>

#include <glm/geometric.hpp>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "stage/stage_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(ButtonAnimator)

namespace {


// Exact equality would be too strict here, as angles read back from a transform can differ in
// their last digits.
bool SamePose(const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, b) < ButtonAnimator::kPoseTolerance; }

// Wraps `value` once into a display list of `size` entries: at or past the
// end it goes back by one length, below 0 it becomes the last entry. Returns
// whether the result indexes the list; a value still out of range is kept but
// not shown.
bool WrapIntoList(std::int32_t& value, std::size_t size) {
  // With 4 entries, 4 becomes 0 and -1 becomes 3, both shown; 9 becomes 5, which is kept but not
  // shown. An empty list gives false for every value, so callers may index the list whenever the
  // result is true.
  const auto n = static_cast<std::int32_t>(size);
  if (value >= n) {
    value -= n;
    return value < n;
  }
  if (value < 0) {
    value = n - 1;
    return n > 0;
  }
  return true;
}

bool InRange(std::int32_t value, std::size_t size) {
  return value >= 0 && static_cast<std::size_t>(value) < size;
}

}  // namespace

// Records the rest poses that SetButtonOn compares with and SetButtonOff returns to. The linked
// object's pose is the base its offsets are added to, so it must not have been moved by a step
// before this runs.
void ButtonAnimator::Awake() {
  if (platform::Transform* t = _targetObject.GetTransform()) {
    _defaultPosition = t->LocalPosition();
    _defaultRotation = t->LocalEulerAngles();
    _defaultScale = t->LocalScale();
  }
  if (_useLinkedObject) {
    if (platform::Transform* t = _linkedObject.GetTransform()) {
      _defaultPositionForLinkedObject = t->LocalPosition();
      _defaultRotationForLinkedObject = t->LocalEulerAngles();
      _defaultScaleForLinkedObject = t->LocalScale();
    }
  }
}

GimmickInputSink* ButtonAnimator::Gimmick() const {
  platform::GameObject* object = _gimmickManager.Get();
  return object ? object->GetComponent<GimmickInputSink>() : nullptr;
}

StageManager* ButtonAnimator::Stage() const { return StageManager::Instance(GetEngine()); }

// Asked at the press and again at the release, so a button that becomes blocked in between ignores
// its release. An absent gimmick or stage does not refuse anything.
bool ButtonAnimator::IsTouchRefused() const {
  if (_isAnimating) return true;
  if (const GimmickInputSink* gimmick = Gimmick(); gimmick && gimmick->IsGimmickExecuted()) return true;
  if (const StageManager* stage = Stage(); stage && !stage->IsAvailableTouch()) return true;
  return _isUniqueButton && _isUniqueButtonTapped;
}

void ButtonAnimator::PlaySE(const std::string& name) const {
  if (name.empty()) return;
  SoundManager* sound = SoundManager::Instance;
  if (sound == nullptr || &sound->GetEngine() != &GetEngine()) return;
  sound->PlaySE(name);
}

// Without a lever object of its own, a lever button swings its pressed part.
platform::Transform* ButtonAnimator::LeverTransform() const {
  if (platform::Transform* lever = _leverObject.GetTransform()) return lever;
  return _targetObject.GetTransform();
}

// ---- pointer input ----

void ButtonAnimator::OnPointerDown(const platform::PointerEvent&) {
  if (IsTouchRefused()) return;
  // This check is made for the press alone and not in IsTouchRefused, because a lifted tile must
  // still get its release.
  if (_isSortingButton && _isSortingButtonTapped) return;
  ButtonPressed.Invoke();
  // In timed mode the press movement and its sound belong to the sequence that ReleaseTimed
  // builds, so the part does not move yet.
  if (_useTimeAndAnimation) return;
  SetButtonOn();
  PlaySE(_onSound);
}

void ButtonAnimator::OnPointerUp(const platform::PointerEvent&) {
  // A lifted tile takes the release: its puzzle puts it down again.
  if (IsTouchRefused()) return;
  if (_useTimeAndAnimation) {
    ReleaseTimed();
  } else {
    ReleaseInstant();
  }
}

void ButtonAnimator::StepValue() {
  // These buttons act on the puzzle instead of holding a value that steps, so their index and
  // display stay as they are.
  if (_isAnswerButton || _isResetButton || _isOutputButton || _isSortingButton) return;
  // The index may leave its list by one here and ChangeButtonState brings it back: with 3 texts in
  // use, 2 goes to 3 and wraps to 0, and a reverse button goes from 0 to -1 and wraps to 2.
  _valueIndex += _isReverseButton ? -1 : 1;
  ChangeButtonState(_valueIndex);
}

void ButtonAnimator::ReportToGimmick() {
  GimmickInputSink* gimmick = Gimmick();
  if (gimmick == nullptr) return;
  if (_isAnswerButton) {
    gimmick->CheckAnswer();
  } else if (_isResetButton) {
    gimmick->ResetInput(!_useClear1Char);
    if (gimmick->IsSequenceGimmick() && gimmick->IsGaugeAvailable()) gimmick->ResetGaugeScale();
  } else {
    // Output and sorting buttons come here too and report the index that StepValue left unchanged.
    gimmick->UpdateInputValue(_buttonIndex, _valueIndex);
  }
}

void ButtonAnimator::ReleaseInstant() {
  ButtonReleased.Invoke();
  StepValue();
  PlaySE(_offSound);
  // A unique or sorting button skips SetButtonOff and stays in its pressed pose; its flag then
  // keeps later presses out.
  if (_isUniqueButton) {
    _isUniqueButtonTapped = true;
    ChangeLinkedObjectEnabled(true);
  } else if (_isSortingButton) {
    _isSortingButtonTapped = true;
  } else {
    SetButtonOff();
  }
  // Runs after SetButtonOff so that the lever pose wins when the lever is the pressed part itself.
  if (_isLeverButton) ChangeLeverButtonState();
  if (_useLinkedObject && _linkedObject) {
    ChangeLinkedObjectState(_valueIndex, false);
    PlaySE(_linkedSound);
  }
  // Reported last, because ChangeLinkedObjectState may have put _valueIndex back to 0.
  ReportToGimmick();
}

void ButtonAnimator::ReleaseTimed() {
  ButtonReleased.Invoke();
  StepValue();

  platform::TweenManager& tweens = GetEngine().Tweens();
  platform::Sequence sequence = tweens.CreateSequence();
  // Kept paused while it is assembled, so that no step runs before the later ones have been
  // placed.
  sequence.Pause().SetLink(*this);
  // Every touch of the stage waits for the sequence.
  sequence.OnStart([this] {
    if (StageManager* stage = Stage()) stage->SetAvailableTouch(false);
    _isAnimating = true;
  });

  platform::Transform* target = _targetObject.GetTransform();
  // OnPointerDown left the part alone in timed mode, so this is the unpressed pose. The tweens get
  // absolute targets worked out from it, which lets an offset of 0 bring the part back exactly.
  const glm::vec3 restPosition = target ? target->LocalPosition() : glm::vec3(0.0f);
  const glm::vec3 restRotation = target ? target->LocalEulerAngles() : glm::vec3(0.0f);
  const glm::vec3 restScale = target ? target->LocalScale() : glm::vec3(1.0f);

  // Moves the flagged components of the pressed part to `offset` times the
  // pressed offsets from the pose at release, starting at `at`. Returns when
  // the last of them ends (`at` when none runs).
  auto placePress = [&](float at, float duration, float offset) {
    float end = at;
    if (target == nullptr) return end;
    if (_usePosition) {
      sequence.Insert(at, tweens.LocalMove(*target, restPosition + _additionValueForPosition * offset, duration));
      end = std::max(end, at + duration);
    }
    if (_useRotation) {
      sequence.Insert(at, tweens.LocalRotate(*target, restRotation + _additionValueForRotation * offset, duration,
                                             platform::RotateMode::FastBeyond360));
      end = std::max(end, at + duration);
    }
    if (_useScale) {
      sequence.Insert(at, tweens.Scale(*target, restScale + _additionValueForScale * offset, duration));
      end = std::max(end, at + duration);
    }
    return end;
  };
  // Returns `at` for an empty name too, so a sound's delay counts towards `end` whether or not a
  // sound is set.
  auto placeSound = [&](float at, const std::string& name) {
    if (name.empty()) return at;
    sequence.InsertCallback(at, [this, name] { PlaySE(name); });
    return at;
  };

  // Press phase: a wait and a pause of _onDelayTime each; the press starts
  // with the pause.
  sequence.AppendInterval(_onDelayTime).AppendInterval(_onDelayTime);
  const float t1 = _onDelayTime;
  // Inserts need absolute times, so `end` follows the running end of the sequence by hand. With
  // _onDelayTime 0.1, _onTime 0.3 and no sound delay, the press runs from 0.1 to 0.4 and `end`
  // becomes 0.4, the larger of 0.2 and 0.4.
  float end = 2.0f * _onDelayTime;
  end = std::max(end, placePress(t1, _onTime, 1.0f));
  end = std::max(end, placeSound(t1 + _onSoundDelayTime, _onSound));
  float lastStart = t1;

  if (_isUniqueButton) {
    // Set while the sequence is being built and not when it ends, so the button counts as used
    // from this release on; the linked object is switched at the same moment, ahead of the press
    // movement.
    _isUniqueButtonTapped = true;
    ChangeLinkedObjectEnabled(true);
  } else if (_isSortingButton) {
    _isSortingButtonTapped = true;
  } else {
    // Return phase, after E1: again a wait and a pause of _offDelayTime.
    sequence.AppendInterval(_offDelayTime).AppendInterval(_offDelayTime);
    // Taken before `end` grows by the two intervals. Continuing from an `end` of 0.4 with
    // _offDelayTime 0.2 and _offTime 0.3, the return starts at 0.6 and ends at 0.9, past the 0.8
    // that the intervals alone reach.
    const float t2 = end + _offDelayTime;
    end += 2.0f * _offDelayTime;
    end = std::max(end, placePress(t2, _offTime, 0.0f));
    end = std::max(end, placeSound(t2 + _offSoundDelayTime, _offSound));
    lastStart = t2;
  }

  // The lever moves together with the last phase: the return, or the press for a button that stays
  // down. It takes _offTime in both cases and aims at the entry for the value already stepped
  // above.
  if (_isLeverButton) {
    if (platform::Transform* lever = LeverTransform()) {
      if (_useLeverPosition && InRange(_valueIndex, _leverPositionList.size())) {
        sequence.Insert(lastStart,
                        tweens.LocalMove(*lever, _leverPositionList[static_cast<std::size_t>(_valueIndex)], _offTime));
        end = std::max(end, lastStart + _offTime);
      }
      if (_useLeverRotation && InRange(_valueIndex, _leverRotationList.size())) {
        sequence.Insert(lastStart, tweens.LocalRotate(*lever, _leverRotationList[static_cast<std::size_t>(_valueIndex)],
                                                      _offTime, platform::RotateMode::Fast));
        end = std::max(end, lastStart + _offTime);
      }
    }
  }

  if (_useLinkedObject) {
    if (platform::Transform* linked = _linkedObject.GetTransform()) {
      // Done while building, so the positions below and the report on completion both use the
      // reset value. With a limit of 4, value 4 becomes 0 and the object goes back to its recorded
      // pose, while value 3 puts it three offsets away from that pose.
      if (_valueIndex >= _maxCountForLinkedObject) _valueIndex = 0;
      const auto v = static_cast<float>(_valueIndex);
      const bool atRest = _valueIndex <= 0;
      // After everything so far: a wait and a pause of _delayLinkedTime.
      sequence.AppendInterval(_delayLinkedTime).AppendInterval(_delayLinkedTime);
      // `end` covers the press, return and lever tweens, so the linked object starts only after
      // they have finished.
      const float tL = end + _delayLinkedTime;
      if (_useAdditionValueForLinkedObjectPosition) {
        const glm::vec3 to = atRest ? _defaultPositionForLinkedObject
                                    : _defaultPositionForLinkedObject + _additionValueForLinkedObjectPosition * v;
        sequence.Insert(tL, tweens.LocalMove(*linked, to, _linkedTime));
      }
      if (_useAdditionValueForLinkedObjectRotation) {
        // This mode passes one step's offset as it is, neither multiplied by the value nor
        // replaced by the recorded rotation at 0.
        if (_useWorldAxisAddRotateMode) {
          sequence.Insert(tL, tweens.LocalRotate(*linked, _additionValueForLinkedObjectRotation, _linkedTime,
                                                 platform::RotateMode::WorldAxisAdd));
        } else {
          const glm::vec3 to = atRest ? _defaultRotationForLinkedObject
                                      : _defaultRotationForLinkedObject + _additionValueForLinkedObjectRotation * v;
          sequence.Insert(tL, tweens.LocalRotate(*linked, to, _linkedTime, platform::RotateMode::FastBeyond360));
        }
      }
      if (_useAdditionValueForLinkedObjectScale) {
        const glm::vec3 to =
            atRest ? _defaultScaleForLinkedObject : _defaultScaleForLinkedObject + _additionValueForLinkedObjectScale * v;
        sequence.Insert(tL, tweens.Scale(*linked, to, _linkedTime));
      }
      placeSound(tL + _linkedSoundDelayTime, _linkedSound);
    }
  }

  sequence.OnComplete([this] {
    // Reads _valueIndex as it is when the sequence ends. The report goes out while _isAnimating is
    // still set, so this button refuses touches until the puzzle has handled it.
    ReportToGimmick();
    _isAnimating = false;
    if (StageManager* stage = Stage()) stage->SetAvailableTouch(true);
  });
  _sequence = sequence;
  _sequence.Play();
}

// ---- value and display ----

void ButtonAnimator::ChangeButtonState(int index) {
  _valueIndex = index;

  if (_useTextMesh && WrapIntoList(_valueIndex, _charList.size())) {
    if (platform::TextMesh* text = _textMesh.Get()) text->text = _charList[static_cast<std::size_t>(_valueIndex)];
  }

  if (_useSprite) {
    if (WrapIntoList(_valueIndex, _spriteList.size())) {
      if (platform::SpriteRenderer* sprite = _sprite.Get()) {
        sprite->sprite = _spriteList[static_cast<std::size_t>(_valueIndex)];
      }
    }
    // Colours follow the index that the sprite list has settled and do not wrap it again; an index
    // past the colour list leaves the colour unchanged.
    if (_useSpriteColor && InRange(_valueIndex, _spriteColorList.size())) {
      if (platform::SpriteRenderer* sprite = _sprite.Get()) {
        const glm::vec4& color = _spriteColorList[static_cast<std::size_t>(_valueIndex)];
        if (sprite->color != color) sprite->color = color;
      }
    }
  }

  if (_useMesh && WrapIntoList(_valueIndex, _meshColorList.size())) {
    if (platform::MeshRenderer* mesh = _mesh.Get()) {
      // The material's base colour.
      const glm::vec4& color = _meshColorList[static_cast<std::size_t>(_valueIndex)];
      if (mesh->material.color != color) mesh->material.color = color;
    }
  }

  if (_isLeverButton) {
    // The emptiness test keeps the remainder below from dividing by zero. Only values past the end
    // are brought back; a negative one stays and ChangeLeverButtonState then skips it.
    if (_useLeverPosition && !_leverPositionList.empty() &&
        _valueIndex >= static_cast<std::int32_t>(_leverPositionList.size())) {
      _valueIndex %= static_cast<std::int32_t>(_leverPositionList.size());
    }
    if (_useLeverRotation && !_leverRotationList.empty() &&
        _valueIndex >= static_cast<std::int32_t>(_leverRotationList.size())) {
      _valueIndex %= static_cast<std::int32_t>(_leverRotationList.size());
    }
  }

  // Copies the bare value without redrawing the other button. Calling its ChangeButtonState here
  // would recurse without end if two buttons were linked to each other.
  if (ButtonAnimator* linked = _linkedButtonAnimator.Get()) linked->_valueIndex = _valueIndex;
}

// Applies the lever pose at once, without a tween. An index outside a list leaves that part of the
// pose as it is.
void ButtonAnimator::ChangeLeverButtonState() {
  platform::Transform* lever = LeverTransform();
  if (lever == nullptr) return;
  if (_useLeverPosition && InRange(_valueIndex, _leverPositionList.size())) {
    lever->SetLocalPosition(_leverPositionList[static_cast<std::size_t>(_valueIndex)]);
  }
  if (_useLeverRotation && InRange(_valueIndex, _leverRotationList.size())) {
    lever->SetLocalEulerAngles(_leverRotationList[static_cast<std::size_t>(_valueIndex)]);
  }
}

// `index` only decides whether the value returns to 0; the pose is worked out from _valueIndex, so
// a caller has to set that first. The return to 0 happens even when there is no linked object to
// move.
void ButtonAnimator::ChangeLinkedObjectState(int index, bool basedOnCurrentRotation) {
  if (index >= _maxCountForLinkedObject) _valueIndex = 0;
  platform::Transform* linked = _linkedObject.GetTransform();
  if (linked == nullptr) return;
  const auto v = static_cast<float>(_valueIndex);
  if (_useAdditionValueForLinkedObjectPosition) {
    linked->SetLocalPosition(_defaultPositionForLinkedObject + _additionValueForLinkedObjectPosition * v);
  }
  if (_useAdditionValueForLinkedObjectRotation) {
    const glm::vec3 before = linked->LocalEulerAngles();
    KLOG_DEBUG("trace", "ButtonAnimator:ChangeLinkedObjectState before ({}, {}, {})", before.x, before.y, before.z);
    // The first form turns one step on from wherever the object is now; the second derives the
    // angle from the recorded one, so repeated calls with the same value give the same pose.
    if (basedOnCurrentRotation) {
      linked->SetLocalEulerAngles(before + _additionValueForLinkedObjectRotation);
    } else {
      linked->SetLocalEulerAngles(_defaultRotationForLinkedObject + _additionValueForLinkedObjectRotation * v);
    }
    const glm::vec3 after = linked->LocalEulerAngles();
    KLOG_DEBUG("trace", "ButtonAnimator:ChangeLinkedObjectState after ({}, {}, {})", after.x, after.y, after.z);
  }
  if (_useAdditionValueForLinkedObjectScale) {
    linked->SetLocalScale(_defaultScaleForLinkedObject + _additionValueForLinkedObjectScale * v);
  }
}

void ButtonAnimator::ChangeLinkedObjectEnabled(bool value) {
  platform::GameObject* linked = _linkedObject.Get();
  if (linked == nullptr || !_useLinkedObjectEnabled) return;
  // With _linkedObjectEnabled true, a tapped button shows the object and an untapped one hides it;
  // with false it is the other way round.
  linked->SetActive(value == _linkedObjectEnabled);
}

// Puts a unique button into either state directly, without its signals, sounds or a report to the
// puzzle.
void ButtonAnimator::ChangeUniqueButtonState(bool isTapped) {
  if (isTapped) {
    SetButtonOn();
  } else {
    SetButtonOff();
  }
  _isUniqueButtonTapped = isTapped;
  ChangeLinkedObjectEnabled(isTapped);
}

void ButtonAnimator::SetButtonOn() {
  platform::Transform* target = _targetObject.GetTransform();
  if (target == nullptr) return;
  // The offset is added only from the rest pose, so a second call does not push the part further.
  // This relies on the offset being at least kPoseTolerance long; after a shorter one the part
  // would still pass as resting.
  if (_usePosition && SamePose(target->LocalPosition(), _defaultPosition)) {
    target->SetLocalPosition(target->LocalPosition() + _additionValueForPosition);
  }
  if (_useRotation && SamePose(target->LocalEulerAngles(), _defaultRotation)) {
    target->SetLocalEulerAngles(target->LocalEulerAngles() + _additionValueForRotation);
  }
  if (_useScale && SamePose(target->LocalScale(), _defaultScale)) {
    target->SetLocalScale(target->LocalScale() + _additionValueForScale);
  }
}

// Goes back to the recorded pose and does not subtract the offset, so it is harmless on a part
// that was not pressed. Components without their flag keep their current values.
void ButtonAnimator::SetButtonOff() {
  platform::Transform* target = _targetObject.GetTransform();
  if (target == nullptr) return;
  if (_usePosition) target->SetLocalPosition(_defaultPosition);
  if (_useRotation) target->SetLocalEulerAngles(_defaultRotation);
  if (_useScale) target->SetLocalScale(_defaultScale);
}

// ---- sorting tiles ----

void ButtonAnimator::SetSortingButtonTransform(const glm::vec3& position, const glm::vec3& rotation,
                                               const glm::vec3& scale) {
  platform::Transform* target = _targetObject.GetTransform();
  if (target == nullptr) return;
  glm::vec3 placed = position;
  // Keeps the tile at its own resting local height, whatever height the given position has.
  if (_isKeepingPositionY) placed.y = _defaultPosition.y;
  target->SetLocalPosition(placed);
  target->SetLocalEulerAngles(rotation);
  target->SetLocalScale(scale);
}

// Restores all three components whatever the _use flags say, since SetSortingButtonTransform
// writes all three. The tapped flag is left alone.
void ButtonAnimator::ResetSortingButtonState() {
  platform::Transform* target = _targetObject.GetTransform();
  if (target == nullptr) return;
  target->SetLocalPosition(_defaultPosition);
  target->SetLocalEulerAngles(_defaultRotation);
  target->SetLocalScale(_defaultScale);
}

void ButtonAnimator::SetSortingButtonOff() {
  SetButtonOff();
  // Clearing the flag lets OnPointerDown accept the tile again.
  _isSortingButtonTapped = false;
}

}  // namespace kestrova
