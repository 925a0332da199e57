// Naming the tape a drawer opening starts. The business day's name (NewTapeName) is taken
// unless a file of that name is already under the Tape Path (a tape another station left):
// then the next letter of the same date that names no file. A new tape never writes over an
// existing one.
#ifndef VELP_POS_DAY_TAPE_NAMING_H_
#define VELP_POS_DAY_TAPE_NAMING_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/base/clock.h"

namespace velp::pos {

// `exists` tells whether a tape name is taken. nullopt when no letter up to "z" is free.
std::optional<std::string> FreeTapeName(std::string_view current, const LocalTime& now,
                                        std::string_view suffix,
                                        const std::function<bool(const std::string&)>& exists);

// Whether Tape Path + `name` is a file now. A Tape Path that cannot be reached holds nothing
// (the tape initialisation then reports why).
bool TapeExists(std::string_view tape_path, const std::string& name);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_TAPE_NAMING_H_
