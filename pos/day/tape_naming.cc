/*
 * Finds a name for a new tape by trying successive first letters, and judges whether a file
 * already under a name must be kept.
 */
#include "pos/day/tape_naming.h"

#include <filesystem>
#include <system_error>

#include "shared/base/errors.h"
#include "shared/io/dospath.h"
#include "shared/records/business_day.h"
#include "shared/records/tape.h"

namespace velp::pos {

std::optional<std::string> FreeTapeName(std::string_view current, const LocalTime& now,
                                        std::string_view suffix,
                                        const std::function<bool(const std::string&)>& exists) {
  std::optional<std::string> name = NewTapeName(current, now, suffix);
  if (!name) return std::nullopt;
  // Just the first letter moves: a taken "c" name leads to "d", and "z" itself is still tried.
  for (; (*name)[0] <= 'z'; ++(*name)[0]) {
    if (!exists(*name)) return name;
  }
  return std::nullopt;
}

bool TapeTaken(std::string_view tape_path, const std::string& name, std::string_view current) {
  const std::string file = std::string(tape_path) + name;
  try {
    std::error_code ec;
    if (!std::filesystem::exists(TranslatePath(file), ec)) return false;
  } catch (const Error&) {
    return false;
  }
  // Checked before the file is read, because the current tape must be kept even while it holds no
  // lines.
  if (name == current) return true;
  try {
    return !TapeHoldsNoLines(file);
  } catch (const Error&) {
    // A file that exists but cannot be read may hold sales, so it counts as taken.
    return true;
  }
}

}  // namespace velp::pos
