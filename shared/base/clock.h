// The clock: what time it is on the site's wall.
//
// Code that needs the time asks the Clock it was handed (through the site object) instead of
// reading the system clock itself, so a test can put the program at any moment.
#ifndef VELP_SHARED_BASE_CLOCK_H_
#define VELP_SHARED_BASE_CLOCK_H_

#include <string>

namespace velp {

// A moment of local time, as a wall clock and a calendar show it.
struct LocalTime {
  int year = 2000;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;     // 0-23
  int minute = 0;   // 0-59
  int second = 0;   // 0-60 (a leap second)

  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The date as the printouts and screens write it: "12-24-2026", or "12-24-26" short.
std::string DateText(const LocalTime& t);
std::string ShortDateText(const LocalTime& t);
// The time on a 24-hour clock with seconds: "19:05:03".
std::string TimeText(const LocalTime& t);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
};

// The system's local time (the TZ of the process).
class SystemClock final : public Clock {
 public:
  LocalTime Now() const override;
};

// A clock that shows the moment it was set to until it is set again.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(const LocalTime& now) : now_(now) {}
  void Set(const LocalTime& now) { now_ = now; }
  LocalTime Now() const override { return now_; }

 private:
  LocalTime now_;
};

}  // namespace velp

#endif  // VELP_SHARED_BASE_CLOCK_H_
