/*
 * Runs one puzzle from press to solution on top of a record held by the stage manager. A press
 * reaches UpdateInputValue, is passed to the handler of the puzzle's kind, changes the record's
 * input list in place and is saved; CheckWhenComplete then decides whether CheckAnswer compares
 * the list with the answer. LoadProcess goes the other way and rebuilds what the elements and
 * displays show from that list. InitProcess has to create the record first, because input,
 * checking and resetting do nothing without one. For a sorting puzzle, Start must also collect the
 * slot poses before tiles can be placed.
 */
#include "stage/gimmick_manager.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <utility>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "stage/stage_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(GimmickManager)

namespace {

// The sign is tested first because a negative value cast to size_t would become a huge number. A
// size of 0 rejects any value.
bool InRange(std::int32_t value, std::size_t size) {
  return value >= 0 && static_cast<std::size_t>(value) < size;
}

// Use only after InRange or an equal check: the cast would turn -1 into the largest size_t.
std::size_t Index(std::int32_t value) { return static_cast<std::size_t>(value); }

}  // namespace

// ---- configuration checks ----

std::vector<platform::FieldError> GimmickManager::Validate() const {
  // Errors are collected rather than stopping at the first, so one load reports them together.
  std::vector<platform::FieldError> errors;
  const std::size_t buttons = _buttonList.size();
  if (_answerList.empty()) errors.push_back({"_answerList", "a puzzle needs an answer (the list is empty)"});

  // In these two kinds an answer entry is a button index, so with 4 buttons the value 4 is already
  // an error. In the state kind it is a value to be reached and has no such limit.
  if (_isSequenceGimmick || _isPasscodeGimmick) {
    for (std::size_t i = 0; i < _answerList.size(); ++i) {
      if (!InRange(_answerList[i], buttons)) {
        errors.push_back({"_answerList[" + std::to_string(i) + "]",
                          "answer value " + std::to_string(_answerList[i]) + " names no element of _buttonList (" +
                              std::to_string(buttons) + " elements)"});
      }
    }
  }
  // The accessor is used instead of the raw flag because sequence takes precedence: with both
  // flags set the puzzle runs as a sequence and needs no passcode display.
  if (IsPasscodeGimmick()) {
    if (ChosenDisplay() == Display::None) {
      errors.push_back({"_useOutputList", "a passcode puzzle needs a display: set _useOutputList, "
                                          "_useOutputSpriteList or _useInputLampList"});
    } else if (DisplaySize() == 0) {
      const char* list = ChosenDisplay() == Display::Labels    ? "_outputList"
                         : ChosenDisplay() == Display::Sprites ? "_outputSpriteList"
                                                               : "_inputLampList";
      errors.push_back({list, "the passcode display in use is empty"});
    }
  }
  // State input has one place per answer entry. With 5 buttons and 3 answers, InputState would
  // refuse buttons 3 and 4. Fewer buttons than answers is accepted here; the places left over keep
  // their 0.
  if (IsStateGimmick() && buttons > _answerList.size()) {
    errors.push_back({"_buttonList", std::to_string(buttons) + " elements but only " +
                                         std::to_string(_answerList.size()) +
                                         " answer entries: the extra elements' input has no place"});
  }
  return errors;
}

// ---- helpers ----

StageManager* GimmickManager::Stage() const { return StageManager::Instance(GetEngine()); }

// Looked up again on each call instead of being cached. The methods here finish with the pointer
// before they call SaveGimmickList; keep that order when adding code.
SaveGimmick* GimmickManager::Record() const {
  StageManager* stage = Stage();
  return stage ? stage->GimmickExistsInSaveData(_gimmickId) : nullptr;
}

// Null means there is no record, which differs from an empty list, where the puzzle has a record
// but no input yet.
const std::vector<std::int32_t>* GimmickManager::SavedInput() const {
  const SaveGimmick* record = Record();
  return record ? &record->inputValueList : nullptr;
}

