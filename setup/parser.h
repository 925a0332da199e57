// Reading Setup.Var: the 28 value lines in order, the conversions of the Number values, the
// centring of the name and address lines, and the checks of the first ten values with the
// two-line report of each doubtful one.
//
// A value line carries its value between its first '*' and the next '*' (or the end of the
// line); the text before it is a label for the reader. Lines whose first character is an
// apostrophe are comments. Lines after the 28th value line are never read.
#ifndef VELP_SETUP_PARSER_H_
#define VELP_SETUP_PARSER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/base/setup_block.h"

namespace velp::setup {

inline constexpr char kSetupFileName[] = "Setup.Var";
inline constexpr int kValueLines = 28;
// A setup file is a few kilobytes; one far larger is refused before it is read.
inline constexpr size_t kMaxSetupBytes = 1 << 20;

// Gives the lines of a text one at a time, without their line ends.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // Stores the next line in `line`; false at the end of the text. Throws velp::Error when the
  // text cannot be read.
  virtual bool NextLine(std::string& line) = 0;
};

// The lines of a text in memory (a copy of it). Lines end with LF; a CR before the LF is
// dropped.
class StringLines : public LineSource {
 public:
  explicit StringLines(std::string text) : text_(std::move(text)) {}
  bool NextLine(std::string& line) override;
  // How many bytes of the text have been taken so far.
  size_t consumed() const { return pos_; }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// The lines of a file, read as they are asked for.
class FileLines : public LineSource {
 public:
  // Opens `dos_path` for reading. Throws velp::Error (53 missing, 75 a directory, no access,
  // not a regular file or more than kMaxSetupBytes).
  explicit FileLines(std::string_view dos_path);
  ~FileLines() override;
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;
  bool NextLine(std::string& line) override;
  void Close();

 private:
  bool Fill();

  std::string where_;
  int fd_ = -1;
  std::string buffer_;
  size_t pos_ = 0;   // start of the next line in buffer_
  size_t scan_ = 0;  // where the search for its line end goes on
  bool eof_ = false;
};

// What ended the reading: "Setup.Var:14: value line without '*'".
struct ParseFailure {
  std::string file;
  int line = 0;  // 0 when the failure has no line (the file as a whole)
  std::string what;

  std::string Message() const;
};

struct ParseResult {
  SetupBlock block;
  // The report lines of the doubtful values, two per value, in file order. They are kept even
  // when the reading failed later on, since they were shown before the failure.
  std::vector<std::string> report_lines;
  std::optional<ParseFailure> failure;
};

// A Number value: blanks ignored anywhere, then the leading numeric part; no number gives 0.
float SetupNumber(std::string_view text);

// The blanks put before a centred value of `length` characters: (39 - length) / 2, an exact
// half to the even neighbour; none at 39 characters or more.
int CentringBlanks(size_t length);
std::string Centre(std::string_view text);

// The value of one value line: after the first '*', up to the next '*' or the end of the line,
// letters a-z upper-cased. nullopt when the line has no '*'.
std::optional<std::string> LineValue(std::string_view line);

// Reads the 28 values from `lines`, naming `file` in a failure.
ParseResult ParseSetupLines(LineSource& lines, std::string_view file = kSetupFileName);

// Opens, reads and closes `dos_path`; a file that cannot be opened or read is a failure.
ParseResult ParseSetupFile(std::string_view dos_path = kSetupFileName);

}  // namespace velp::setup

#endif  // VELP_SETUP_PARSER_H_
