// The stage's progress: the lists of items, key events, system events,
// gimmicks and hints held in memory during play, their lookups and updates,
// and the two per-stage files they are written to whole after each change.
#include "stage/stage_progress.h"

#include <utility>

#include "constants/app_property.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "progress/global_records.h"
#include "progress/save_data_controller.h"

namespace kestrova {
namespace {

// Keys of the stage file ("f_" + stage id + ".es3") and the hint file.
using AppProperty::Define::FILE_NAME_HINTS;
using AppProperty::Define::STR_GIMMICKS;
using AppProperty::Define::STR_HINTS;
using AppProperty::Define::STR_ITEMS;
using AppProperty::Define::STR_KEY_EVENTS;
using AppProperty::Define::STR_ROOMS;
using AppProperty::Define::STR_SYSTEM_EVENTS;

// The first entry whose id (read by `idOf`) equals `id`.
template <class List, class IdOf>
auto* FindFirst(List& list, const std::string& id, IdOf idOf) {
  // The result points into the vector itself, so it is valid only until the list grows, shrinks or
  // is replaced.
  for (auto& entry : list) {
    if (idOf(entry) == id) return &entry;
  }
  // The cast gives null the same type as &entry, const or not according to the list; a bare
  // nullptr would make the deduced return types disagree. front() is not evaluated inside
  // decltype, so an empty list is fine.
  return static_cast<decltype(&list.front())>(nullptr);
}

void LogLookup(const char* label, const std::string& id, bool found) {
  KLOG_DEBUG("stage", "{}{}{}", label, id, found ? "　あり" : "　なし");
}

// Replaces `list` with the one stored under `key`, when `file` holds it.
template <class T>
void LoadListIfStored(const platform::SaveStore& store, std::string_view key, const std::string& file,
                      std::vector<T>& list) {
  // A missing file, a missing key or a value that yields nothing leaves the list as it was, which
  // right after Reset means empty.
  if (!store.FileExists(file) || !store.KeyExists(key, file)) return;
  if (std::optional<std::vector<T>> stored = store.Load<std::vector<T>>(key, file)) list = std::move(*stored);
}

// Writes `value` under `key` of `file`; nothing before the progress is bound.
template <class T>
void SaveTo(platform::SaveStore* store, std::string_view key, const T& value, const std::string& file) {
  // Before Reset the lists still change in memory; only the write is left out.
  if (store) store->Save(key, value, file);
}

}  // namespace

std::string StageProgress::StageFileName() const { return StageSaveFileName(_stageId); }

std::string StageProgress::HintFileName() const {
  // Stage id "12" gives "f_12_hints.es3", beside the stage file "f_12.es3".
  std::string name(AppProperty::Define::FILE_NAME_PREFIX);
  name += _stageId;
  name += FILE_NAME_HINTS;
  name += AppProperty::Define::FILE_NAME_EXTENSION;
  return name;
}

// Clearing every list keeps the former stage's entries from being written into the new stage's
// files, as each save writes a whole list. Nothing is read here: Load has to follow to bring back
// stored progress.
void StageProgress::Reset(platform::SaveStore& store, std::string stageId) {
  _objectActionItemList.clear();
  _saveItemList.clear();
  _saveKeyEventList.clear();
  _saveSystemEventList.clear();
  _saveGimmickList.clear();
  _saveHintList.clear();
  _saveRecordList.clear();
  _saveSendDataList.clear();
  _store = &store;
  _stageId = std::move(stageId);
}

void StageProgress::Load() {
  // Called before Reset, this leaves everything untouched.
  if (!_store) return;
  platform::SaveStore& store = *_store;
  const std::string stageFile = StageFileName();
  // Each list has its own key in the one stage file, so a file that lacks some of them still
  // restores the others.
  LoadListIfStored(store, STR_ITEMS, stageFile, _saveItemList);
  LoadListIfStored(store, STR_KEY_EVENTS, stageFile, _saveKeyEventList);
  LoadListIfStored(store, STR_SYSTEM_EVENTS, stageFile, _saveSystemEventList);
  LoadListIfStored(store, STR_GIMMICKS, stageFile, _saveGimmickList);
  // Unlocked hints outlive a restart of the stage: the hint file has its own name.
  LoadListIfStored(store, STR_HINTS, HintFileName(), _saveHintList);
  // The stage's hint table is built by the stage manager right after (HintItems).
  _saveRecordList = LoadRecordList(store);
  // The records and upload marks are read with the store alone, not with the stage's file names,
  // and replace what is held without a test for a stored key.
  _saveSendDataList = LoadSendDataList(store);
}

std::optional<std::string> StageProgress::LoadSavedRoomId() const {
  // Nothing comes back when the progress is unbound, the file or key is missing, or the value
  // can't be loaded. The room id is not kept in memory, so each call reads the store.
  if (!_store) return std::nullopt;
  const platform::SaveStore& store = *_store;
  const std::string file = StageFileName();
  if (!store.FileExists(file) || !store.KeyExists(STR_ROOMS, file)) return std::nullopt;
  return store.Load<std::string>(STR_ROOMS, file);
}

// ---- key events ----

SaveKeyEvent* StageProgress::KeyEventExistsInSaveData(const std::string& keyEventId) {
  // The pointer allows changes in place, but such a change reaches the file only with the next
  // save of this list. It must not be kept across an added entry.
  SaveKeyEvent* found = FindFirst(_saveKeyEventList, keyEventId, [](const SaveKeyEvent& e) { return e.keyEventId; });
  LogLookup("キーイベント：", keyEventId, found != nullptr);
  return found;
}

const SaveKeyEvent* StageProgress::KeyEventExistsInSaveData(const std::string& keyEventId) const {
  // Casting const away is sound here because the lookup only searches and logs; the caller gets
  // the entry back as const.
  return const_cast<StageProgress*>(this)->KeyEventExistsInSaveData(keyEventId);
}

SaveKeyEvent StageProgress::AddKeyEventInSaveData(const std::string& keyEventId, bool isExecuted, bool saveFile) {
  // Looking up first keeps one entry per id: a known id has its flag overwritten, an unknown one
  // is appended.
  SaveKeyEvent* entry = KeyEventExistsInSaveData(keyEventId);
  if (entry) {
    entry->isExecuted = isExecuted;
  } else {
    entry = &_saveKeyEventList.emplace_back(SaveKeyEvent{keyEventId, isExecuted});
  }
  // A copy is returned, so the caller's value stays valid when the list later grows.
  const SaveKeyEvent result = *entry;
  // The whole list is written, so earlier changes made with saveFile false reach the file here
  // too.
  if (saveFile) SaveTo(_store, STR_KEY_EVENTS, _saveKeyEventList, StageFileName());
  return result;
}

// Repeating it for the same id leaves a single entry with its flag at true.
void StageProgress::SaveProcessForKeyEvent(const std::string& eventId) { AddKeyEventInSaveData(eventId, true, true); }

// ---- system events ----

SaveSystemEvent* StageProgress::SystemEventExistsInSaveData(const std::string& systemEventId) {
  SaveSystemEvent* found =
      FindFirst(_saveSystemEventList, systemEventId, [](const SaveSystemEvent& e) { return e.systemEventId; });
  LogLookup("システムイベント：", systemEventId, found != nullptr);
  return found;
}

const SaveSystemEvent* StageProgress::SystemEventExistsInSaveData(const std::string& systemEventId) const {
  return const_cast<StageProgress*>(this)->SystemEventExistsInSaveData(systemEventId);
}

SaveSystemEvent StageProgress::AddSystemEventInSaveData(const std::string& systemEventId, bool isExecuted,
                                                       bool saveFile) {
  // Same update-or-append as for key events, so a system event id keeps one entry however often
  // its flag changes.
  SaveSystemEvent* entry = SystemEventExistsInSaveData(systemEventId);
  if (entry) {
    entry->isExecuted = isExecuted;
  } else {
    entry = &_saveSystemEventList.emplace_back(SaveSystemEvent{systemEventId, isExecuted});
  }
  const SaveSystemEvent result = *entry;
  if (saveFile) SaveProcessForSystemEvents();
  return result;
}

// Also lets a caller make several changes with saveFile false and then write them all at once.
void StageProgress::SaveProcessForSystemEvents() {
  SaveTo(_store, STR_SYSTEM_EVENTS, _saveSystemEventList, StageFileName());
}

// ---- gimmicks ----

SaveGimmick* StageProgress::GimmickExistsInSaveData(const std::string& gimmickId) {
  SaveGimmick* found = FindFirst(_saveGimmickList, gimmickId, [](const SaveGimmick& g) { return g.gimmickId; });
  LogLookup("ギミック：", gimmickId, found != nullptr);
  return found;
}

const SaveGimmick* StageProgress::GimmickExistsInSaveData(const std::string& gimmickId) const {
  return const_cast<StageProgress*>(this)->GimmickExistsInSaveData(gimmickId);
}

SaveGimmick StageProgress::AddGimmickInSaveData(const std::string& gimmickId, bool isExecuted, bool saveFile) {
  SaveGimmick* entry = GimmickExistsInSaveData(gimmickId);
  if (entry) {
    entry->isExecuted = isExecuted;
  } else {
    // Gimmicks make their own entries with an initial input (SaveProcessForGimmick).
    entry = &_saveGimmickList.emplace_back(SaveGimmick{gimmickId, {}, isExecuted});
  }
  const SaveGimmick result = *entry;
  // With false and null nothing is appended; the call only writes the list, which already holds
  // the change.
  if (saveFile) SaveProcessForGimmick(false, nullptr);
  return result;
}

void StageProgress::SaveProcessForGimmick(bool isAddition, const SaveGimmick* saveGimmick) {
  // Appends without looking for the id, so the caller must make sure there is no entry yet:
  // lookups return the first match and would never reach a second one. An addition with a null
  // entry just writes the list.
  if (isAddition && saveGimmick) _saveGimmickList.push_back(*saveGimmick);
  SaveTo(_store, STR_GIMMICKS, _saveGimmickList, StageFileName());
}

// ---- rooms and items ----

void StageProgress::SaveProcessForRoom(const std::string& roomId) {
  // A single string rather than a list: each save replaces the previous room, and LoadSavedRoomId
  // reads it back.
  SaveTo(_store, STR_ROOMS, roomId, StageFileName());
}

// Items are counted, not listed repeatedly: taking the same id twice leaves one entry, with a
// count of 1 and then 2. The returned copy holds the new count.
SaveItem StageProgress::AddItem(const std::string& itemId, bool saveFile) {
  SaveItem* entry = nullptr;
  for (SaveItem& item : _saveItemList) {
    if (item.itemId == itemId) {
      entry = &item;
      break;
    }
  }
  if (entry) {
    ++entry->itemCount;
  } else {
    _saveItemList.push_back(SaveItem{itemId, 1});
    // Taken after the append, since growing the vector can move its elements.
    entry = &_saveItemList.back();
  }
  const SaveItem result = *entry;
  if (saveFile) SaveProcessForItems();
  return result;
}

void StageProgress::SaveProcessForItems() { SaveTo(_store, STR_ITEMS, _saveItemList, StageFileName()); }

// ---- hints ----

bool StageProgress::IsHintUnlock(const std::string& hintId) const {
  // A hint without an entry counts as locked.
  const SaveHint* hint = FindFirst(_saveHintList, hintId, [](const SaveHint& h) { return h.hintId; });
  return hint && hint->unlockHint;
}

bool StageProgress::IsAnswerUnlock(const std::string& hintId) const {
  const SaveHint* hint = FindFirst(_saveHintList, hintId, [](const SaveHint& h) { return h.hintId; });
  return hint && hint->unlockAnswer;
}

void StageProgress::UnlockHint(const std::string& hintId) {
  // An empty id is ignored before anything is added or written.
  if (hintId.empty()) return;
  if (SaveHint* hint = FindFirst(_saveHintList, hintId, [](const SaveHint& h) { return h.hintId; })) {
    // Only the hint flag is set, so an answer already unlocked stays unlocked.
    hint->unlockHint = true;
  } else {
    // The answer of a new entry starts locked; UnlockAnswer needs this entry to exist.
    _saveHintList.push_back(SaveHint{hintId, true, false});
  }
  SaveProcessForHints();
}

void StageProgress::UnlockAnswer(const std::string& hintId) {
  if (hintId.empty()) return;
  // An answer is unlocked only after its hint: without an entry nothing changes.
  SaveHint* hint = FindFirst(_saveHintList, hintId, [](const SaveHint& h) { return h.hintId; });
  if (!hint) return;
  // Requires the entry, not its hint flag; repeating the call changes nothing but writes the file
  // again.
  hint->unlockAnswer = true;
  SaveProcessForHints();
}

void StageProgress::UnlockAllHintsAndAnswers(const std::vector<std::string>& hintTableIds) {
  // Entries whose ids are not in the table are dropped as well. A table of "h1", "" and "h2"
  // leaves two entries, in that order; an empty table leaves, and saves, an empty list.
  _saveHintList.clear();
  for (const std::string& hintId : hintTableIds) {
    if (!hintId.empty()) _saveHintList.push_back(SaveHint{hintId, true, true});
  }
  SaveProcessForHints();
}

void StageProgress::SaveProcessForHints() {
  // Goes to the hint file, so writing hints never touches the stage file that holds the other
  // lists.
  SaveTo(_store, STR_HINTS, _saveHintList, HintFileName());
}

// ---- object actions ----

ObjectActionItem* StageProgress::GetObjectActionItem(const std::string& actionId) {
  // The pointer is into the list that MutableObjectActionItems exposes, so it becomes invalid once
  // actions are added or erased there. Null means the action has no record.
  for (ObjectActionItem& action : _objectActionItemList) {
    if (action.actionId == actionId) return &action;
  }
  return nullptr;
}

}  // namespace kestrova
