/*
 * Checks when a new login day begins: only if the local calendar date has moved past the stored
 * one, or if no usable date is stored. Each case writes its own system record, runs the check with
 * a fixed time passed in as now, and compares the return value, the record and the calls received
 * by a recording mission hook.
 */
#include "progress/daily_login.h"

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/save_store.h"
#include "progress/global_records.h"
#include "progress/save_records.h"
#include "stage/stage_hooks.h"
#include "toolkit/mot_utility.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

// Records what the daily check asks of the mission screen, in order.
class MissionCalls : public MissionHook {
 public:
  std::vector<std::string> calls;
  void CheckAllMissionsAndUnlock() override { calls.push_back("check"); }
  void ResetMission(const std::string& id) override { calls.push_back("reset " + id); }
  void UnlockMissionStatusForDailyLoginAndReviewAndShare(bool refresh) override {
    calls.push_back(refresh ? "owed+refresh" : "owed");
  }
};

// Goes through mktime so that the stamps match local dates in whatever time zone the test runs. It
// counts years from 1900 and months from 0 (2027 becomes 127, January 0), and -1 leaves daylight
// saving for it to work out.
std::int64_t LocalStamp(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST(DailyLoginTest, ANewLocalDayOwesTheDailyMissionOnce) {
  struct Case {
    const char* name;
    std::string savedTime;
    bool collectedToday;  // the owed flags as a collected day leaves them
    std::int64_t now;
    bool newDay;
  };
  // One second before midnight: adding 1 gives January 2 though barely two seconds have passed
  // since the save, and subtracting 86400 gives December 31, a date before the stored one.
  const std::int64_t lastSecond = LocalStamp(2027, 1, 1, 23, 59, 59);
  const Case cases[] = {
      {"first start", "", false, lastSecond, true},
      {"same day, a second later", "2027-01-01 23:59:58", true, lastSecond, false},
      {"midnight", "2027-01-01 23:59:58", true, lastSecond + 1, true},
      {"clock set back a day", "2027-01-01 08:00:00", true, lastSecond - 86400, false},
      {"unreadable stored date", "yesterday-ish", true, lastSecond, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    platform::SaveStore store(dir.Path());
    UpdateSystem(store, [&](SaveSystem& s) {
      s.systemLoginSavedTime = c.savedTime;
      s.systemRequestDailyLoginBonusForMission = c.collectedToday;
      s.systemUnlockedDailyLoginBonusForMission = c.collectedToday;
    });
    MissionCalls missions;
    EXPECT_EQ(CheckAndResetDailyLoginBonus(store, c.now, &missions), c.newDay);
    const SaveSystem after = LoadSystem(store);
    if (c.newDay) {
      EXPECT_EQ(after.systemLoginSavedTime, MotUtility::GetLocalDateTimeNow(c.now));
      EXPECT_TRUE(after.systemRequestDailyLoginBonusForMission);
      EXPECT_FALSE(after.systemUnlockedDailyLoginBonusForMission);
      EXPECT_EQ(missions.calls, (std::vector<std::string>{"reset mis_daily_login", "owed"}));
      // A second check the same day changes nothing.
      missions.calls.clear();
      EXPECT_FALSE(CheckAndResetDailyLoginBonus(store, c.now, &missions));
      EXPECT_TRUE(missions.calls.empty());
    } else {
      // When the clock was set back, the later stored time stays, so setting it forward to that
      // day again owes nothing more.
      EXPECT_EQ(after.systemLoginSavedTime, c.savedTime);
      EXPECT_TRUE(after.systemUnlockedDailyLoginBonusForMission);
      EXPECT_TRUE(missions.calls.empty());
    }
  }
}

}  // namespace
}  // namespace kestrova
