/*
 * Loads and saves the global records through the save store and edits loaded lists in memory.
 * Single records go through a fresh load, change and save on each update, so no state is kept here
 * between calls. The list helpers, such as EarnRecord and AppendUnlockedMission, touch only the
 * caller's vector, and their changes reach the file when the caller passes that vector to the
 * matching save function. Lookups by id share one linear search that hands back a pointer into the
 * vector.
 */
#include "progress/global_records.h"

#include <algorithm>

#include "constants/app_property.h"
#include "platform/log.h"
#include "platform/save_store.h"

namespace kestrova {
namespace {

namespace Define = AppProperty::Define;
using platform::SaveStore;

constexpr std::string_view kDeviceLanguageJapanese = "Japanese";

// Lower-cases ASCII letters; other bytes are kept as they are.
std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  // Works by plain character arithmetic instead of std::tolower, so the locale has no influence:
  // 'S' is 83, and 83 - 65 + 97 gives 115, which is 's'.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

template <class T>
std::vector<T> LoadList(const SaveStore& store, std::string_view key, std::string_view file) {
  // A missing file or key reads as nullopt without an error: the list is empty.
  return store.Load<std::vector<T>>(key, file).value_or(std::vector<T>{});
}

// The id field comes in as a member pointer, so the same search serves records, missions and
// upload flags. With duplicate ids the earliest entry wins and later ones stay out of reach.
template <class T>
T* FindFirst(std::vector<T>& list, std::string T::*id, std::string_view wanted) {
  auto it = std::find_if(list.begin(), list.end(), [&](const T& entry) { return entry.*id == wanted; });
  return it == list.end() ? nullptr : &*it;
}

template <class T>
const T* FindFirst(const std::vector<T>& list, std::string T::*id, std::string_view wanted) {
  auto it = std::find_if(list.begin(), list.end(), [&](const T& entry) { return entry.*id == wanted; });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

// ---- first run --------------------------------------------------------------

bool EnsureSystemRecord(SaveStore& store) {
  // Tests for the file, not for a readable record: an existing file that cannot be read is kept,
  // and LoadSystem answers with defaults for it.
  if (store.FileExists(Define::FILE_NAME_SYSTEM)) return false;
  KLOG_DEBUG("progress", "creating the system record");
  return SaveSystemRecord(store, SaveSystem{});
}

bool EnsureConfigRecord(SaveStore& store, const platform::DeviceInfo& device) {
  if (store.FileExists(Define::FILE_NAME_CONFIG)) return false;
  SaveConfig config;
  const std::string language = device.SystemLanguage();
  // The comparison is exact, so any other text, an empty one included, selects English.
  if (language != kDeviceLanguageJapanese) config.configLanguage = LanguageValue::EN;
  KLOG_DEBUG("progress", "creating the settings record for device language \"{}\"", language);
  return SaveConfigRecord(store, config);
}

// ---- the system record ------------------------------------------------------

SaveSystem LoadSystem(const SaveStore& store) {
  // The default is only returned, not stored; it reaches the file when a caller saves it.
  return store.Load<SaveSystem>(Define::STR_SYSTEM, Define::FILE_NAME_SYSTEM).value_or(SaveSystem{});
}

bool SaveSystemRecord(SaveStore& store, const SaveSystem& system) {
  return store.Save(Define::STR_SYSTEM, system, Define::FILE_NAME_SYSTEM);
}

// With 100 coins, a price of 30 saves 70, a price of 100 saves 0 and a price of 101 fails. A price
// of 0 succeeds and still writes the record. A negative price is refused because subtracting -5
// would raise the balance to 105.
bool PayCoins(SaveStore& store, int price) {
  if (price < 0) return false;
  SaveSystem system = LoadSystem(store);
  if (system.systemMyCoins < price) return false;
  system.systemMyCoins -= price;
  return SaveSystemRecord(store, system);
}

bool UpdateSystem(SaveStore& store, const std::function<void(SaveSystem&)>& change) {
  SaveSystem system = LoadSystem(store);
  // Calling an empty std::function throws, so without a change the record is simply saved back as
  // loaded.
  if (change) change(system);
  return SaveSystemRecord(store, system);
}

// ---- the settings record ----------------------------------------------------

std::optional<SaveConfig> LoadConfig(const SaveStore& store) {
  return store.Load<SaveConfig>(Define::STR_CONFIG, Define::FILE_NAME_CONFIG);
}

bool SaveConfigRecord(SaveStore& store, const SaveConfig& config) {
  return store.Save(Define::STR_CONFIG, config, Define::FILE_NAME_CONFIG);
}

bool UpdateConfig(SaveStore& store, const std::function<void(SaveConfig&)>& change) {
  std::optional<SaveConfig> loaded = LoadConfig(store);
  SaveConfig config;
  if (loaded) {
    config = *loaded;
  } else {
    // Set before the change runs, so a change that picks a language still has the last word.
    config.configLanguage = LanguageValue::EN;
  }
  if (change) change(config);
  return SaveConfigRecord(store, config);
}

// Falls back to the same language UpdateConfig starts from, so what is shown and what is later
// written agree for an unreadable record.
LanguageValue LoadConfigLanguage(const SaveStore& store) {
  std::optional<SaveConfig> config = LoadConfig(store);
  return config ? config->configLanguage : LanguageValue::EN;
}

bool IsEnglish(const SaveStore& store) { return LoadConfigLanguage(store) == LanguageValue::EN; }

// ---- the lists --------------------------------------------------------------

std::vector<SaveRecord> LoadRecordList(const SaveStore& store) {
  return LoadList<SaveRecord>(store, Define::STR_RECORDS, Define::FILE_NAME_RECORDS);
}

std::vector<SaveMission> LoadMissionList(const SaveStore& store) {
  return LoadList<SaveMission>(store, Define::STR_MISSION, Define::FILE_NAME_MISSION);
}

std::vector<SaveSendData> LoadSendDataList(const SaveStore& store) {
  return LoadList<SaveSendData>(store, Define::STR_SEND_DATAS, Define::FILE_NAME_SEND_DATAS);
}

bool SaveRecordList(SaveStore& store, const std::vector<SaveRecord>& records) {
  return store.Save(Define::STR_RECORDS, records, Define::FILE_NAME_RECORDS);
}

bool SaveMissionList(SaveStore& store, const std::vector<SaveMission>& missions) {
  return store.Save(Define::STR_MISSION, missions, Define::FILE_NAME_MISSION);
}

bool SaveSendDataList(SaveStore& store, const std::vector<SaveSendData>& sendDatas) {
  return store.Save(Define::STR_SEND_DATAS, sendDatas, Define::FILE_NAME_SEND_DATAS);
}

SaveRecord* FindRecord(std::vector<SaveRecord>& records, std::string_view recordId) {
  return FindFirst(records, &SaveRecord::recordId, recordId);
}

const SaveRecord* FindRecord(const std::vector<SaveRecord>& records, std::string_view recordId) {
  return FindFirst(records, &SaveRecord::recordId, recordId);
}

SaveMission* FindMission(std::vector<SaveMission>& missions, std::string_view missionId) {
  return FindFirst(missions, &SaveMission::missionId, missionId);
}

const SaveMission* FindMission(const std::vector<SaveMission>& missions, std::string_view missionId) {
  return FindFirst(missions, &SaveMission::missionId, missionId);
}

SaveSendData* FindSendData(std::vector<SaveSendData>& sendDatas, std::string_view stageId) {
  return FindFirst(sendDatas, &SaveSendData::sendDataId, stageId);
}

const SaveSendData* FindSendData(const std::vector<SaveSendData>& sendDatas, std::string_view stageId) {
  return FindFirst(sendDatas, &SaveSendData::sendDataId, stageId);
}

bool IsRecordEarned(const std::vector<SaveRecord>& records, std::string_view recordId) {
  const SaveRecord* record = FindRecord(records, recordId);
  // Finding an entry is not enough, since one can exist with unlockRecord still false.
  return record != nullptr && record->unlockRecord;
}

// Does not look for an existing entry with this id. The caller has to check first, because
// FindMission would keep returning the older one. The returned reference is valid only until the
// list grows again.
SaveMission& AppendUnlockedMission(std::vector<SaveMission>& missions, const std::string& missionId,
                                   const std::string& localNow) {
  SaveMission mission;
  mission.missionId = missionId;
  mission.unlockMission = true;
  mission.receivedReward = false;
  mission.missionGetDate = localNow;
  return missions.emplace_back(std::move(mission));
}

// As with missions, duplicates are not checked here and the reference does not outlive the next
// growth of the list.
SaveSendData& AppendSendData(std::vector<SaveSendData>& sendDatas, const std::string& stageId) {
  SaveSendData sendData;
  sendData.sendDataId = stageId;
  return sendDatas.emplace_back(std::move(sendData));
}

// ---- earned records ---------------------------------------------------------

std::string StageClearRecordId(std::string_view stageId) {
  return ToLowerAscii(stageId) + std::string(AppProperty::DEFINE_RECORDS::STR_RECORDS_STAGE_CLEAR_SUFFIX);
}

// Only the stage id is lower-cased. A badge id given as "Badge003" would yield "stage01_Badge003",
// which the case-sensitive lookup does not match with "stage01_badge003".
std::string BadgeRecordId(std::string_view stageId, std::string_view badgeId) {
  return ToLowerAscii(stageId) + "_" + std::string(badgeId);
}

bool EarnRecord(std::vector<SaveRecord>& records, const std::string& recordId, const std::string& localNow) {
  if (recordId.empty()) return false;
  SaveRecord* record = FindRecord(records, recordId);
  if (record == nullptr) {
    // Growing the vector can move its storage, so pointers obtained from FindRecord before this
    // call may no longer be valid.
    record = &records.emplace_back();
    record->recordId = recordId;
    record->recordGetDate = localNow;
  }
  // These flags are set for found and new entries alike: earning a record again marks it as new
  // once more and makes it count as not yet uploaded.
  record->unlockRecord = true;
  record->unlockNewForStageResult = true;
  record->unlockNewForBadgeCollection = true;
  record->sendCompletedForDataServer = false;
  return true;
}

}  // namespace kestrova