// Passes no record because the handlers have already edited the stored one in place; InitProcess
// is the caller that hands over a new one.
void GimmickManager::SaveGimmickList() const {
  if (StageManager* stage = Stage()) stage->SaveProcessForGimmick(false, nullptr);
}

// The sound manager is a single static instance, so it is used only when it belongs to the same
// engine as this component. Otherwise the sound is skipped.
void GimmickManager::PlaySE(const std::string& name) const {
  SoundManager* sound = SoundManager::Instance;
  if (sound == nullptr || &sound->GetEngine() != &GetEngine()) return;
  sound->PlaySE(name);
}

// An index out of range and an unset reference both give null, so callers need one test for
// either.
ButtonAnimator* GimmickManager::Button(std::int32_t index) const {
  return InRange(index, _buttonList.size()) ? _buttonList[Index(index)].Get() : nullptr;
}

// Four sorting tiles start as {0, 1, 2, 3}, each in its own slot, and a state puzzle with three
// answers starts as {0, 0, 0}. Sequence and passcode lists start empty because they grow with the
// presses.
std::vector<std::int32_t> GimmickManager::InitialInput() const {
  if (IsSortingGimmick()) {
    std::vector<std::int32_t> slots(_buttonList.size());
    std::iota(slots.begin(), slots.end(), 0);
    return slots;
  }
  if (IsStateGimmick()) return std::vector<std::int32_t>(_answerList.size(), 0);
  return {};
}

// With 3 inputs and 4 answers this gives 3.0 for indicators, which lights objects 0 to 2 in
// UpdateGaugeScale, and 0.75 otherwise, which becomes the bar's x scale.
float GimmickManager::GaugeValueFor(std::size_t inputCount) const {
  if (_useGimmickIndicators) return static_cast<float>(inputCount);
  return GetGaugeValue(static_cast<int>(inputCount), static_cast<int>(_answerList.size()));
}

// ---- lifecycle and progress ----

void GimmickManager::Start() {
  if (IsSortingGimmick()) {
    // Each tile's rest pose is the pose of the slot with its number.
    _sortingDefaultPositionList.clear();
    // The pose lists are component fields and may already hold entries, so they are emptied before
    // being filled; appending would shift the slot numbers.
    _sortingDefaultRotationList.clear();
    _sortingDefaultScaleList.clear();
    for (const auto& ref : _buttonList) {
      const ButtonAnimator* tile = ref.Get();
      // A missing tile still adds a placeholder pose, which keeps list position and slot number
      // equal for the tiles after it.
      _sortingDefaultPositionList.push_back(tile ? tile->GetSortingButtonDefaultPosition() : glm::vec3(0.0f));
      _sortingDefaultRotationList.push_back(tile ? tile->GetSortingButtonDefaultRotation() : glm::vec3(0.0f));
      _sortingDefaultScaleList.push_back(tile ? tile->GetSortingButtonDefaultScale() : glm::vec3(1.0f));
    }
  }
  // Has to follow the pose collection: LoadSorting places tiles from those lists, and
  // PlaceTileInSlot ignores a slot they do not contain.
  LoadProcess();
}

void GimmickManager::InitProcess() {
  platform::log::Trace("GimmickManager", "InitProcess");
  StageManager* stage = Stage();
  // An existing record is left alone, so calling this again does not wipe progress.
  if (stage == nullptr || stage->GimmickExistsInSaveData(_gimmickId)) return;
  const SaveGimmick record{_gimmickId, InitialInput(), false};
  stage->SaveProcessForGimmick(true, &record);
}

