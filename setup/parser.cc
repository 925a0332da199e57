// Setup.Var, value line by value line. One table says, for each of the 28 lines in file order,
// where its value goes in the SetupBlock, how it is converted and how the first ten are
// checked; the reading loop only walks the table.
#include "setup/parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "shared/base/errors.h"
#include "shared/base/numtext.h"
#include "shared/io/dospath.h"
#include "shared/io/file_shape.h"

namespace velp::setup {
namespace {

enum class Kind { kNumber, kText, kCentred };

using NumberCheck = bool (*)(float);
using TextCheck = bool (*)(const std::string&);

struct ValueLine {
  Kind kind;
  float SetupBlock::*number;
  std::string SetupBlock::*text;
  // Lines 1-10 only: the item's number and name in reports, and what makes it doubtful.
  const char* item_number;
  const char* item_name;
  NumberCheck number_doubtful;
  TextCheck text_doubtful;
};

bool OutsideFraction(float v) { return v < 0 || v > 1; }
bool OutsideDrawerAmount(float v) { return v < 0 || v > 5000; }
bool LongerThanLine(const std::string& s) { return s.size() > 39; }
bool NotTapeSuffix(const std::string& s) { return s != ".TAP" && s != ".XXX"; }
bool NotYesOrNo(const std::string& s) { return s != "Y" && s != "N"; }
// Table marks have one or two digits; a station would otherwise walk a table file of a
// billion records each time it shows the floor plan.
bool OutsideTableRange(float v) { return v < 1 || v > 99; }

ValueLine Number(float SetupBlock::*field, const char* num = nullptr, const char* name = nullptr,
                 NumberCheck doubtful = nullptr) {
  return {Kind::kNumber, field, nullptr, num, name, doubtful, nullptr};
}
ValueLine Text(std::string SetupBlock::*field, const char* num = nullptr,
               const char* name = nullptr, TextCheck doubtful = nullptr) {
  return {Kind::kText, nullptr, field, num, name, nullptr, doubtful};
}
ValueLine Centred(std::string SetupBlock::*field, const char* num, const char* name) {
  return {Kind::kCentred, nullptr, field, num, name, nullptr, LongerThanLine};
}

// The value lines of Setup.Var in file order (which is not the SetupBlock's order).
const std::array<ValueLine, kValueLines>& ValueLines() {
  using B = SetupBlock;
  static const std::array<ValueLine, kValueLines> lines = {
      Number(&B::tax_rate, "01", "Tax Rate", OutsideFraction),
      Number(&B::starting_drawer_amount, "02", "Starting Drawer Amount", OutsideDrawerAmount),
      Centred(&B::bar_name, "03", "Bar Name"),
      Centred(&B::address1, "04", "Address1"),
      Centred(&B::address2, "05", "Address2"),
      Centred(&B::address3, "06", "Address3"),
      Text(&B::tape_suffix, "07", "Tape Suffix", NotTapeSuffix),
      Text(&B::waitress_mode, "08", "Waitress Mode", NotYesOrNo),
      Text(&B::check_memo, "09", "Check Memo", LongerThanLine),
      Text(&B::time_stamp_option, "10", "Time Stamp Option", NotYesOrNo),
      Text(&B::station_name),
      Text(&B::check_printer),
      Text(&B::drawer_device),
      Text(&B::order_printer),
      Text(&B::kitchen_printer),
      Number(&B::number_of_tables, "16", "Number of Tables", OutsideTableRange),
      Text(&B::reserved_text1),
      Number(&B::drawer_open_code),
      Text(&B::tape_path),
      Text(&B::network_tables),
      Text(&B::reserved_text2),
      Text(&B::display_line1),
      Text(&B::display_line2),
      Text(&B::display_line3),
      Text(&B::display_line4),
      Number(&B::minus_quantity),
      Number(&B::rounding_unit),
      Number(&B::special_price_limit),
  };
  return lines;
}

// Stores `value` as `entry` says; returns the value as stored, as a report shows it.
std::string Store(const ValueLine& entry, const std::string& value, SetupBlock& block,
                  bool* doubtful) {
  if (entry.kind == Kind::kNumber) {
    const float number = SetupNumber(value);
    block.*entry.number = number;
    *doubtful = entry.number_doubtful != nullptr && entry.number_doubtful(number);
    return PrintForm(number);
  }
  std::string stored = entry.kind == Kind::kCentred ? Centre(value) : value;
  *doubtful = entry.text_doubtful != nullptr && entry.text_doubtful(stored);
  block.*entry.text = stored;
  return stored;
}

// The failure names the file as the error does, with what it says of its shape.
ParseFailure FromError(std::string_view file, const Error& e) {
  return {e.where().starts_with(file) ? e.where() : std::string(file), 0, e.Description()};
}

}  // namespace

bool StringLines::NextLine(std::string& line) {
  if (pos_ >= text_.size()) return false;
  const size_t lf = text_.find('\n', pos_);
  const size_t end = lf == std::string::npos ? text_.size() : lf;
  line.assign(text_, pos_, end - pos_);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pos_ = lf == std::string::npos ? text_.size() : lf + 1;
  return true;
}

FileLines::FileLines(std::string_view dos_path) : where_(dos_path) {
  fd_ = OpenRegularFile(TranslatePath(dos_path), kMaxSetupBytes, where_);
}

FileLines::~FileLines() { Close(); }

void FileLines::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool FileLines::Fill() {
  if (eof_ || fd_ < 0) return false;
  char chunk[4096];
  ssize_t n;
  do {
    n = read(fd_, chunk, sizeof chunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowErrno(errno, where_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  scan_ -= pos_;
  buffer_.erase(0, pos_);
  pos_ = 0;
  buffer_.append(chunk, static_cast<size_t>(n));
  return true;
}

bool FileLines::NextLine(std::string& line) {
  // The search for the line end goes on where the last one stopped, so a long line is read
  // in time linear in its length.
  size_t lf;
  scan_ = pos_;
  while ((lf = buffer_.find('\n', scan_)) == std::string::npos) {
    scan_ = buffer_.size();
    if (!Fill()) break;
  }
  if (lf == std::string::npos) {
    if (pos_ >= buffer_.size()) return false;
    lf = buffer_.size();
  }
  line.assign(buffer_, pos_, lf - pos_);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pos_ = lf < buffer_.size() ? lf + 1 : lf;
  return true;
}

std::string ParseFailure::Message() const {
  if (line > 0) return file + ":" + std::to_string(line) + ": " + what;
  return file + ": " + what;
}

float SetupNumber(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (c != ' ' && c != '\t') compact += c;
  }
  return static_cast<float>(LeadingNumber(compact));
}

int CentringBlanks(size_t length) {
  if (length >= 39) return 0;
  const int room = 39 - static_cast<int>(length);
  const int half = room / 2;
  if (room % 2 == 0) return half;
  return half % 2 == 0 ? half : half + 1;  // an exact half goes to the even neighbour
}

std::string Centre(std::string_view text) {
  return std::string(static_cast<size_t>(CentringBlanks(text.size())), ' ') + std::string(text);
}

std::optional<std::string> LineValue(std::string_view line) {
  const size_t star = line.find('*');
  if (star == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(star + 1);
  rest = rest.substr(0, rest.find('*'));
  std::string value(rest);
  for (char& c : value) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return value;
}

ParseResult ParseSetupLines(LineSource& lines, std::string_view file) {
  ParseResult result;
  int line_number = 0;
  int values = 0;
  std::string line;
  try {
    for (const ValueLine& entry : ValueLines()) {
      bool have_line;
      do {
        have_line = lines.NextLine(line);
        if (have_line) ++line_number;
      } while (have_line && !line.empty() && line[0] == '\'');
      if (!have_line) {
        result.failure = ParseFailure{std::string(file), 0,
                                      "ended after " + std::to_string(values) + " value lines"};
        return result;
      }
      const std::optional<std::string> value = LineValue(line);
      if (!value) {
        result.failure = ParseFailure{std::string(file), line_number, "value line without '*'"};
        return result;
      }
      ++values;
      bool doubtful = false;
      const std::string shown = Store(entry, *value, result.block, &doubtful);
      if (doubtful) {
        result.report_lines.push_back(std::string("VELPARSE00") + entry.item_number +
                                      " Possible Error in " + entry.item_name +
                                      " Please Check Setup Variables.");
        result.report_lines.push_back("VELPARSE999: Value found was - " + shown);
      }
    }
  } catch (const Error& e) {
    result.failure = FromError(file, e);
  }
  return result;
}

ParseResult ParseSetupFile(std::string_view dos_path) {
  try {
    FileLines lines(dos_path);
    ParseResult result = ParseSetupLines(lines, dos_path);
    lines.Close();
    return result;
  } catch (const Error& e) {
    ParseResult result;
    result.failure = FromError(dos_path, e);
    return result;
  }
}

}  // namespace velp::setup
