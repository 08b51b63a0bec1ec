/*
 * Turns times into "yyyy-MM-dd HH:mm:ss" text and back, and tells whether a saved text belongs to
 * an earlier calendar day than now. Epoch seconds pass through LocalTime or UtcTime into a
 * std::tm, which ToPattern prints. ParseDateTime goes the other way: it walks the trimmed text
 * with a Scanner, checks the ranges and fills a std::tm. IsDateChanged compares such a parsed date
 * with local now. The text names no time zone, so a saved text must hold local time for that
 * comparison to be right.
 */
#include "toolkit/mot_utility.h"

#include <cctype>
#include <string_view>
#include <tuple>

#include "platform/log.h"

namespace kestrova {
namespace {

// Appends a non-negative number padded with zeros to `width` digits (a
// negative one keeps its sign in front of the digits).
void AppendPadded(std::string& out, int value, int width) {
  // Widening before the negation keeps the smallest int from overflowing. With width 2, 7 gives
  // "07" and -7 gives "-07"; a number longer than the width is not cut.
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  if (value < 0) out.push_back('-');
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back('0');
  out += digits;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, since it indexes the table directly. ParseDateTime tests it
// earlier in the same condition.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

// A cursor over the text being parsed.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : _text(text) {}

  bool AtEnd() const { return _pos == _text.size(); }
  // The '\0' at the end matches no digit or separator, so Number and Take stop there without a
  // bounds check of their own.
  char Peek() const { return AtEnd() ? '\0' : _text[_pos]; }

  bool Take(char c) {
    if (Peek() != c) return false;
    ++_pos;
    return true;
  }

  // Reads between minDigits and maxDigits decimal digits.
  bool Number(int minDigits, int maxDigits, int& value) {
    int count = 0;
    value = 0;
    // Digits past maxDigits stay unread for the next step: "20245-01-01" gives the year 2024, then
    // fails because '5' is no separator.
    while (count < maxDigits && std::isdigit(static_cast<unsigned char>(Peek()))) {
      value = value * 10 + (Peek() - '0');
      ++_pos;
      ++count;
    }
    return count >= minDigits;
  }

 private:
  std::string_view _text;
  std::size_t _pos = 0;
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::tm LocalTime(std::time_t time) {
  std::tm result{};
  localtime_r(&time, &result);
  return result;
}

std::tm UtcTime(std::time_t time) {
  std::tm result{};
  gmtime_r(&time, &result);
  return result;
}

}  // namespace

std::string MotUtility::ToPattern(const std::tm& dateTime) {
  std::string out;
  out.reserve(19);
  AppendPadded(out, dateTime.tm_year + 1900, 4);
  out.push_back('-');
  AppendPadded(out, dateTime.tm_mon + 1, 2);
  out.push_back('-');
  AppendPadded(out, dateTime.tm_mday, 2);
  out.push_back(' ');
  AppendPadded(out, dateTime.tm_hour, 2);
  out.push_back(':');
  AppendPadded(out, dateTime.tm_min, 2);
  out.push_back(':');
  AppendPadded(out, dateTime.tm_sec, 2);
  return out;
}

std::string MotUtility::ToPattern(std::chrono::system_clock::time_point dateTime) {
  return ToPattern(LocalTime(std::chrono::system_clock::to_time_t(dateTime)));
}

std::string MotUtility::GetLocalDateTimeNow(std::int64_t now) {
  return ToPattern(LocalTime(static_cast<std::time_t>(now)));
}

std::string MotUtility::GetUTCDateTimeNow(std::int64_t now) {
  return ToPattern(UtcTime(static_cast<std::time_t>(now)));
}

std::optional<std::tm> MotUtility::ParseDateTime(const std::string& text) {
  Scanner in(Trim(text));
  int year = 0;
  int month = 0;
  int day = 0;
  if (!in.Number(4, 4, year)) return std::nullopt;
  const char separator = in.Peek();
  if (separator != '-' && separator != '/') return std::nullopt;
  // The same separator must follow the month, so "2024-01/05" is refused.
  in.Take(separator);
  if (!in.Number(1, 2, month) || !in.Take(separator) || !in.Number(1, 2, day)) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;

  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!in.AtEnd()) {
    // A 'T' must be followed directly by the hour, while a space may be followed by more spaces.
    if (!in.Take('T')) {
      if (!in.Take(' ')) return std::nullopt;
      while (in.Take(' ')) {
      }
    }
    if (!in.Number(1, 2, hour) || !in.Take(':') || !in.Number(2, 2, minute)) return std::nullopt;
    // Without a second colon the seconds stay 0, so "9:05" means 09:05:00; with one, two digits
    // must follow.
    if (in.Take(':') && !in.Number(2, 2, second)) return std::nullopt;
    if (!in.AtEnd()) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  }

  std::tm result{};
  result.tm_year = year - 1900;
  result.tm_mon = month - 1;
  result.tm_mday = day;
  result.tm_hour = hour;
  result.tm_min = minute;
  result.tm_sec = second;
  // A negative value leaves it to mktime to work out whether daylight saving time applies.
  result.tm_isdst = -1;
  return result;
}

bool MotUtility::IsDateChanged(const std::string& dateTimeString, std::int64_t now) {
  return IsDateChanged(dateTimeString, LocalTime(static_cast<std::time_t>(now)));
}

bool MotUtility::IsDateChanged(const std::string& dateTimeString, const std::tm& localNow) {
  if (dateTimeString.empty()) return true;  // never happened
  const std::optional<std::tm> saved = ParseDateTime(dateTimeString);
  if (!saved) {
    // A damaged date counts as a change: a broken save must not lock the
    // player out of the daily bonus for good.
    KLOG_WARN("toolkit", "MotUtility: unreadable date \"{}\", treated as a new day", dateTimeString);
    return true;
  }
  // Tuples compare year, then month, then day. Saved 2024-12-31 against now 2025-01-01 compares
  // (125, 0, 1) with (124, 11, 31) and is a change; a clock set back to an earlier day is not.
  const auto nowDate = std::make_tuple(localNow.tm_year, localNow.tm_mon, localNow.tm_mday);
  const auto savedDate = std::make_tuple(saved->tm_year, saved->tm_mon, saved->tm_mday);
  return nowDate > savedDate;
}

}  // namespace kestrova