void GimmickManager::LoadProcess() {
  platform::log::Trace("GimmickManager", "LoadProcess");
  const SaveGimmick* record = Record();
  if (record == nullptr) return;
  // The member mirrors the saved flag, so IsGimmickExecuted answers without looking up the record.
  _isExecuted = record->isExecuted;
  // A copy: restoring drives the elements, which must not see the list change.
  const std::vector<std::int32_t> input = record->inputValueList;

  if (_isSequenceGimmick) {
    LoadSequence(input);
  } else if (_isPasscodeGimmick) {
    RedrawPasscode(input);
  } else if (_isSortingGimmick) {
    // Sorting and state puzzles return from their branches, so neither the lamp colour nor the
    // delayed clearing below applies to them.
    LoadSorting(input);
    return;
  } else {
    LoadState(input);
    return;
  }
  if (_isExecuted) ChangeLampColorForCorrect();
  // A complete wrong sequence or code is cleared half a second after its
  // last press; a game stopped within that half second finds it saved and
  // clears it now, or the pad would stay full (a passcode takes no more
  // keys). A right one is the automatic answer's, or is being solved; the
  // other kinds keep their input as it was.
  if ((_isSequenceGimmick || _isPasscodeGimmick) && !_isExecuted && !_useAnswerButton && !_answerList.empty() &&
      input.size() == _answerList.size() && input != _answerList) {
    StartTask(ResetAfterIncorrect());
  }
}

void GimmickManager::LoadSequence(const std::vector<std::int32_t>& input) {
  // Presses per element, filled below for elements that are not unique buttons. The input {2, 0,
  // 2} gives element 2 a count of 2 and element 0 a count of 1.
  std::vector<int> counts(_buttonList.size(), 0);
  // Unique buttons are released first, so that those absent from the input end up unpressed; the
  // loop over the input then presses the others again.
  for (const auto& ref : _buttonList) {
    if (ButtonAnimator* button = ref.Get(); button && button->IsUniqueButton()) {
      button->ChangeUniqueButtonState(false);
      button->ChangeButtonState(0);
    }
  }
  bool leverPressed = false;
  for (const std::int32_t v : input) {
    ButtonAnimator* button = Button(v);
    if (button == nullptr) continue;
    // A unique button is either pressed or not, so it gets state 1 however often it occurs in the
    // input.
    if (button->IsUniqueButton()) {
      button->ChangeUniqueButtonState(true);
      button->ChangeButtonState(1);
      continue;
    }
    const int count = ++counts[Index(v)];
    // Levers are only counted here and moved once after the loop, with their final count, instead
    // of stepping through each press.
    if (button->IsLeverButton()) {
      leverPressed = true;
      continue;
    }
    button->ChangeButtonState(count);
    // The linked object receives the element's index with true here, whereas LoadState passes the
    // element's value with false.
    if (button->IsAvailableLinkedObject()) button->ChangeLinkedObjectState(v, true);
  }
  // One lever in the input is enough to set all of them, including those with a count of 0, so the
  // whole group matches the saved input.
  if (leverPressed) {
    for (std::size_t i = 0; i < _buttonList.size(); ++i) {
      ButtonAnimator* button = _buttonList[i].Get();
      if (button == nullptr || !button->IsLeverButton()) continue;
      button->ChangeButtonState(counts[i]);
      button->ChangeLeverButtonState();
    }
  }
  UpdateGaugeScale(GaugeValueFor(input.size()));
}

void GimmickManager::LoadSorting(const std::vector<std::int32_t>& input) {
  for (std::size_t slot = 0; slot < input.size(); ++slot) {
    // The list maps slot to tile: {2, 0, 1} puts tile 2 in slot 0, tile 0 in slot 1 and tile 1 in
    // slot 2. Entries that name no tile are skipped.
    if (ButtonAnimator* tile = Button(input[slot])) PlaceTileInSlot(*tile, slot);
  }
}

void GimmickManager::LoadState(const std::vector<std::int32_t>& input) {
  // The shorter list sets the limit, as the saved input is sized by the answer and may differ from
  // the number of buttons.
  const std::size_t n = std::min(_buttonList.size(), input.size());
  for (std::size_t i = 0; i < n; ++i) {
    ButtonAnimator* button = _buttonList[i].Get();
    if (button == nullptr) continue;
    // The state is set before the lever call, which takes no value of its own; LoadSequence and
    // ResetElements keep the same order.
    button->ChangeButtonState(input[i]);
    if (button->IsLeverButton()) button->ChangeLeverButtonState();
    if (button->IsAvailableLinkedObject()) button->ChangeLinkedObjectState(input[i], false);
  }
}

