/*
 * Converts between time_t and the fixed UTC text without involving the local time zone, and words
 * the distance between two moments.
 */
#include "sync/utc_time.h"

#include <cstdio>

namespace velp::sync {

std::string UtcText(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::optional<std::time_t> ParseUtcText(std::string_view text) {
  std::tm tm{};
  char end = 0;
  const std::string s(text);
  // Seven conversions must succeed, the last being the closing "Z", so text with another ending or
  // length is refused.
  if (s.size() != 20 ||
      std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &end) != 7 ||
      end != 'Z') {
    return std::nullopt;
  }
  // std::tm counts years from 1900 and months from 0.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return timegm(&tm);
}

std::string AgeText(std::time_t then, std::time_t now) {
  const long long minutes = (static_cast<long long>(now) - then) / 60;
  // A `then` later than `now` gives a negative count and also lands here.
  if (minutes < 1) return "just now";
  if (minutes < 60) return std::to_string(minutes) + " min ago";
  // Hours run up to 47 h 59 min; 2880 minutes become "2 days ago".
  if (minutes < 48 * 60) {
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min ago";
  }
  return std::to_string(minutes / (24 * 60)) + " days ago";
}

}  // namespace velp::sync
