/*
 * Pins down how dates are written as text, read back and compared by calendar day. Most of the
 * checks pass through ToPattern, which turns a broken-down time into one fixed form, so parsed
 * values can be compared as strings. The tests pass in times and timestamps of their own, so the
 * results do not depend on when they run. Local times are converted in both directions with the
 * machine's own time zone, which keeps the expected texts the same in any zone.
 */
#include "toolkit/mot_utility.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// Takes calendar numbers as people write them and converts to the tm conventions: years count from
// 1900 and months from 0, so 2024-03-05 is stored as 124, 2, 5. The weekday and day of the year
// stay 0.
std::tm MakeTm(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value leaves it to mktime to work out whether daylight saving applies; 0 would
  // claim that it does not.
  tm.tm_isdst = -1;
  return tm;
}

TEST(MotUtilityTest, ToPatternPadsEveryField) {
  EXPECT_EQ(MotUtility::ToPattern(MakeTm(2024, 3, 5, 7, 8, 9)), "2024-03-05 07:08:09");
  // A year below 1000 still has to fill four digits, otherwise the text would lose its fixed
  // width.
  EXPECT_EQ(MotUtility::ToPattern(MakeTm(999, 12, 31, 23, 59, 59)), "0999-12-31 23:59:59");
}

TEST(MotUtilityTest, ToPatternOfATimePointIsLocalTime) {
  std::tm local = MakeTm(2023, 11, 26, 18, 45, 30);
  // mktime reads the fields as local time, so the round trip gives back the same text whatever
  // zone the machine uses.
  const std::time_t stamp = std::mktime(&local);
  // mktime reports failure as -1, and the comparison below would then be about a different moment.
  ASSERT_NE(stamp, static_cast<std::time_t>(-1));
  EXPECT_EQ(MotUtility::ToPattern(std::chrono::system_clock::from_time_t(stamp)), "2023-11-26 18:45:30");
}

TEST(MotUtilityTest, NowTextsHaveThePatternAndReadBack) {
  const std::int64_t stamp = 1798800000;  // some moment in January 2027
  // The UTC text is the same on every machine, so it can be compared in full. The local text
  // depends on the zone, so the loop checks its shape and its round trip.
  EXPECT_EQ(MotUtility::GetUTCDateTimeNow(stamp), "2027-01-01 10:40:00");
  for (const std::string& now : {MotUtility::GetLocalDateTimeNow(stamp), MotUtility::GetUTCDateTimeNow(stamp)}) {
    SCOPED_TRACE(now);
    // Fourteen digits and five separators.
    EXPECT_EQ(now.size(), 19u);
    const std::optional<std::tm> parsed = MotUtility::ParseDateTime(now);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(MotUtility::ToPattern(*parsed), now);
  }
}

TEST(MotUtilityTest, ParseAcceptsTheSavedFormsAndRejectsTheRest) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: not readable
  };
  // The accepted rows show that one-digit months, days and hours are allowed, that missing times
  // count as zero and that outer blanks are dropped. The rejected rows cover mixed separators,
  // short years, trailing text and dates the calendar lacks: 2000 is a leap year because 400
  // divides it, while 1900 is not.
  const std::vector<Case> cases = {
      {"2024-03-10 08:15:00", "2024-03-10 08:15:00"},
      {"2024/03/10 08:15:00", "2024-03-10 08:15:00"},
      {"2024-03-10", "2024-03-10 00:00:00"},
      {"2024/3/9", "2024-03-09 00:00:00"},
      {"2024-03-10T8:15:07", "2024-03-10 08:15:07"},
      {"2024-03-10 08:15", "2024-03-10 08:15:00"},
      {"  2024-03-10 08:15:00 ", "2024-03-10 08:15:00"},
      {"2024-02-29 12:00:00", "2024-02-29 12:00:00"},
      {"2000-02-29", "2000-02-29 00:00:00"},
      {"", nullptr},
      {"   ", nullptr},
      {"yesterday", nullptr},
      {"2024-03", nullptr},
      {"2024-03/10", nullptr},
      {"24-03-10", nullptr},
      {"2024-13-01", nullptr},
      {"2024-00-10", nullptr},
      {"2024-04-31", nullptr},
      {"2023-02-29", nullptr},
      {"1900-02-29", nullptr},
      {"2024-03-10 24:00:00", nullptr},
      {"2024-03-10 23:60:00", nullptr},
      {"2024-03-10 23:00:61", nullptr},
      {"2024-03-10 23", nullptr},
      {"2024-03-10 23:00:00 PM", nullptr},
      {"2024-03-10x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const std::optional<std::tm> parsed = MotUtility::ParseDateTime(c.text);
    if (c.expected == nullptr) {
      EXPECT_FALSE(parsed.has_value());
    } else {
      // The value is dereferenced on the next line, so the test has to stop here if nothing was
      // parsed.
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(MotUtility::ToPattern(*parsed), c.expected);
    }
  }
}

