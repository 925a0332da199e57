// The times the database keeps (a push, the open tabs seen) in UTC, as ISO 8601 text that
// sorts as it reads and that both engines' date functions take: "2026-12-23T19:45:00Z".
#ifndef VELP_SYNC_UTC_TIME_H_
#define VELP_SYNC_UTC_TIME_H_

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace velp::sync {

std::string UtcText(std::time_t t);

// The moment UtcText wrote; nullopt for any other text.
std::optional<std::time_t> ParseUtcText(std::string_view text);

// How long before `now` the moment `then` was, in words: "just now", "12 min ago", "3 h 5 min
// ago", "2 days ago".
std::string AgeText(std::time_t then, std::time_t now);

}  // namespace velp::sync

#endif  // VELP_SYNC_UTC_TIME_H_
