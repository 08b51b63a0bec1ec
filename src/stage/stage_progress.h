// The progress of the stage being played: the lists of items, key events,
// system events, gimmicks and hints, the records and their upload marks,
// and the object actions (in memory only, never saved); their lookups and
// updates, the two per-stage files they are written to whole after each
// change, and the condition language of stage content, which reads only
// these lists.
//
// The stage hub owns one and forwards its operations under the same names;
// components that only test conditions reach it through FindStageProgress.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "constants/app_property.h"
#include "progress/save_records.h"
#include "stage/stage_records.h"
#include "stage/stage_save_records.h"

namespace kestrova {

namespace platform {
class Engine;
class SaveStore;
}  // namespace platform

class StageProgress {
 public:
  // ---- the stage and its files (stage_progress.cpp) ----
  // Forgets every list and binds the progress to the files of `stageId` in
  // `store` (the engine's, which outlives the stage). Until it is bound the
  // progress writes nothing.
  void Reset(platform::SaveStore& store, std::string stageId);
  // Reads back the lists the stage's files hold, and the records.
  void Load();
  // The saved room id, when the stage file holds one.
  std::optional<std::string> LoadSavedRoomId() const;
  std::string StageFileName() const;  // "f_" + stage id + ".es3"
  std::string HintFileName() const;   // "f_" + stage id + "_hints.es3"

  // ---- key events, system events, gimmicks ----
  SaveKeyEvent* KeyEventExistsInSaveData(const std::string& keyEventId);
  const SaveKeyEvent* KeyEventExistsInSaveData(const std::string& keyEventId) const;
  SaveKeyEvent AddKeyEventInSaveData(const std::string& keyEventId, bool isExecuted, bool saveFile);
  SaveSystemEvent* SystemEventExistsInSaveData(const std::string& systemEventId);
  const SaveSystemEvent* SystemEventExistsInSaveData(const std::string& systemEventId) const;
  SaveSystemEvent AddSystemEventInSaveData(const std::string& systemEventId, bool isExecuted, bool saveFile);
  SaveGimmick* GimmickExistsInSaveData(const std::string& gimmickId);
  const SaveGimmick* GimmickExistsInSaveData(const std::string& gimmickId) const;
  SaveGimmick AddGimmickInSaveData(const std::string& gimmickId, bool isExecuted, bool saveFile);
  void SaveProcessForKeyEvent(const std::string& eventId);
  void SaveProcessForSystemEvents();
  void SaveProcessForGimmick(bool isAddition, const SaveGimmick* saveGimmick);

  // ---- rooms and items ----
  void SaveProcessForRoom(const std::string& roomId);
  // One more of `itemId` (a new entry with a count of one the first time).
  SaveItem AddItem(const std::string& itemId, bool saveFile);
  void SaveProcessForItems();

  // ---- hints ----
  bool IsHintUnlock(const std::string& hintId) const;
  bool IsAnswerUnlock(const std::string& hintId) const;
  void UnlockHint(const std::string& hintId);
  void UnlockAnswer(const std::string& hintId);
  // Replaces the hint list with every id of the stage's hint table, in table
  // order (empty ids skipped), hint and answer unlocked; saves "hints".
  void UnlockAllHintsAndAnswers(const std::vector<std::string>& hintTableIds);
  void SaveProcessForHints();

  // ---- object actions ----
  ObjectActionItem* GetObjectActionItem(const std::string& actionId);

  // ---- the lists ----
  const std::vector<SaveItem>& SaveItemList() const { return _saveItemList; }
  const std::vector<SaveKeyEvent>& SaveKeyEventList() const { return _saveKeyEventList; }
  const std::vector<SaveSystemEvent>& SaveSystemEventList() const { return _saveSystemEventList; }
  const std::vector<SaveGimmick>& SaveGimmickList() const { return _saveGimmickList; }
  const std::vector<SaveHint>& SaveHintList() const { return _saveHintList; }
  const std::vector<SaveRecord>& SaveRecordList() const { return _saveRecordList; }
  const std::vector<ObjectActionItem>& ObjectActionItems() const { return _objectActionItemList; }
  std::vector<SaveItem>& MutableSaveItemList() { return _saveItemList; }
  std::vector<SaveGimmick>& MutableSaveGimmickList() { return _saveGimmickList; }
  std::vector<SaveRecord>& SaveRecordList() { return _saveRecordList; }
  std::vector<SaveSendData>& SaveSendDataList() { return _saveSendDataList; }
  std::vector<ObjectActionItem>& MutableObjectActionItems() { return _objectActionItemList; }

  // ---- conditions (stage_progress_conditions.cpp) ----
  bool IsAvailableActionItem(const std::string& actionId) const;
  bool IsExecutedEvent(const std::string& eventId) const;
  bool CheckAndOrLockRestrictItem(bool useAndOrLockRestrictEnableList,
                                  const std::vector<AndOrLockRestrictListItem>& andOrLockRestrictEnableList,
                                  bool useAndAllRestrictEnableList,
                                  const std::vector<std::string>& andAllRestrictEnableList) const;
  // The same with an entry's four restriction fields.
  bool CheckAndOrLockRestrictItem(const TouchEventItem& item) const;
  // Kinds of event ids, told by prefix and tested in this order.
  static constexpr std::string_view PREFIX_GIMMICK = AppProperty::PREFIX::GIMMICK;
  static constexpr std::string_view PREFIX_KEY_EVENT = AppProperty::PREFIX::KEY_EVENT;
  static constexpr std::string_view PREFIX_SYSTEM_EVENT = AppProperty::PREFIX::SYSTEM_EVENT;
  static constexpr std::string_view PREFIX_OBJECT_ACTION = AppProperty::PREFIX::OBJECT_ACTION;
  // Whether `eventId` is at least as long as `prefix` and begins with it.
  static bool HasPrefix(std::string_view eventId, std::string_view prefix);

 private:
  // Conditions: the saved isExecuted of a gimmick, key-event or system-event
  // id (false when it has no entry); nothing for an id of another kind.
  std::optional<bool> SavedExecutedState(const std::string& eventId) const;

  platform::SaveStore* _store = nullptr;  // not owned; null until Reset
  std::string _stageId;

  std::vector<SaveItem> _saveItemList;
  std::vector<SaveKeyEvent> _saveKeyEventList;
  std::vector<SaveSystemEvent> _saveSystemEventList;
  std::vector<SaveGimmick> _saveGimmickList;
  std::vector<SaveHint> _saveHintList;
  std::vector<SaveRecord> _saveRecordList;
  std::vector<SaveSendData> _saveSendDataList;
  std::vector<ObjectActionItem> _objectActionItemList;
};

// The progress of the loaded stage's hub; null (the hub lookup logs why)
// when no stage is loaded.
StageProgress* FindStageProgress(platform::Engine& engine);

}  // namespace kestrova