void GimmickManager::PlaceTileInSlot(ButtonAnimator& tile, std::size_t slot) {
  // Moves the tile only. The caller is responsible for making the saved slot list agree.
  if (slot >= _sortingDefaultPositionList.size() || slot >= _sortingDefaultRotationList.size() ||
      slot >= _sortingDefaultScaleList.size()) {
    return;
  }
  tile.SetSortingButtonTransform(_sortingDefaultPositionList[slot], _sortingDefaultRotationList[slot],
                                 _sortingDefaultScaleList[slot]);
}

// ---- input ----

void GimmickManager::UpdateInputValue(int buttonIndex, int inputValueIndex) {
  KLOG_DEBUG("trace", "GimmickManager:UpdateInputValue {} {}", buttonIndex, inputValueIndex);
  SaveGimmick* record = Record();
  // Without a record the press is dropped and nothing is checked.
  if (record == nullptr) return;
  if (_isSequenceGimmick) {
    InputSequence(*record, buttonIndex);
  } else if (_isPasscodeGimmick) {
    InputPasscode(*record, buttonIndex);
  } else if (_isSortingGimmick) {
    InputSorting(*record, buttonIndex);
  } else {
    InputState(*record, buttonIndex, inputValueIndex);
  }
  // Reached also when the handler stored nothing, so the check relies on the saved list and not on
  // the press itself.
  CheckWhenComplete();
}

void GimmickManager::InputSequence(SaveGimmick& record, int buttonIndex) {
  std::vector<std::int32_t>& input = record.inputValueList;
  // In this mode a wrong press is kept too, and the mistake shows only when the list reaches the
  // answer's length and is compared as a whole.
  if (!_isAlwaysResetIncorrectInput) {
    input.push_back(buttonIndex);
  } else if (input.size() < _answerList.size()) {
    // With the answer {0, 1, 2} and {0, 1} entered, pressing 2 completes it, pressing 0 leaves
    // {0}, and pressing 1 clears everything. The size test above keeps this index valid and also
    // covers an empty answer.
    if (buttonIndex == _answerList[input.size()]) {
      input.push_back(buttonIndex);
    } else if (buttonIndex == _answerList.front()) {
      // A wrong next value that may begin the sequence again.
      input.assign(1, buttonIndex);
    } else {
      // ResetInput does its own saving, so the gauge update and save below are skipped.
      ResetInput(true);
      return;
    }
  }
  const std::size_t count = input.size();
  if (StageManager* stage = Stage()) stage->UpdateGaugeForGimmick(GaugeValueFor(count));
  SaveGimmickList();
}

void GimmickManager::InputPasscode(SaveGimmick& record, int buttonIndex) {
  std::vector<std::int32_t>& input = record.inputValueList;
  const std::size_t position = input.size();
  // The display's size, not the answer's length, limits the input, so the display needs at least
  // as many positions as the answer for a code to be completed. A key the display cannot show is
  // dropped as well.
  if (position >= DisplaySize() || !InRange(buttonIndex, DisplayableKeyCount())) return;
  input.push_back(buttonIndex);
  ShowPosition(position, input);
  SaveGimmickList();
}

