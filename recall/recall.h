// Check recall: the day's register tape on the screen, newest line first, the lines of one
// check together and a blank row before each further check.
//
// Recall only reads. stat.dat and the tape are opened read-only, so they take no lock and a
// station ringing on the same tape is never held up. A problem with a file never ends recall:
// it is shown on row 25 (file, error number and meaning), recall shows what it can (an empty
// page when there is no tape) and waits for Esc like any other run.
#ifndef VELP_RECALL_RECALL_H_
#define VELP_RECALL_RECALL_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/screen/console.h"
#include "shared/screen/key_table.h"

namespace velp::recall {

inline constexpr char kProgramName[] = "velprcal";
inline constexpr char kScreenImage[] = "Recall1.scr";
inline constexpr char kLibrary[] = "POSBAR";  // sent as "~X:L=POSBAR/"
inline constexpr int kFirstRow = 3;           // first row of the list
inline constexpr int kRowLimit = 23;          // a line starts only on a row above this one
// How far Page Up and Page Down move when the page shows no line to move by (a record that
// cannot be read stands at its top): the rows of a page.
inline constexpr long kPageStep = 20;

struct RecallState {
  explicit RecallState(Console& c) : console(c) {}

  Console& console;
  std::optional<RecordFile> tape;     // open read-only; none when there is no tape to show
  long last_record = 0;               // the tape record count, fixed at start
  long current_record = 0;            // the record on the top line of the page
  long bottom_record = 0;             // the oldest record the page shows; 0 for none
  int row = kFirstRow;                // the row the next line goes on
  int last_check = 0;                 // check number of the line shown last, kept across pages
  std::vector<std::string> problems;  // one report per problem met, oldest first
};

enum class Outcome { kStay, kEnd };

// The keys in the order they are tested, each followed by a page: Page Up shows the newer
// lines that end just above the page's top, as many as a page holds; Page Down starts at the
// line below the page's last; Up arrow +1, Down arrow -1. So paging from either end of the
// tape shows every line once. Page Up on the newest line and Page Down on a page that shows
// record 1 leave the page as it is. Esc ends. Any other key matches no rule and does nothing.
std::span<const KeyRule<RecallState, Outcome>> KeyRules();

// Clears the list area (window BLANK), keeps the current record within 1 and the last record,
// then writes records downwards from it, down to record `stop_at` at most, while the row is
// above 23: a record whose check number differs from the line shown last is preceded by a
// blank row. The row goes back to 3, bottom_record names the last record written. A record
// that cannot be read stops the page there and is reported on row 25.
void ShowPage(RecallState& st, long stop_at = 1);

// The top record of the page Page Up shows: the newest record from which a page, laid out as
// ShowPage lays it out after the page shown now, reaches down to the record just above the
// current one. The current record when that is the last record.
long PageUpTop(RecallState& st);

// Start: loads the screen library, reads the site's stat.dat (tape name and record count), loads
// Recall1.scr, opens the tape `tape_path` + tape name read-only, then shows the first page.
// Whatever fails is reported on row 25 and in st.problems; a tape that holds fewer records
// than stat.dat counts is shown as far as it goes.
void Start(RecallState& st, std::string_view tape_path);

// The whole run on `console` (stat.dat found through the installed site): Start, then keys
// until Esc. Returns the problems met
// (empty when there were none), for the caller to print once the terminal is given back.
std::vector<std::string> RunRecall(Console& console, std::string_view tape_path);

// Shows `text` on row 25 from column 3 (red on black), cut to the row.
void ShowProblem(Console& console, const std::string& text);

}  // namespace velp::recall

#endif  // VELP_RECALL_RECALL_H_
