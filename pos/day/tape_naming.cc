#include "pos/day/tape_naming.h"

#include <filesystem>
#include <system_error>

#include "shared/base/errors.h"
#include "shared/io/dospath.h"
#include "shared/records/business_day.h"

namespace velp::pos {

std::optional<std::string> FreeTapeName(std::string_view current, const LocalTime& now,
                                        std::string_view suffix,
                                        const std::function<bool(const std::string&)>& exists) {
  std::optional<std::string> name = NewTapeName(current, now, suffix);
  if (!name) return std::nullopt;
  for (; (*name)[0] <= 'z'; ++(*name)[0]) {
    if (!exists(*name)) return name;
  }
  return std::nullopt;
}

bool TapeExists(std::string_view tape_path, const std::string& name) {
  try {
    std::error_code ec;
    return std::filesystem::exists(TranslatePath(std::string(tape_path) + name), ec);
  } catch (const Error&) {
    return false;
  }
}

}  // namespace velp::pos
