/*
 * Reads the system's local time and writes dates and times as fixed-width text. The three text
 * functions build on Two, which gives two digits for any number, so the columns of a printout keep
 * their width.
 */
#include "shared/base/clock.h"

#include <chrono>
#include <ctime>

namespace velp {
namespace {

// The last two digits of n.
void Two(std::string& out, int n) {
  // The remainder of a negative number is negative in C++, so 100 is added: -5 gives 95, not
  // characters below '0'.
  n = ((n % 100) + 100) % 100;
  out += static_cast<char>('0' + n / 10);
  out += static_cast<char>('0' + n % 10);
}

}  // namespace

std::string DateText(const LocalTime& t) {
  std::string out;
  Two(out, t.month);
  out += '-';
  Two(out, t.day);
  out += '-';
  // Century, then year within it: 2026 gives "20" and "26".
  Two(out, t.year / 100);
  Two(out, t.year);
  return out;
}

std::string ShortDateText(const LocalTime& t) {
  std::string out;
  Two(out, t.month);
  out += '-';
  Two(out, t.day);
  out += '-';
  Two(out, t.year);
  return out;
}

std::string TimeText(const LocalTime& t) {
  std::string out;
  Two(out, t.hour);
  out += ':';
  Two(out, t.minute);
  out += ':';
  Two(out, t.second);
  return out;
}

LocalTime SystemClock::Now() const {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  // struct tm counts years from 1900 and months from 0.
  return {.year = tm.tm_year + 1900,
          .month = tm.tm_mon + 1,
          .day = tm.tm_mday,
          .hour = tm.tm_hour,
          .minute = tm.tm_min,
          .second = tm.tm_sec};
}

}  // namespace velp
