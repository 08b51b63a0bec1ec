/*
 * Compares the stored login time with the given clock and, on a new day, rewrites the daily flags
 * in the system record before the mission hook acts.
 */
#include "progress/daily_login.h"

#include "constants/app_property.h"
#include "platform/log.h"
#include "progress/global_records.h"
#include "progress/save_records.h"
#include "stage/stage_hooks.h"
#include "toolkit/mot_utility.h"

namespace kestrova {

bool CheckAndResetDailyLoginBonus(platform::SaveStore& store, std::int64_t now, MissionHook* missions) {
  SaveSystem system = LoadSystem(store);
  if (!MotUtility::IsDateChanged(system.systemLoginSavedTime, now)) return false;
  KLOG_INFO("progress", "a new day: the daily login bonus is owed again");
  system.systemLoginSavedTime = MotUtility::GetLocalDateTimeNow(now);
  system.systemRequestDailyLoginBonusForMission = true;
  system.systemUnlockedDailyLoginBonusForMission = false;
  // Saved before the hook is called, because MissionController's unlock step reads these flags
  // from the store.
  SaveSystemRecord(store, system);
  if (missions != nullptr) {
    // Reset goes first; the other way round it would lock the mission just unlocked.
    missions->ResetMission(std::string(AppProperty::DEFINE_MISSION::STR_MISSION_DAILY_LOGIN_ID));
    missions->UnlockMissionStatusForDailyLoginAndReviewAndShare(false);
  }
  return true;
}

}  // namespace kestrova
