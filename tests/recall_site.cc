/*
 * Builds the directory that check recall runs in and reads its list area back as text. A
 * RecallSite writes the screen image, the library and the standard tape when it is constructed,
 * and its other methods then change single files, so a test alters the site before it starts
 * recall. The free functions put the same files into a station's directory. ListLayout depends on
 * the "Line r" descriptions that TapeOfChecks writes.
 */
#include "tests/recall_site.h"

#include <filesystem>
#include <fstream>

#include "shared/base/numtext.h"
#include "shared/records/status_record.h"
#include "shared/screen/screen.h"
#include "tests/support/line_record.h"
#include "tests/support/screen_image.h"
#include "tests/support/site_records.h"

namespace velp::recall_test {
namespace {

// The BLANK window paints its area light grey on blue, so a test sees where it was shown.
constexpr char kLibrary[] = R"(# check recall
window BLANK 3,2
  fill 7,1
end
)";

// Draws on a screen in memory and encodes that. The colour is set before Clear so that the blank
// cells get 7,0 too.
std::string RecallImage() {
  Screen s;
  s.SetColor(7, 0);
  s.Clear();
  s.Locate(1, 3);
  s.Write(kHeading);
  s.Locate(24, 1);
  s.Write(std::string(80, '-'));
  s.Locate(25, 2);
  s.Write(kFooter);
  return EncodeScreenImage(s);
}

void WriteStatusFile(const std::string& dir, std::string_view tape_name, long count) {
  testing::WriteStatus(dir + "/" + kStatusFileName, tape_name, count, 1);
}

}  // namespace

std::vector<int> StandardChecks() {
  const int sizes[] = {3, 3, 3, 3, 4, 8, 6, 1, 6};
  std::vector<int> checks;
  // Appends sizes[c - 1] copies of c: three 1s, three 2s and so on, 37 in all.
  for (int c = 1; c <= 9; ++c) checks.insert(checks.end(), sizes[c - 1], c);
  return checks;
}

std::vector<CheckLineRecord> TapeOfChecks(const std::vector<int>& checks) {
  std::vector<CheckLineRecord> tape;
  for (size_t i = 0; i < checks.size(); ++i) {
    tape.push_back(
        MakeTapeLine({.description = "Line " + std::to_string(i + 1), .check = checks[i]}));
  }
  return tape;
}

std::vector<CheckLineRecord> StandardTape() { return TapeOfChecks(StandardChecks()); }

RecallSite::RecallSite() {
  // Has to exist before WriteTape puts the tape into it.
  std::filesystem::create_directory(Path("tapes"));
  testing::WriteFileBytes(Path("Recall1.scr"), RecallImage());
  testing::WriteFileBytes(Path("POSBAR.LIB"), kLibrary);
  WriteTape(StandardTape(), 37);
}

void RecallSite::WriteTape(const std::vector<CheckLineRecord>& lines, long count,
                           std::string_view tail) {
  WriteTapeAndStatus(dir_, lines, count, tail);
}

void RecallSite::WriteStatus(std::string_view tape_name, long count) {
  WriteStatusFile(dir_, tape_name, count);
}

// A name that is not there is no error: remove just returns false.
void RecallSite::RemoveFile(const std::string& name) const { std::filesystem::remove(Path(name)); }

void RecallSite::AppendLibrary(std::string_view text) const {
  std::ofstream(Path("POSBAR.LIB"), std::ios::app) << text;
}

void AddRecallScreens(const std::string& dir) {
  testing::WriteFileBytes(dir + "/Recall1.scr", RecallImage());
  // Appends, so windows already in the station's library stay.
  std::ofstream(dir + "/posbar.lib", std::ios::app) << kLibrary;
}

}  // namespace velp::recall_test

namespace velp::recall_test {

void WriteTapeAndStatus(const std::string& dir, const std::vector<CheckLineRecord>& lines,
                        long count, std::string_view tail) {
  testing::WriteRecords(dir + "/tapes/" + kTapeName, lines, tail);
  WriteStatusFile(dir, kTapeName, count);
}

std::string ListLayout(const std::function<std::string(int row)>& row_text) {
  std::vector<std::string> tokens;
  for (int row = 3; row <= 23; ++row) {
    const std::string text = row_text(row);
    // Columns 2-79 decide whether a row is blank; the outer two are ignored.
    if (text.substr(1, 78).find_first_not_of(' ') == std::string::npos) {
      tokens.push_back("-");
      continue;
    }
    std::string number = text.substr(62, 4);  // columns 63-66
    number.erase(0, number.find_first_not_of(' '));
    tokens.push_back(number);
    EXPECT_EQ(text.substr(1, 20), FitText("Line " + number, 20)) << "row " << row;
  }
  while (!tokens.empty() && tokens.back() == "-") tokens.pop_back();
  std::string joined;
  for (const std::string& t : tokens) joined += (joined.empty() ? "" : " ") + t;
  return joined;
}

}  // namespace velp::recall_test
