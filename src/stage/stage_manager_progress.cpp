// The stage's progress: the lists of items, key events, system events,
// gimmicks and hints held in memory during play, their lookups and updates,
// and the two per-stage files they are written to whole after each change.
#include "stage/stage_manager.h"

#include "constants/app_property.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "progress/global_records.h"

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
  for (auto& entry : list) {
    if (idOf(entry) == id) return &entry;
  }
  return static_cast<decltype(&list.front())>(nullptr);
}

void LogLookup(const char* label, const std::string& id, bool found) {
  KLOG_DEBUG("stage", "{}{}{}", label, id, found ? "　あり" : "　なし");
}

// Replaces `list` with the one stored under `key`, when `file` holds it.
template <class T>
void LoadListIfStored(const platform::SaveStore& store, std::string_view key, const std::string& file,
                      std::vector<T>& list) {
  if (!store.FileExists(file) || !store.KeyExists(key, file)) return;
  if (std::optional<std::vector<T>> stored = store.Load<std::vector<T>>(key, file)) list = std::move(*stored);
}

}  // namespace

std::string StageManager::StageFileName() const { return StageSaveFileName(_seriesAndStageId); }

std::string StageManager::HintFileName() const {
  std::string name(AppProperty::Define::FILE_NAME_PREFIX);
  name += _seriesAndStageId;
  name += FILE_NAME_HINTS;
  name += AppProperty::Define::FILE_NAME_EXTENSION;
  return name;
}

void StageManager::InitProcess() {
  _objectActionItemList.clear();
  _saveItemList.clear();
  _saveKeyEventList.clear();
  _saveSystemEventList.clear();
  _saveGimmickList.clear();
  _saveHintList.clear();
  _saveRecordList.clear();
  _saveSendDataList.clear();
  _currentSceneName = GetEngine().ActiveSceneName();
  _seriesAndStageId.clear();
  _seriesAndStageId.reserve(64);
  _seriesAndStageId = _currentSceneName;
}

void StageManager::LoadProcess() {
  platform::SaveStore& store = GetEngine().Saves();
  const std::string stageFile = StageFileName();
  LoadListIfStored(store, STR_ITEMS, stageFile, _saveItemList);
  LoadListIfStored(store, STR_KEY_EVENTS, stageFile, _saveKeyEventList);
  LoadListIfStored(store, STR_SYSTEM_EVENTS, stageFile, _saveSystemEventList);
  LoadListIfStored(store, STR_GIMMICKS, stageFile, _saveGimmickList);
  // Unlocked hints outlive a restart of the stage: the hint file has its own name.
  LoadListIfStored(store, STR_HINTS, HintFileName(), _saveHintList);
  // The stage's hint table is built here once the hint screen exists.
  _saveRecordList = LoadRecordList(store);
  _saveSendDataList = LoadSendDataList(store);
  RefreshItemListView();
  HideRoomName();
}

std::optional<std::string> StageManager::LoadSavedRoomId() const {
  const platform::SaveStore& store = GetEngine().Saves();
  const std::string file = StageFileName();
  if (!store.FileExists(file) || !store.KeyExists(STR_ROOMS, file)) return std::nullopt;
  return store.Load<std::string>(STR_ROOMS, file);
}

// ---- key events ----

SaveKeyEvent* StageManager::KeyEventExistsInSaveData(const std::string& keyEventId) {
  SaveKeyEvent* found = FindFirst(_saveKeyEventList, keyEventId, [](const SaveKeyEvent& e) { return e.keyEventId; });
  LogLookup("キーイベント：", keyEventId, found != nullptr);
  return found;
}

const SaveKeyEvent* StageManager::KeyEventExistsInSaveData(const std::string& keyEventId) const {
  return const_cast<StageManager*>(this)->KeyEventExistsInSaveData(keyEventId);
}

SaveKeyEvent StageManager::AddKeyEventInSaveData(const std::string& keyEventId, bool isExecuted, bool saveFile) {
  SaveKeyEvent* entry = KeyEventExistsInSaveData(keyEventId);
  if (entry) {
    entry->isExecuted = isExecuted;
  } else {
    entry = &_saveKeyEventList.emplace_back(SaveKeyEvent{keyEventId, isExecuted});
  }
  const SaveKeyEvent result = *entry;
  if (saveFile) GetEngine().Saves().Save(STR_KEY_EVENTS, _saveKeyEventList, StageFileName());
  return result;
}

void StageManager::SaveProcessForKeyEvent(const std::string& eventId) { AddKeyEventInSaveData(eventId, true, true); }

