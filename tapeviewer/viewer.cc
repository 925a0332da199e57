// The tape viewer's run and its key table.
#include "tapeviewer/viewer.h"

#include <optional>
#include <vector>

#include "shared/base/numtext.h"
#include "shared/screen/keys.h"
#include "tapeviewer/prompt.h"

namespace velp::tapeviewer {

namespace {

using Rule = KeyRule<ViewerState, ViewerOutcome>;

// NextTop judges by the count from the last load, so a tape that has grown may need one press to
// refresh the count and a second to move. With top 1 and a count of 10, 1 + 9 is not below 10 and
// the page stays; if the reload finds 12 records, the next press goes to 10.
std::optional<ViewerOutcome> PageDown(ViewerState& st, const std::string&) {
  st.top = NextTop(st.top, st.record_count);
  ShowTop(st);  // also when the page did not move: the tape may have grown meanwhile
  return ViewerOutcome::kIdle;
}

std::optional<ViewerOutcome> PageUp(ViewerState& st, const std::string&) {
  st.top = PreviousTop(st.top);
  ShowTop(st);
  return ViewerOutcome::kIdle;
}

std::optional<ViewerOutcome> End(ViewerState&, const std::string&) { return ViewerOutcome::kEnd; }

constexpr Rule kKeys[] = {
    {"PgDn",
     [](const ViewerState&, const std::string& k) { return IsExtended(k, scan::kPageDown); },
     PageDown},
    {"PgUp", [](const ViewerState&, const std::string& k) { return IsExtended(k, scan::kPageUp); },
     PageUp},
    {"Esc", [](const ViewerState&, const std::string& k) { return IsChar(k, kEsc); }, End},
};

void ClearAndPresent(Console& console) {
  console.Color(7, 0);
  console.screen().Clear();
  console.Present();
}

}  // namespace

void ShowTop(ViewerState& st) {
  // The load comes before the drawing because ShowPage reads only the window. If LoadPage throws,
  // the old count and the page on screen stay as they were, though a paging key has already
  // changed top.
  st.record_count = LoadPage(st.tape, st.top, st.window);
  ShowPage(st.console.screen(), st.window, st.top);
}

std::span<const KeyRule<ViewerState, ViewerOutcome>> ViewerKeys() { return kKeys; }

void RunViewer(Console& console) {
  console.screen().Clear();
  console.LoadImage(kScreenImage);
  // The prompt row as the screen image has it, put back once the tape is open.
  std::vector<Cell> image_row;
  // Copied before AskForTape, which writes over this row. Screen columns count from 1 and the
  // vector from 0, hence the col - 1 when the cells go back.
  for (int col = 1; col <= Screen::kCols; ++col) {
    image_row.push_back(console.screen().at(Screen::kRows, col));
  }
  const std::optional<std::string> tape = AskForTape(console);
  if (!tape) {
    ClearAndPresent(console);
    return;
  }
  for (int col = 1; col <= Screen::kCols; ++col) {
    const Cell& cell = image_row[static_cast<size_t>(col - 1)];
    console.screen().PutCell(Screen::kRows, col, cell.ch, cell.attr);
  }
  console.Color(7, 0);
  ViewerState st{.console = console, .tape = *tape, .window = {}};
  ShowTop(st);
  RunMode(ViewerOutcome::kIdle, [&] {
    const std::string key = console.WaitKey();
    return DispatchKey<NoConditions>(ViewerKeys(), st, key, ViewerOutcome::kIdle);
  });
  ClearAndPresent(console);
}

void ShowGeneralError(Console& console, const Error& error) {
  console.Color(7, 0);
  console.screen().Clear();
  // PrintForm brings its own blanks around the number, so none are added before the file name.
  std::string message = "General Error # " + PrintForm(static_cast<float>(error.number())) +
                        error.where() + ": " + ErrorMeaning(error.number());
  if (message.size() > static_cast<size_t>(Screen::kCols)) message.resize(Screen::kCols);
  console.WriteAt(Screen::kRows, 1, message);
  console.Present();
}

}  // namespace velp::tapeviewer
