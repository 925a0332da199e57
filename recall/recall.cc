#include "recall/recall.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "recall/line_layout.h"
#include "shared/base/errors.h"
#include "shared/io/file_argument.h"
#include "shared/io/record_reader.h"
#include "shared/records/checkline_record.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"
#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"
#include "shared/screen/windows.h"

namespace velp::recall {
namespace {

constexpr size_t kMessageWidth = 77;  // row 25 from column 3 to 79
constexpr WindowArea kList = window::kRecallList;

using Rule = KeyRule<RecallState, Outcome>;

// A problem in the words of the error report ("tapes/a122326.TAP: error 53 (file not
// found)"), then `detail`.
std::string Describe(const Error& e, const std::string& detail = "") {
  return std::string(e.what()) + detail;
}

// Records first to last of the tape, in one read; a read that fails or ends early leaves
// those before it and says why in `failure`.
std::vector<CheckLineRecord> ReadStretch(RecallState& st, long first, long last,
                                         std::optional<Error>* failure) {
  std::vector<CheckLineRecord> stretch;
  if (!st.tape || first > last) return stretch;
  try {
    RecordReader reader(*st.tape, first, last,
                        static_cast<size_t>(last - first + 1) * CheckLineRecord::kSize);
    for (auto bytes = reader.Next(); !bytes.empty(); bytes = reader.Next()) {
      stretch.emplace_back();
      std::copy(bytes.begin(), bytes.end(), stretch.back().bytes.begin());
    }
  } catch (const Error& e) {
    *failure = e;
  }
  return stretch;
}

std::optional<Outcome> Move(RecallState& st, long by) {
  st.current_record += by;
  ShowPage(st);
  return Outcome::kStay;
}

// Page Up and Page Down move by what the page shows; a page that shows no line (its top
// record cannot be read) moves by a page's rows.
std::optional<Outcome> PageUp(RecallState& st) {
  if (st.bottom_record == 0) return Move(st, kPageStep);
  const long above = st.current_record + 1;
  if (above > st.last_record) return Outcome::kStay;  // the newest line is on top already
  st.current_record = PageUpTop(st);
  // The page ends where the page before began, so no line shows twice on the way up.
  ShowPage(st, above);
  return Outcome::kStay;
}

std::optional<Outcome> PageDown(RecallState& st) {
  if (st.bottom_record == 0) return Move(st, -kPageStep);
  if (st.bottom_record == 1) return Outcome::kStay;  // record 1 is on the page already
  st.current_record = st.bottom_record - 1;
  ShowPage(st);
  return Outcome::kStay;
}

constexpr Rule kRules[] = {
    {"page up",
     [](const RecallState&, const std::string& k) { return IsExtended(k, scan::kPageUp); },
     [](RecallState& st, const std::string&) { return PageUp(st); }},
    {"page down",
     [](const RecallState&, const std::string& k) { return IsExtended(k, scan::kPageDown); },
     [](RecallState& st, const std::string&) { return PageDown(st); }},
    {"up", [](const RecallState&, const std::string& k) { return IsExtended(k, scan::kUp); },
     [](RecallState& st, const std::string&) { return Move(st, 1); }},
    {"down", [](const RecallState&, const std::string& k) { return IsExtended(k, scan::kDown); },
     [](RecallState& st, const std::string&) { return Move(st, -1); }},
    {"esc", [](const RecallState&, const std::string& k) { return IsChar(k, kEsc); },
     [](RecallState& st, const std::string&) -> std::optional<Outcome> {
       st.tape.reset();
       return Outcome::kEnd;
     }},
};

// The tape name of stat.dat without the blanks (or zero bytes) that pad it; DOS ignores
// them in a file name too.
std::string TapeName(const StatusRecord& status) {
  std::string name = status.Text(StatusRecord::kTapeName);
  const size_t end = name.find_last_not_of(std::string(" \0", 2));
  return end == std::string::npos ? "" : name.substr(0, end + 1);
}

// Whole 108-byte records in the tape file; a record cut short at the end is not one.
long WholeRecords(const RecordFile& tape) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(tape.path(), ec);
  return ec ? tape.Count() : static_cast<long>(size / CheckLineRecord::kSize);
}

// Clears the list area by hand when the library has no BLANK window for it, so lines of the
// page before never stay behind.
void BlankListArea(Console& c) {
  if (c.manager().HasWindow(kList.name, kList.r1, kList.c1)) return;
  c.Color(color::kNormal);
  const std::string blanks(static_cast<size_t>(kList.c2 - kList.c1 + 1), ' ');
  for (int row = kList.r1; row <= kList.r2; ++row) c.WriteAt(row, kList.c1, blanks);
}

}  // namespace

std::span<const Rule> KeyRules() { return kRules; }

void ShowProblem(Console& console, const std::string& text) {
  console.Color(color::kNormal);
  prompt::Clear(console, prompt::kWholeLine);
  std::string shown = text;
  if (shown.size() > kMessageWidth) {
    // The end of a long path names the file; its start is the least needed.
    const size_t colon = shown.find(": error ");
    const size_t cut = shown.size() - kMessageWidth + 3;
    if (colon != std::string::npos && cut < colon) {
      shown = "..." + shown.substr(cut);
    } else {
      shown.resize(kMessageWidth);
    }
  }
  prompt::Show(console, shown, color::kRed);
  console.Color(color::kNormal);
}

