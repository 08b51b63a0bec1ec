/*
 * Works out mission states from the saved list, changes that list, and pays out coins. A state is
 * never stored: it is derived from the two flags of a saved entry each time it is asked for.
 * Unlocking and resetting change only the caller's list in memory, so the caller must save
 * afterwards, while the two collecting functions write the list and the coin balance themselves.
 * Completed ids found from the records are only returned; the caller passes them on to be
 * unlocked.
 */
#include "progress/missions.h"

#include "constants/app_property.h"
#include "platform/save_store.h"
#include "platform/text_layout.h"
#include "progress/global_records.h"

namespace kestrova {

bool IsMissionUnlocked(const std::vector<SaveMission>& missions, std::string_view missionId) {
  const SaveMission* first = FindMission(missions, missionId);
  return first != nullptr && first->unlockMission;
}

bool IsMissionRewardReceived(const std::vector<SaveMission>& missions, std::string_view missionId) {
  for (const SaveMission& mission : missions) {
    // Locked entries are skipped, so for a locked entry followed by a collected duplicate this
    // returns true while IsMissionUnlocked returns false.
    if (mission.missionId == missionId && mission.unlockMission) return mission.receivedReward;
  }
  return false;
}

MissionStatus MissionStatusOf(const std::vector<SaveMission>& missions, std::string_view missionId) {
  // Must come first: the reward check alone cannot tell a locked mission from an uncollected one,
  // as both give false.
  if (!IsMissionUnlocked(missions, missionId)) return MissionStatus::LOCKED;
  return IsMissionRewardReceived(missions, missionId) ? MissionStatus::REWARD_RECEIVED : MissionStatus::UNLOCKED;
}

bool UnlockMissionEntry(std::vector<SaveMission>& missions, const std::string& missionId, const std::string& localNow) {
  if (missionId.empty()) return false;
  if (SaveMission* existing = FindMission(missions, missionId)) {
    existing->unlockMission = true;
    // Makes the coins collectable again, so unlocking an already collected mission pays it twice.
    // The entry keeps its first date.
    existing->receivedReward = false;
  } else {
    AppendUnlockedMission(missions, missionId, localNow);
  }
  return true;
}

bool ResetMissionEntry(std::vector<SaveMission>& missions, std::string_view missionId) {
  SaveMission* existing = FindMission(missions, missionId);
  if (existing == nullptr) return false;
  // The entry stays in the list with its date, and a later unlock reuses it.
  existing->unlockMission = false;
  existing->receivedReward = false;
  return true;
}

std::vector<std::string> MissionsCompletedByRecords(const std::vector<MissionItem>& items,
                                                    const std::vector<SaveMission>& missions,
                                                    const std::vector<SaveRecord>& records) {
  std::vector<std::string> completed;
  for (const MissionItem& item : items) {
    // Without the empty check, `all` would stay true for a mission with no records and unlock it
    // at once. Skipping unlocked missions keeps collected ones from being reopened.
    if (item.missionRecordIdList.empty() || IsMissionUnlocked(missions, item.missionId)) continue;
    bool all = true;
    for (const std::string& recordId : item.missionRecordIdList) all = all && IsRecordEarned(records, recordId);
    if (all) completed.push_back(item.missionId);
  }
  return completed;
}

bool HasCollectableMission(const std::vector<MissionItem>& items, const std::vector<SaveMission>& missions) {
  for (const MissionItem& item : items) {
    if (MissionStatusOf(missions, item.missionId) == MissionStatus::UNLOCKED) return true;
  }
  return false;
}

std::vector<MissionData> BuildMissionData(const std::vector<MissionItem>& items,
                                          const std::vector<SaveMission>& missions, bool english) {
  std::vector<MissionData> data;
  data.reserve(items.size());
  for (const MissionItem& item : items) {
    // One row per item in the same order, so row 3 describes items[3].
    data.push_back({item.missionId,
                    english ? platform::WithNoBreakSpaces(item.missionTitleEN) : item.missionTitleJP,
                    item.missionCoin, item.missionType, MissionStatusOf(missions, item.missionId)});
  }
  return data;
}

int CollectMissionReward(platform::SaveStore& store, std::vector<SaveMission>& missions, const MissionItem& item) {
  for (SaveMission& mission : missions) {
    if (mission.missionId != item.missionId || !mission.unlockMission || mission.receivedReward) continue;
    // Loaded afresh just before the change, so the other system fields are written back as last
    // saved.
    SaveSystem system = LoadSystem(store);
    system.systemMyCoins += item.missionCoin;
    mission.receivedReward = true;
    // Within one action of the store, so the balance and the mark are one commit.
    store.BeginAction();
    SaveSystemRecord(store, system);
    SaveMissionList(store, missions);
    store.EndAction();
    // Returning here pays one entry per call, even if the id is saved twice.
    return item.missionCoin;
  }
  return 0;
}

int CollectAllMissionRewards(platform::SaveStore& store, std::vector<SaveMission>& missions,
                             const std::vector<MissionItem>& items) {
  SaveSystem system = LoadSystem(store);
  int sum = 0;
  // Kept apart from `sum` so that a mission worth 0 coins still gets its received mark saved.
  bool paid = false;
  for (SaveMission& mission : missions) {
    if (!mission.unlockMission || mission.receivedReward) continue;
    const MissionItem* item = nullptr;
    for (const MissionItem& candidate : items) {
      if (candidate.missionId == mission.missionId) {
        item = &candidate;
        break;
      }
    }
    // A saved id the game no longer offers is never paid.
    if (item == nullptr) continue;
    // Adds up over the loop and is written once: from 100 coins, missions of 30 and 50 give a
    // balance of 180 and a sum of 80.
    system.systemMyCoins += item->missionCoin;
    sum += item->missionCoin;
    mission.receivedReward = true;
    paid = true;
  }
  if (paid) {
    store.BeginAction();
    SaveSystemRecord(store, system);
    SaveMissionList(store, missions);
    store.EndAction();
  }
  return sum;
}

std::string MissionRewardTitle(bool english) {
  return std::string(english ? AppProperty::DI::DI_HEADER_TITLE_CONFIRM_EN1 : AppProperty::DI::DI_HEADER_TITLE_CONFIRM_JP1);
}

std::string MissionRewardMessage(bool english, int coins) {
  namespace DI = AppProperty::DI;
  const std::string number = std::to_string(coins);
  if (english) {
    return std::string(DI::DI_OK_MISSION_RECEIVED_COINS_EN1) + number + std::string(DI::DI_OK_MISSION_RECEIVED_COINS_EN2);
  }
  return std::string(DI::DI_OK_MISSION_RECEIVED_COINS_JP1) + number + std::string(DI::DI_OK_MISSION_RECEIVED_COINS_JP2);
}

}  // namespace kestrova
