// Missions: authored goals with a coin reward, and the rules over the saved
// mission list ("mission" in "f_mission.es3") that both scenes' mission
// screens share. A mission is unlocked when its goal is met (every listed
// record earned, a new day for the daily login, a review or share asked for)
// and its coins are collected once; saved entries are never removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields_fwd.h"
#include "progress/save_records.h"

namespace kestrova {

namespace platform {
class SaveStore;
}

// The kind of a mission; it decides the icons of its cell.
enum class MissionType : std::int32_t {
  MISSION_DAILY = 0,
  MISSION_LIMITED = 1,
  MISSION_STAGE_CLEAR = 2,
  MISSION_GOLD_BADGE = 3,
  MISSION_SILVER_BADGE = 4,
  MISSION_BRONZE_BADGE = 5,
  MISSION_REVIEW = 6,
  MISSION_SHARE = 7,
};

enum class MissionStatus : std::int32_t {
  LOCKED = 0,
  UNLOCKED = 1,  // goal met, coins not yet collected
  REWARD_RECEIVED = 2,
};

}  // namespace kestrova

KESTROVA_ENUM_NAMES(kestrova::MissionType, {"MISSION_DAILY", kestrova::MissionType::MISSION_DAILY},
                    {"MISSION_LIMITED", kestrova::MissionType::MISSION_LIMITED},
                    {"MISSION_STAGE_CLEAR", kestrova::MissionType::MISSION_STAGE_CLEAR},
                    {"MISSION_GOLD_BADGE", kestrova::MissionType::MISSION_GOLD_BADGE},
                    {"MISSION_SILVER_BADGE", kestrova::MissionType::MISSION_SILVER_BADGE},
                    {"MISSION_BRONZE_BADGE", kestrova::MissionType::MISSION_BRONZE_BADGE},
                    {"MISSION_REVIEW", kestrova::MissionType::MISSION_REVIEW},
                    {"MISSION_SHARE", kestrova::MissionType::MISSION_SHARE})
KESTROVA_ENUM_NAMES(kestrova::MissionStatus, {"LOCKED", kestrova::MissionStatus::LOCKED},
                    {"UNLOCKED", kestrova::MissionStatus::UNLOCKED},
                    {"REWARD_RECEIVED", kestrova::MissionStatus::REWARD_RECEIVED})

namespace kestrova {

// One authored mission, in display order on the mission screen.
struct MissionItem {
  std::string missionId;
  std::string missionTitleJP;
  std::string missionTitleEN;
  std::int32_t missionCoin = 0;
  MissionType missionType = MissionType::MISSION_DAILY;
  // Records that must all be earned to unlock it; empty for missions
  // unlocked otherwise (daily login, review, share).
  std::vector<std::string> missionRecordIdList;

  template <class V>
  void Fields(V& v) {
    v("missionId", missionId);
    v("missionTitleJP", missionTitleJP);
    v("missionTitleEN", missionTitleEN);
    v("missionCoin", missionCoin);
    v("missionType", missionType);
    v("missionRecordIdList", missionRecordIdList);
  }
};

// What a cell shows of one authored mission.
struct MissionData {
  std::string missionId;
  std::string missionTitle;  // current language; English with no-break spaces
  std::int32_t missionCoin = 0;
  MissionType missionType = MissionType::MISSION_DAILY;
  MissionStatus missionStatus = MissionStatus::LOCKED;
};

// ---- status of an id in the saved list ----------------------------------------

// The first saved entry with the id is unlocked.
bool IsMissionUnlocked(const std::vector<SaveMission>& missions, std::string_view missionId);
// The first unlocked entry with the id has its reward; false when none is unlocked.
bool IsMissionRewardReceived(const std::vector<SaveMission>& missions, std::string_view missionId);
MissionStatus MissionStatusOf(const std::vector<SaveMission>& missions, std::string_view missionId);

// ---- changes to the list (the caller saves) -------------------------------------

// Unlocks the id: its first entry again (reward not received, so a mission
// collected before can be collected again), or a new entry dated `localNow`.
// Nothing for an empty id (false).
bool UnlockMissionEntry(std::vector<SaveMission>& missions, const std::string& missionId, const std::string& localNow);
// Both flags of the first entry off; false when there is none.
bool ResetMissionEntry(std::vector<SaveMission>& missions, std::string_view missionId);

// Authored missions, in order, not yet unlocked, with a record list all of
// whose records are earned.
std::vector<std::string> MissionsCompletedByRecords(const std::vector<MissionItem>& items,
                                                    const std::vector<SaveMission>& missions,
                                                    const std::vector<SaveRecord>& records);

// Some authored mission is unlocked with its reward not yet collected.
bool HasCollectableMission(const std::vector<MissionItem>& items, const std::vector<SaveMission>& missions);

// The view model of the authored missions in the given language.
std::vector<MissionData> BuildMissionData(const std::vector<MissionItem>& items,
                                          const std::vector<SaveMission>& missions, bool english);

// ---- collecting (one player action: the balance and the list change together) ----

// Pays `item`'s coins for the first saved entry with its id that is unlocked
// and not yet received, marks it received and saves the system record and
// the list. Returns the coins paid: 0 (nothing written) when no such entry.
int CollectMissionReward(platform::SaveStore& store, std::vector<SaveMission>& missions, const MissionItem& item);
// Pays every unlocked, unreceived entry in saved order that has an authored
// mission (the first with its id); entries without one are skipped and stay
// unreceived. Saves both files when anything was paid. Returns the sum.
int CollectAllMissionRewards(platform::SaveStore& store, std::vector<SaveMission>& missions,
                             const std::vector<MissionItem>& items);

// The reward dialog's title and message for `coins` in the given language.
std::string MissionRewardTitle(bool english);
std::string MissionRewardMessage(bool english, int coins);

}  // namespace kestrova
