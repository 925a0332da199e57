// The tape name prompt, its line input and the message for a tape that cannot be opened.
#include "tapeviewer/prompt.h"

#include <algorithm>

#include "shared/io/file_argument.h"
#include "shared/io/recordfile.h"
#include "shared/records/checkline_record.h"
#include "shared/screen/keys.h"
#include "shared/screen/screen.h"

namespace velp::tapeviewer {

namespace {

// Asks for a tape on one screen row until a name opens or the user gives up. AskForTape draws the
// prompt, takes the name from ReadTypedLine, adds the extension and tests the file with TryOpen. A
// failure is shown on the same row through OpenFailureMessage, and after a key the prompt is drawn
// afresh.
constexpr int kPromptRow = Screen::kRows;
constexpr char kBackspace = 8;

bool IsTypedCharacter(const std::string& key) {
  if (key.size() != 1) return false;
  // Unsigned, so that bytes from 128 up pass as characters; as a signed char they would be
  // negative and fail the test against 32.
  const auto c = static_cast<uint8_t>(key[0]);
  return c >= 32 && c != 127;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Opens the tape as the test before viewing: read-only, closed again at once. Returns the
// error that stopped it, if any.
std::optional<Error> TryOpen(const std::string& file_name) {
  try {
    // Opening is the whole test: no record is read, so an empty file passes too.
    RecordFile::Open(file_name, CheckLineRecord::kSize, {}).Close();
    return std::nullopt;
  } catch (const Error& e) {
    return e;
  }
}

}  // namespace

// Returns nullopt for Esc but an empty string for Enter on nothing or on blanks. The cursor must
// already stand where the text is to begin, as its row and column are taken from there.
std::optional<std::string> ReadTypedLine(Console& console, size_t max_length) {
  Screen& screen = console.screen();
  const int row = screen.row();
  const int start = screen.col();
  // Columns count from 1, so the start cell itself is usable: from column 25 of 80, 56 characters
  // fit.
  max_length = std::min(max_length, static_cast<size_t>(Screen::kCols - start + 1));
  std::string text;
  for (;;) {
    const std::string key = console.WaitKey();
    if (IsChar(key, kEnter)) return Trimmed(text);
    if (IsChar(key, kEsc)) return std::nullopt;
    if (IsChar(key, kBackspace) || IsExtended(key, scan::kLeft)) {
      if (text.empty()) continue;
      text.pop_back();
      // The character's own cell, wherever the cursor stands after a full line.
      const int col = start + static_cast<int>(text.size());
      screen.Locate(row, col);
      screen.Write(" ");
      screen.Locate(row, col);
      continue;
    }
    // Keys past the limit are dropped, and the loop goes on waiting for Enter, Esc or a backspace.
    if (!IsTypedCharacter(key) || text.size() >= max_length) continue;
    screen.Locate(row, start + static_cast<int>(text.size()));
    screen.Write(key);
    text += key;
  }
}

std::string OpenFailureMessage(const std::string& file_name, const Error& error) {
  const ErrorNumber n = error.number();
  const bool missing = n == kErrFileNotFound || n == kErrPathNotFound || n == kErrBadFileName;
  const std::string prefix = "Register Tape - ";
  const std::string suffix =
      missing ? " Does Not Exist... Hit Any Key" : " " + ErrorText(n) + "... Hit Any Key";
  std::string name = file_name;
  const size_t room = Screen::kCols - prefix.size() - suffix.size();
  // The end of the name is kept, since the file's own name stands there: with room for 34, a name
  // of 40 shows as three dots and its last 31 characters.
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  return prefix + name + suffix;
}

std::optional<std::string> AskForTape(Console& console) {
  for (;;) {
    console.Color(0, 7);
    console.WriteAt(kPromptRow, 1, std::string(Screen::kCols, ' '));
    console.WriteAt(kPromptRow, 1, kPrompt);
    const std::optional<std::string> typed = ReadTypedLine(console, kMaxNameLength);
    if (!typed || typed->empty()) return std::nullopt;
    const std::string file_name = *typed + kTapeExtension;
    const std::string open_name = FileArgument(file_name);
    const std::optional<Error> failure = TryOpen(open_name);
    // The caller gets the converted name that passed the test, not an open file, while the failure
    // message shows the name as typed plus extension.
    if (!failure) return open_name;
    console.WriteAt(kPromptRow, 1, std::string(60, ' '));
    console.WriteAt(kPromptRow, 1, OpenFailureMessage(file_name, *failure));
    console.WaitKey();
  }
}

}  // namespace velp::tapeviewer