// ---- system events ----

SaveSystemEvent* StageManager::SystemEventExistsInSaveData(const std::string& systemEventId) {
  SaveSystemEvent* found =
      FindFirst(_saveSystemEventList, systemEventId, [](const SaveSystemEvent& e) { return e.systemEventId; });
  LogLookup("システムイベント：", systemEventId, found != nullptr);
  return found;
}

const SaveSystemEvent* StageManager::SystemEventExistsInSaveData(const std::string& systemEventId) const {
  return const_cast<StageManager*>(this)->SystemEventExistsInSaveData(systemEventId);
}

SaveSystemEvent StageManager::AddSystemEventInSaveData(const std::string& systemEventId, bool isExecuted,
                                                       bool saveFile) {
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

void StageManager::SaveProcessForSystemEvents() {
  GetEngine().Saves().Save(STR_SYSTEM_EVENTS, _saveSystemEventList, StageFileName());
}

// ---- gimmicks ----

SaveGimmick* StageManager::GimmickExistsInSaveData(const std::string& gimmickId) {
  SaveGimmick* found = FindFirst(_saveGimmickList, gimmickId, [](const SaveGimmick& g) { return g.gimmickId; });
  LogLookup("ギミック：", gimmickId, found != nullptr);
  return found;
}

const SaveGimmick* StageManager::GimmickExistsInSaveData(const std::string& gimmickId) const {
  return const_cast<StageManager*>(this)->GimmickExistsInSaveData(gimmickId);
}

SaveGimmick StageManager::AddGimmickInSaveData(const std::string& gimmickId, bool isExecuted, bool saveFile) {
  SaveGimmick* entry = GimmickExistsInSaveData(gimmickId);
  if (entry) {
    entry->isExecuted = isExecuted;
  } else {
    // Gimmicks make their own entries with an initial input (SaveProcessForGimmick).
    entry = &_saveGimmickList.emplace_back(SaveGimmick{gimmickId, {}, isExecuted});
  }
  const SaveGimmick result = *entry;
  if (saveFile) SaveProcessForGimmick(false, nullptr);
  return result;
}

void StageManager::SaveProcessForGimmick(bool isAddition, const SaveGimmick* saveGimmick) {
  if (isAddition && saveGimmick) _saveGimmickList.push_back(*saveGimmick);
  GetEngine().Saves().Save(STR_GIMMICKS, _saveGimmickList, StageFileName());
}

// ---- rooms and items ----

void StageManager::SaveProcessForRoom(const std::string& roomId) {
  GetEngine().Saves().Save(STR_ROOMS, roomId, StageFileName());
}

void StageManager::SaveProcessForItems() { GetEngine().Saves().Save(STR_ITEMS, _saveItemList, StageFileName()); }

// ---- hints ----

bool StageManager::IsHintUnlock(const std::string& hintId) const {
  const SaveHint* hint = FindFirst(_saveHintList, hintId, [](const SaveHint& h) { return h.hintId; });
  return hint && hint->unlockHint;
}

bool StageManager::IsAnswerUnlock(const std::string& hintId) const {
  const SaveHint* hint = FindFirst(_saveHintList, hintId, [](const SaveHint& h) { return h.hintId; });
  return hint && hint->unlockAnswer;
}

void StageManager::UnlockHint(const std::string& hintId) {
  if (hintId.empty()) return;
  if (SaveHint* hint = FindFirst(_saveHintList, hintId, [](const SaveHint& h) { return h.hintId; })) {
    hint->unlockHint = true;
  } else {
    _saveHintList.push_back(SaveHint{hintId, true, false});
  }
  SaveProcessForHints();
}

void StageManager::UnlockAnswer(const std::string& hintId) {
  if (hintId.empty()) return;
  // An answer is unlocked only after its hint: without an entry nothing changes.
  SaveHint* hint = FindFirst(_saveHintList, hintId, [](const SaveHint& h) { return h.hintId; });
  if (!hint) return;
  hint->unlockAnswer = true;
  SaveProcessForHints();
}

void StageManager::UnlockAllHintsAndAnswers(const std::vector<std::string>& hintTableIds) {
  _saveHintList.clear();
  for (const std::string& hintId : hintTableIds) {
    if (!hintId.empty()) _saveHintList.push_back(SaveHint{hintId, true, true});
  }
  SaveProcessForHints();
}

void StageManager::SaveProcessForHints() {
  GetEngine().Saves().Save(STR_HINTS, _saveHintList, HintFileName());
}

}  // namespace kestrova
