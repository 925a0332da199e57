// Naming the tape a drawer opening starts. The business day's name (NewTapeName) is taken
// unless a tape of that name is already under the Tape Path: then the next letter of the same
// date that is free. A tape left behind by an opening that stopped before stat.dat named it
// (only its opening record and initial records) is free again; a new tape never writes over a
// tape with any other line, nor over the current one.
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

// Whether Tape Path + `name` is a tape a new one must not replace: a file there that is the
// current tape `current`, or holds a line, or cannot be read. A Tape Path that cannot be
// reached holds nothing (the tape initialisation then reports why).
bool TapeTaken(std::string_view tape_path, const std::string& name, std::string_view current);

}  // namespace velp::pos

#endif  // VELP_POS_DAY_TAPE_NAMING_H_
