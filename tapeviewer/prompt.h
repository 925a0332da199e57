// The tape viewer's prompt on row 25: the tape is named there, tried, and asked for again
// until one opens or the user ends the program.
#ifndef VELP_TAPEVIEWER_PROMPT_H_
#define VELP_TAPEVIEWER_PROMPT_H_

#include <cstddef>
#include <optional>
#include <string>

#include "shared/base/errors.h"
#include "shared/screen/console.h"

namespace velp::tapeviewer {

inline constexpr char kPrompt[] = "Enter Register Tape : ";
inline constexpr char kTapeExtension[] = ".TAP";
// A name fills the prompt line up to its last column, never further.
inline constexpr size_t kMaxNameLength = 80 - (sizeof kPrompt - 1);

// Reads a line typed at the cursor, echoed in the current colours: Enter ends it, Backspace and
// Left arrow erase the last character, other extended and control keys are ignored, and no
// more than `max_length` characters are taken. Leading and trailing blanks are dropped.
// Returns nullopt for Esc.
std::optional<std::string> ReadTypedLine(Console& console, size_t max_length);

// The row 25 message for a tape file that could not be opened: "Register Tape - NAME Does
// Not Exist... Hit Any Key" when the file or its folder is missing (or the name is no name),
// otherwise the error number and its meaning in place of "Does Not Exist". A name too long
// for the row loses its beginning to "...", so the message never runs past column 80.
std::string OpenFailureMessage(const std::string& file_name, const Error& error);

// Row 25 in black on light grey: "Enter Register Tape : ", then the name. The name with ".TAP"
// appended is opened read-only as a test; when that fails the message is shown until a key is
// pressed and the prompt comes again. Returns the file name of the tape that opened, or
// nullopt when the user typed no name or pressed Esc.
std::optional<std::string> AskForTape(Console& console);

}  // namespace velp::tapeviewer

#endif  // VELP_TAPEVIEWER_PROMPT_H_