void GimmickManager::InputSorting(SaveGimmick& record, int buttonIndex) {
  ButtonAnimator* pressed = Button(buttonIndex);
  if (pressed == nullptr) return;
  ButtonAnimator* lifted = _lastSelectedButton.Get();
  // The first tap only selects a tile; the saved order changes with the second.
  if (lifted == nullptr) {
    // It stays lifted until it is tapped again or swapped.
    SetSortingButton(pressed);
    return;
  }
  if (lifted == pressed) {
    pressed->SetSortingButtonOff();
    SetSortingButton(nullptr);
    return;
  }

  std::vector<std::int32_t>& input = record.inputValueList;
  // The list is indexed by slot and holds tiles, so a tile's slot is found by searching for its
  // index.
  const auto liftedSlot = std::find(input.begin(), input.end(), lifted->ButtonIndex());
  const auto pressedSlot = std::find(input.begin(), input.end(), pressed->ButtonIndex());
  if (liftedSlot == input.end() || pressedSlot == input.end()) {
    // Input that does not hold both tiles (a damaged record): put the tiles down.
    lifted->SetSortingButtonOff();
    pressed->SetSortingButtonOff();
    SetSortingButton(nullptr);
    return;
  }
  *liftedSlot = pressed->ButtonIndex();
  *pressedSlot = lifted->ButtonIndex();
  // The iterators still mark the two slots after the values are exchanged. From {2, 0, 1}, lifting
  // tile 2 and pressing tile 1 gives {1, 0, 2}: tile 1 moves to slot 0 and tile 2 to slot 2.
  PlaceTileInSlot(*pressed, static_cast<std::size_t>(liftedSlot - input.begin()));
  PlaceTileInSlot(*lifted, static_cast<std::size_t>(pressedSlot - input.begin()));
  lifted->SetSortingButtonTapped(false);
  pressed->SetSortingButtonTapped(false);
  // The selection must be emptied before returning, because CheckWhenComplete does not check while
  // a tile is lifted.
  SetSortingButton(nullptr);
  SaveGimmickList();
}

void GimmickManager::InputState(SaveGimmick& record, int buttonIndex, int inputValueIndex) {
  if (!InRange(buttonIndex, record.inputValueList.size())) {
    KLOG_WARN("stage", "GimmickManager \"{}\": element {} has no place in the answer", _gimmickId, buttonIndex);
    return;
  }
  // Overwrites the element's single place, so only its latest value counts and the list keeps its
  // length.
  record.inputValueList[Index(buttonIndex)] = inputValueIndex;
  SaveGimmickList();
}

void GimmickManager::CheckWhenComplete() {
  // A state list has the answer's length from the start, so it is compared after each press, while
  // sequence and passcode wait until enough presses are in. A lifted tile means a swap is half
  // done.
  if (_useAnswerButton || _lastSelectedButton.Get() != nullptr) return;
  const std::vector<std::int32_t>* input = SavedInput();
  if (input && input->size() == _answerList.size()) CheckAnswer();
}

// ---- checking ----

void GimmickManager::CheckAnswer() {
  platform::log::Trace("GimmickManager", "CheckAnswer");
  SaveGimmick* record = Record();
  if (record == nullptr) return;
  StageManager* stage = Stage();

  if (record->inputValueList == _answerList) {
    // Both flags are set before saving, so the solved mark is stored and IsGimmickExecuted is
    // already true when the stage is told.
    record->isExecuted = true;
    _isExecuted = true;
    SaveGimmickList();
    PlaySE("gimmick_clear");
    if (stage) stage->GimmickExcuted();
    return;
  }
  // Without an answer button, state and sorting puzzles are compared at intermediate steps too, so
  // a mismatch there is normal and stays silent. A passcode is also silent in that case but is
  // still cleared below.
  if (_useAnswerButton || _isSequenceGimmick) {
    PlaySE("gimmick_ng");
    if (stage) stage->StartGimmickIncorrectAnimation();
  }
  if (_isSequenceGimmick || _isPasscodeGimmick) StartTask(ResetAfterIncorrect());
}

// The wrong entry stays saved and visible for 0.5 seconds. ResetInput then looks up the record
// afresh, so no pointer is held across the wait.
platform::Task GimmickManager::ResetAfterIncorrect() {
  co_await platform::WaitForSeconds{kIncorrectResetDelay};
  ResetInput(true);
}