long PageUpTop(RecallState& st) {
  const long above = st.current_record + 1;
  if (above > st.last_record) return st.last_record;
  // A page holds a record on each of its rows at most.
  const long newest = std::min(st.last_record, above + (kRowLimit - kFirstRow) - 1);
  std::optional<Error> failure;
  const std::vector<CheckLineRecord> stretch = ReadStretch(st, above, newest, &failure);
  const auto check_of = [&](long r) {
    return stretch[static_cast<size_t>(r - above)].Int(CheckLineRecord::kCheckNumber);
  };
  // Whether the page from `top` writes `above` as ShowPage would: each record on a row of its
  // own, a blank row before one of another check than the line written before it.
  const auto reaches = [&](long top) {
    int row = kFirstRow;
    int last_check = st.last_check;
    for (long r = top; r >= above; --r) {
      if (row >= kRowLimit) return false;
      const int check = check_of(r);
      if (check != last_check) {
        last_check = check;
        ++row;
      }
      ++row;
    }
    return true;
  };
  long top = above;
  for (long t = above + 1; t < above + static_cast<long>(stretch.size()) && reaches(t); ++t) {
    top = t;
  }
  return top;
}

void ShowPage(RecallState& st, long stop_at) {
  Console& c = st.console;
  c.Send(ShowWindowCommand(kList, CommandCase::kUpper));
  BlankListArea(c);
  if (st.current_record > st.last_record) st.current_record = st.last_record;
  if (st.current_record < 1) st.current_record = 1;
  stop_at = std::max(1L, stop_at);
  st.bottom_record = 0;
  c.Color(color::kNormal);
  long r = st.current_record;
  // The records the page can show, one per row at most, read in one stretch up to record r.
  const long first = std::max(stop_at, r - (kRowLimit - st.row) + 1);
  std::optional<Error> failure;
  const std::vector<CheckLineRecord> stretch =
      r <= st.last_record ? ReadStretch(st, first, r, &failure) : std::vector<CheckLineRecord>();
  while (st.row < kRowLimit && r >= stop_at && r <= st.last_record && st.tape) {
    const size_t index = static_cast<size_t>(r - first);
    if (failure || index >= stretch.size()) {
      // A record past the end of a tape cut shorter since the start, or a failed read.
      const Error e = failure.value_or(Error(kErrPastEnd, st.tape->path()));
      // Reported once, however often a key comes back to the same record.
      const std::string problem = Describe(e, " at record " + std::to_string(r));
      if (std::find(st.problems.begin(), st.problems.end(), problem) == st.problems.end()) {
        st.problems.push_back(problem);
      }
      ShowProblem(c, problem);
      break;
    }
    const CheckLineRecord& line = stretch[index];
    const int check = line.Int(CheckLineRecord::kCheckNumber);
    if (check != st.last_check) {
      st.last_check = check;
      ++st.row;  // a blank row before each further check
    }
    WriteTapeLine(c, st.row, line, r);
    st.bottom_record = r;
    ++st.row;
    --r;
  }
  st.row = kFirstRow;
}

void Start(RecallState& st, std::string_view tape_path) {
  Console& c = st.console;
  c.Send(LoadLibraryCommand(kLibrary, CommandCase::kUpper));
  std::vector<std::string> found;  // shown once the screen image is on
  std::string tape_name;
  try {
    const StatusRecord status = ReadStatus();
    st.last_record = status.Int(StatusRecord::kRecordCount);
    tape_name = TapeName(status);
    if (tape_name.empty()) found.push_back(std::string(kStatusFileName) + " names no tape");
  } catch (const Error& e) {
    found.push_back(Describe(e));
  }
  try {
    c.LoadImage(kScreenImage);
  } catch (const Error& e) {
    found.push_back(Describe(e));
  }
  if (!tape_name.empty()) {
    const std::string dos_path = FileArgument(std::string(tape_path) + tape_name);
    try {
      st.tape = RecordFile::Open(dos_path, CheckLineRecord::kSize, OpenOptions{});
      const long whole = WholeRecords(*st.tape);
      if (st.last_record > whole) {
        found.push_back(Describe(
            Error(kErrPastEnd, st.tape->path()),
            ": " + std::to_string(whole) + " of " + std::to_string(st.last_record) + " records"));
        st.last_record = whole;
      }
    } catch (const Error& e) {
      found.push_back(Describe(e));
    }
  }
  if (!st.tape) st.last_record = 0;
  st.current_record = st.last_record;
  if (!found.empty()) {
    // The first problem is the one to mend; the others often follow from it.
    ShowProblem(c, st.tape ? found.front() : found.front() + "; Esc returns");
    st.problems.insert(st.problems.end(), found.begin(), found.end());
  }
  ShowPage(st);
}

std::vector<std::string> RunRecall(Console& console, std::string_view tape_path) {
  RecallState st(console);
  Start(st, tape_path);
  RunMode(Outcome::kStay, [&] {
    const std::string key = console.WaitKey();
    return DispatchKey<NoConditions>(KeyRules(), st, key, Outcome::kStay);
  });
  return std::move(st.problems);
}

}  // namespace velp::recall
