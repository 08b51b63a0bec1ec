// Small date helpers shared by the scenes: the "yyyy-MM-dd HH:mm:ss" text that
// save records hold (device local time, "" = never) and the daily-change test
// behind the login bonus and the daily free-coin counter.
//
// "Now" is always an argument: the engine's wall clock (Engine::WallClock),
// which the app layer pushes in, so the day rules can be played and checked.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace kestrova {

class MotUtility {
 public:
  MotUtility() = delete;

  // "yyyy-MM-dd HH:mm:ss" of a broken-down time, fields taken as they are.
  static std::string ToPattern(const std::tm& dateTime);
  // The same of a point in time, in device local time.
  static std::string ToPattern(std::chrono::system_clock::time_point dateTime);

  // `now` (seconds since the epoch) as text, in local time and in UTC.
  static std::string GetLocalDateTimeNow(std::int64_t now);
  static std::string GetUTCDateTimeNow(std::int64_t now);

  // True if the text is empty, or if the calendar date of local now is later
  // than the calendar date of the text (the time of day does not matter).
  static bool IsDateChanged(const std::string& dateTimeString, std::int64_t now);
  static bool IsDateChanged(const std::string& dateTimeString, const std::tm& localNow);

  // Reads "yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss" or a date alone
  // ("yyyy-MM-dd", "yyyy/MM/dd"). Month, day and hour may have one digit, the
  // seconds may be left out, and a "T" may stand between date and time.
  // Surrounding spaces are ignored. Nothing on an invalid or partial text.
  // The result has tm_isdst = -1 and tm_wday / tm_yday unset (0).
  static std::optional<std::tm> ParseDateTime(const std::string& text);
};

}  // namespace kestrova