// The answer is true when the current date is later than the saved one, or when the saved text
// cannot be read. The rows with a later month but smaller day, such as 03-31 to 04-01, fail if the
// fields are compared separately instead of year first, then month, then day.
TEST(MotUtilityTest, IsDateChangedComparesCalendarDates) {
  struct Case {
    const char* saved;
    std::tm now;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"", MakeTm(2024, 3, 10, 12), true},                                     // never happened
      {"2024-03-10 08:00:00", MakeTm(2024, 3, 10, 15), false},                 // earlier the same day
      {"2024-03-10 23:00:00", MakeTm(2024, 3, 10, 15), false},                 // later the same day
      {"2024-03-10 00:00:00", MakeTm(2024, 3, 10, 0, 0, 0), false},            // this very second
      {"2024-03-09 23:59:00", MakeTm(2024, 3, 10, 0, 0, 0), true},             // just past midnight
      {"2024-03-01 12:00:00", MakeTm(2024, 3, 20, 1), true},                   // days later
      {"2024-02-29 23:59:59", MakeTm(2024, 3, 1, 0, 0, 1), true},              // month boundary
      {"2024-03-31 10:00:00", MakeTm(2024, 4, 1, 9), true},                    // later month, smaller day
      {"2024-12-31 23:59:59", MakeTm(2025, 1, 1, 0, 0, 5), true},              // year boundary
      {"2024-12-31 10:00:00", MakeTm(2025, 1, 31, 9), true},                   // later year, smaller month
      {"2024-03-11 09:00:00", MakeTm(2024, 3, 10, 15), false},                 // saved date ahead of now
      {"2025-01-01 00:00:00", MakeTm(2024, 12, 31, 23, 59, 59), false},        // ahead across the year
      {"2024/03/09 10:00:00", MakeTm(2024, 3, 10, 15), true},                  // slash form
      {"2024-03-10", MakeTm(2024, 3, 10, 15), false},                          // date only
      {"2024-03-09", MakeTm(2024, 3, 10, 15), true},
      {"not a date", MakeTm(2024, 3, 10, 15), true},                           // damaged: a new day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("saved \"") + c.saved + "\" at " + MotUtility::ToPattern(c.now));
    EXPECT_EQ(MotUtility::IsDateChanged(c.saved, c.now), c.changed);
  }
}

TEST(MotUtilityTest, IsDateChangedAgainstAGivenClock) {
  // Ten seconds before local midnight, so that adding 10 below lands exactly on 2027-01-02
  // 00:00:00.
  std::tm local = MakeTm(2027, 1, 1, 23, 59, 50);
  const std::int64_t beforeMidnight = std::mktime(&local);
  EXPECT_TRUE(MotUtility::IsDateChanged("", beforeMidnight));
  const std::string saved = MotUtility::GetLocalDateTimeNow(beforeMidnight);
  EXPECT_EQ(saved, "2027-01-01 23:59:50");
  EXPECT_FALSE(MotUtility::IsDateChanged(saved, beforeMidnight));
  EXPECT_TRUE(MotUtility::IsDateChanged(saved, beforeMidnight + 10));
  // A day earlier puts the saved date ahead of the clock, which must not count as a new day.
  EXPECT_FALSE(MotUtility::IsDateChanged(saved, beforeMidnight - 86400));  // clock set back
}

}  // namespace
}  // namespace kestrova
