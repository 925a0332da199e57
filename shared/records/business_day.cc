/*
 * Builds tape names from a letter, six digits of business date (month, day, year) and a suffix.
 * BusinessDateText counts the hours before kBusinessDayStartHour to the day before, and
 * NewTapeName compares that date with the one in the current name to choose the letter.
 */
#include "shared/records/business_day.h"

#include <chrono>
#include <cstdio>

namespace velp {
namespace {

std::string TwoDigits(int n) {
  char buf[8];
  // The second remainder keeps a negative n within 0 to 99: -5 gives 95, while 2024 gives 24.
  std::snprintf(buf, sizeof buf, "%02d", ((n % 100) + 100) % 100);
  return buf;
}

// Characters 2-7 of a tape name when they are a date (six digits), else nullopt.
std::optional<std::string> DateOf(std::string_view tape_name) {
  if (tape_name.size() < 7) return std::nullopt;
  const std::string_view date = tape_name.substr(1, 6);
  for (char c : date) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::string(date);
}

}  // namespace

TimeStamp MakeTimeStamp(const LocalTime& now, std::string_view option) {
  TimeStamp t;
  t.am_pm = now.hour > 12 ? 'p' : 'a';
  const bool off = option.size() == 1 && (option[0] == 'N' || option[0] == 'n');
  t.stamp = off ? std::string(4, ' ') : TwoDigits(now.hour) + TwoDigits(now.minute);
  return t;
}

std::string BusinessDateText(const LocalTime& now) {
  using namespace std::chrono;
  year_month_day date{year{now.year} / month{static_cast<unsigned>(now.month)} /
                      day{static_cast<unsigned>(now.day)}};
  // Going through sys_days carries the step across month and year ends: 1 March 2024 becomes 29
  // February.
  if (now.hour < kBusinessDayStartHour) date = year_month_day{sys_days{date} - days{1}};
  return TwoDigits(static_cast<int>(static_cast<unsigned>(date.month()))) +
         TwoDigits(static_cast<int>(static_cast<unsigned>(date.day()))) +
         TwoDigits(static_cast<int>(date.year()));
}

std::optional<std::string> NewTapeName(std::string_view current, const LocalTime& now,
                                       std::string_view suffix) {
  const std::string date = BusinessDateText(now);
  const std::optional<std::string> current_date = DateOf(current);
  char letter = 'a';
  // A match means DateOf found at least seven characters, so front() has one to read.
  if (current_date == date) {
    const char last = current.front();
    if (last == 'z') return std::nullopt;
    // On the same date 'c' leads to 'd'; a first character outside a to z starts again at 'a'.
    if (last >= 'a' && last < 'z') letter = static_cast<char>(last + 1);
  }
  return std::string(1, letter) + date + std::string(suffix);
}

}  // namespace velp
