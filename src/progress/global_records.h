// Reading and writing the global save records.
//
// Single records (system, settings) are never cached: every reader loads them
// from their file and every writer loads, changes and saves back in one step
// (UpdateSystem / UpdateConfig). Lists (records, missions, upload flags) are
// loaded whole by the controller that edits them and saved whole after each
// change.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "progress/save_records.h"

namespace kestrova {

namespace platform {
class SaveStore;
}

// ---- first run --------------------------------------------------------------

// Saves a default SaveSystem when "f_system.es3" does not exist yet.
// True when it created the file.
bool EnsureSystemRecord(platform::SaveStore& store);

// Saves a default SaveConfig when "f_config.es3" does not exist yet, in
// Japanese when the device language is "Japanese" and in English otherwise.
// An existing file is left as it is. True when it created the file.
bool EnsureConfigRecord(platform::SaveStore& store, const platform::DeviceInfo& device);

// ---- the system record ------------------------------------------------------

// The stored record, or a default one when it is missing or unreadable.
SaveSystem LoadSystem(const platform::SaveStore& store);
// Replaces the stored record. False (logged by the store) when nothing was saved.
bool SaveSystemRecord(platform::SaveStore& store, const SaveSystem& system);
// Load, change, save back. The change sees every earlier saved change.
bool UpdateSystem(platform::SaveStore& store, const std::function<void(SaveSystem&)>& change);

// Takes `price` coins from the balance when it suffices and saves the
// record; false (nothing taken) when the balance is too small, the price is
// negative or the record could not be saved.
bool PayCoins(platform::SaveStore& store, int price);

// ---- the settings record ----------------------------------------------------

// The stored record; nullopt when it is missing or cannot be read.
std::optional<SaveConfig> LoadConfig(const platform::SaveStore& store);
bool SaveConfigRecord(platform::SaveStore& store, const SaveConfig& config);
// Load, change, save back. A record that cannot be read is replaced, starting
// from the defaults in English (the language an unreadable record counts as).
bool UpdateConfig(platform::SaveStore& store, const std::function<void(SaveConfig&)>& change);

// The stored language; EN when the settings record cannot be read.
LanguageValue LoadConfigLanguage(const platform::SaveStore& store);
// Whether bilingual texts are shown in English: the language is EN or the
// settings record cannot be read.
bool IsEnglish(const platform::SaveStore& store);

// ---- the lists --------------------------------------------------------------

// The stored list; empty when its file or key is missing (or unreadable).
std::vector<SaveRecord> LoadRecordList(const platform::SaveStore& store);
std::vector<SaveMission> LoadMissionList(const platform::SaveStore& store);
std::vector<SaveSendData> LoadSendDataList(const platform::SaveStore& store);

// Writes the whole list under its key. False (logged) when nothing was saved.
bool SaveRecordList(platform::SaveStore& store, const std::vector<SaveRecord>& records);
bool SaveMissionList(platform::SaveStore& store, const std::vector<SaveMission>& missions);
bool SaveSendDataList(platform::SaveStore& store, const std::vector<SaveSendData>& sendDatas);

// The first entry whose id equals `id` (case-sensitive); null when none.
// The pointer is valid until the list changes size.
SaveRecord* FindRecord(std::vector<SaveRecord>& records, std::string_view recordId);
const SaveRecord* FindRecord(const std::vector<SaveRecord>& records, std::string_view recordId);
SaveMission* FindMission(std::vector<SaveMission>& missions, std::string_view missionId);
const SaveMission* FindMission(const std::vector<SaveMission>& missions, std::string_view missionId);
SaveSendData* FindSendData(std::vector<SaveSendData>& sendDatas, std::string_view stageId);
const SaveSendData* FindSendData(const std::vector<SaveSendData>& sendDatas, std::string_view stageId);

// Whether the first record with that id is earned; false when there is none.
bool IsRecordEarned(const std::vector<SaveRecord>& records, std::string_view recordId);

// Appends an unlocked mission entry (reward not yet received) created at `localNow`.
SaveMission& AppendUnlockedMission(std::vector<SaveMission>& missions, const std::string& missionId,
                                   const std::string& localNow);
// Appends the upload flags of a stage, all still false.
SaveSendData& AppendSendData(std::vector<SaveSendData>& sendDatas, const std::string& stageId);

// ---- earned records ---------------------------------------------------------

// "stage01_clear" for stage "Stage01": the stage id in lower case + "_clear".
std::string StageClearRecordId(std::string_view stageId);
// "stage01_badge003" for stage "Stage01" and the gold badge.
std::string BadgeRecordId(std::string_view stageId, std::string_view badgeId);

// Earns `recordId`: sets the earned and both "new" flags and clears the
// upload flag of its first entry, or appends a new entry dated `localNow`.
// An entry earned again keeps its first date. Nothing for an empty id (false).
// The caller saves the list.
bool EarnRecord(std::vector<SaveRecord>& records, const std::string& recordId, const std::string& localNow);

}  // namespace kestrova