void GimmickManager::AutoAnswer() {
  platform::log::Trace("GimmickManager", "AutoAnswer");
  SaveGimmick* record = Record();
  if (record == nullptr) return;
  // A copy: later input changes the saved list, never the answer.
  record->inputValueList = _answerList;
  const std::size_t count = record->inputValueList.size();
  SaveGimmickList();
  if (StageManager* stage = Stage()) {
    // The count equals the answer's length, so the stage receives 1.0, or 0 for an empty answer.
    stage->UpdateGaugeForGimmick(GetGaugeValue(static_cast<int>(count), static_cast<int>(_answerList.size())));
  }
  // The elements take on the answer before CheckAnswer reports the puzzle solved. As the input now
  // equals the answer, LoadProcess does not schedule a clearing.
  LoadProcess();
  CheckAnswer();
}

// ---- resetting ----

void GimmickManager::ResetInput(bool allClear) {
  // The argument matters only for a passcode, where false deletes the last key, turning {1, 4, 2}
  // into {1, 4}. The other kinds reset completely either way. The solved flag is not touched.
  platform::log::Trace("GimmickManager", "ResetInput");
  SaveGimmick* record = Record();
  if (record == nullptr) return;
  std::vector<std::int32_t>& input = record->inputValueList;

  if (_isSequenceGimmick) {
    if (_isAlwaysResetIncorrectInput && input.empty()) return;
    input.clear();
    ResetElements(true);
  } else if (_isPasscodeGimmick) {
    // Also guards pop_back, which is undefined on an empty vector.
    if (input.empty()) return;
    if (allClear) {
      input.clear();
    } else {
      input.pop_back();
    }
    RedrawPasscode(input);
  } else if (_isSortingGimmick) {
    // Tiles, selection and saved order are reset together; changing only one would leave the
    // picture and the record in disagreement.
    for (const auto& ref : _buttonList) {
      if (ButtonAnimator* tile = ref.Get()) {
        tile->ResetSortingButtonState();
        tile->SetSortingButtonTapped(false);
      }
    }
    SetSortingButton(nullptr);
    input = InitialInput();
  } else {
    // Filled with zeros rather than cleared, because InputState accepts an element only if its
    // place exists in the list.
    std::fill(input.begin(), input.end(), 0);
    ResetElements(false);
  }
  SaveGimmickList();
}

void GimmickManager::ResetElements(bool untapUniqueButtons) {
  for (const auto& ref : _buttonList) {
    ButtonAnimator* button = ref.Get();
    if (button == nullptr) continue;
    if (untapUniqueButtons && button->IsUniqueButton()) button->ChangeUniqueButtonState(false);
    button->ChangeButtonState(0);
    if (button->IsLeverButton()) button->ChangeLeverButtonState();
    if (button->IsAvailableLinkedObject()) button->ChangeLinkedObjectState(0, false);
  }
}

// ---- the passcode display ----

GimmickManager::Display GimmickManager::ChosenDisplay() const {
  // If several flags are set the first one here wins, and the size, key limit and drawing all
  // follow this choice.
  if (_useOutputList) return Display::Labels;
  if (_useOutputSpriteList) return Display::Sprites;
  if (_useInputLampList) return Display::Lamps;
  return Display::None;
}

std::size_t GimmickManager::DisplaySize() const {
  switch (ChosenDisplay()) {
    case Display::Labels: return _outputList.size();
    case Display::Sprites: return _outputSpriteList.size();
    case Display::Lamps: return _inputLampList.size();
    case Display::None: break;
  }
  return 0;
}

std::size_t GimmickManager::DisplayableKeyCount() const {
  // Lamps are limited by _passcodeList as well, although they show no character, so that list must
  // have an entry for each usable key.
  return ChosenDisplay() == Display::Sprites ? _passcodeSpriteList.size() : _passcodeList.size();
}

void GimmickManager::RedrawPasscode(const std::vector<std::int32_t>& input) {
  // Runs over the display's positions, not the input's, so removed keys disappear: with 4
  // positions and the input {3, 1}, the last two return to their default.
  for (std::size_t position = 0; position < DisplaySize(); ++position) ShowPosition(position, input);
}

// The position must be below DisplaySize(), since the display lists are indexed without a further
// check.
void GimmickManager::ShowPosition(std::size_t position, const std::vector<std::int32_t>& input) {
  // A position shows its key when it has an input the display can show.
  const bool filled = position < input.size() && InRange(input[position], DisplayableKeyCount());
  // The 0 for an unfilled position is only a placeholder; the branches below do not use it as a
  // key.
  const std::size_t key = filled ? Index(input[position]) : 0;
  switch (ChosenDisplay()) {
    case Display::Labels:
      if (platform::TextMesh* label = _outputList[position].Get()) {
        label->text = filled ? _passcodeList[key] : _defaultPasscodeChar;
      }
      break;
    case Display::Sprites:
      if (platform::SpriteRenderer* sprite = _outputSpriteList[position].Get()) {
        sprite->sprite = filled ? _passcodeSpriteList[key] : _defaultPasscodeSprite;
      }
      break;
    case Display::Lamps:
      if (platform::GameObject* lamp = _inputLampList[position].Get(); lamp && lamp->ActiveSelf() != filled) {
        lamp->SetActive(filled);
      }
      break;
    case Display::None: break;
  }
}

// ---- gauge ----

void GimmickManager::UpdateGaugeScale(float gaugeValue) {
  // A gauge object takes precedence, and the indicators are then left untouched even if enabled.
  if (platform::Transform* gauge = _gimmickGauge.GetTransform()) {
    gauge->SetLocalScale(glm::vec3(gaugeValue, 1.0f, 1.0f));
    return;
  }
  if (!_useGimmickIndicators) return;
  // The index is compared with the value as a float: 3.0 lights objects 0, 1 and 2, while a share
  // such as 0.75 lights only object 0.
  for (std::size_t i = 0; i < _gimmickIndicators.size() && static_cast<float>(i) < gaugeValue; ++i) {
    if (platform::GameObject* indicator = _gimmickIndicators[i].Get(); indicator && !indicator->ActiveSelf()) {
      indicator->SetActive(true);
    }
  }
}

// UpdateGaugeScale can only switch indicators on, so showing a lower count requires this call
// first.
void GimmickManager::ResetGaugeScale() {
  if (platform::Transform* gauge = _gimmickGauge.GetTransform()) {
    gauge->SetLocalScale(glm::vec3(0.0f, 1.0f, 1.0f));
    return;
  }
  if (!_useGimmickIndicators) return;
  for (const auto& ref : _gimmickIndicators) {
    if (platform::GameObject* indicator = ref.Get(); indicator && indicator->ActiveSelf()) indicator->SetActive(false);
  }
}

bool GimmickManager::IsGaugeAvailable() const {
  if (_gimmickGauge) return true;
  // The flag alone is not enough; without objects in the list there is nothing to show progress
  // on.
  return _useGimmickIndicators && !_gimmickIndicators.empty();
}

// Returns a share of the answer even when indicators are in use, unlike GaugeValueFor.
float GimmickManager::GetGaugeValue() const {
  const std::vector<std::int32_t>* input = SavedInput();
  if (input == nullptr || input->empty()) return 0.0f;
  return GetGaugeValue(static_cast<int>(input->size()), static_cast<int>(_answerList.size()));
}

// The test avoids dividing by zero, and the casts keep the fraction: 3 of 4 gives 0.75, where
// integer division would give 0. An input longer than the answer gives more than 1.
float GimmickManager::GetGaugeValue(int inputCount, int answerCount) {
  if (inputCount <= 0 || answerCount <= 0) return 0.0f;
  return static_cast<float>(inputCount) / static_cast<float>(answerCount);
}

// ---- lamp ----

void GimmickManager::SetLampColor(const glm::vec4& color) {
  if (platform::MeshRenderer* lamp = _gimmickLampMesh.Get()) lamp->material.color = color;
}

void GimmickManager::ChangeLampColorForDefault() { SetLampColor(_defaultColor); }
void GimmickManager::ChangeLampColorForIncorrect() { SetLampColor(_incorrectColor); }
void GimmickManager::ChangeLampColorForCorrect() { SetLampColor(_correctColor); }

}  // namespace kestrova
