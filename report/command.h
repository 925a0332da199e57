// The command line of velpreport and what it does with the report: CSV on stdout, plain text
// on a device or file (--print) or on stdout when that is no terminal, an HTML page in a file
// (--html), the pages on the terminal otherwise; of the tapes named, or of those a database
// holds (--db).
#ifndef VELP_REPORT_COMMAND_H_
#define VELP_REPORT_COMMAND_H_

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "report/journal_verify.h"
#include "report/tape_set.h"

namespace velp::report {

inline constexpr char kUsage[] =
    "velpreport [--csv | --print DEVICE | --html FILE] [--from MMDDYY] [--to MMDDYY] TAPE...";
// What the journal options take.
inline constexpr char kJournalUsage[] =
    "velpreport --verify [--anchor SEQ:HEX]... | --journal [--from MMDDYY] [--to MMDDYY] TAPE...";
// What the report over a database takes.
inline constexpr char kDatabaseUsage[] =
    "velpreport --db URL [--site NAME]... [--csv | --print DEVICE | --html FILE] [--from MMDDYY] "
    "[--to MMDDYY]";

// What a run does with the tapes: the report, or their journals checked or listed.
enum class Mode { kReport, kVerify, kJournal };

struct Options {
  Mode mode = Mode::kReport;
  std::vector<Anchor> anchors;  // --anchor, with --verify
  bool csv = false;
  std::optional<std::string> print;  // the device or file of --print
  std::optional<std::string> html;   // the file of --html, as typed
  DateRange range;
  std::vector<std::string> names;  // tapes and directories, in order
  std::optional<std::string> db;   // --db: the database to read the tapes from, as typed
  std::vector<std::string> sites;  // --site, with --db, in order
};

// The options of `args` (argv without the program). Options may stand anywhere before "--";
// "--from=MMDDYY" and "--from MMDDYY" are alike. Returns the reason when they are unusable
// (no tape, an unknown option, a date that is not MMDDYY, two of --csv, --print and --html,
// --verify or --journal with any of them or with each other, --anchor without --verify or not
// SEQ:HEX, --db with a tape or with --verify or --journal, --site without --db).
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args);

inline constexpr char kHelp[] =
    "usage: velpreport [--csv | --print DEVICE | --html FILE] [--from MMDDYY] [--to MMDDYY] "
    "TAPE...\n"
    "   or: velpreport --verify [--anchor SEQ:HEX]... [--from MMDDYY] [--to MMDDYY] TAPE...\n"
    "   or: velpreport --journal [--from MMDDYY] [--to MMDDYY] TAPE...\n"
    "   or: velpreport --db URL [--site NAME]... [--csv | --print DEVICE | --html FILE] "
    "[--from MMDDYY] [--to MMDDYY]\n"
    "The shift and sales report of one or more register tapes: sales, tax, the\n"
    "opening cash, cash outs, overrings, cancelled lines, what the drawer should\n"
    "hold, the checks; from the journal beside each tape (a122326.JNL beside\n"
    "a122326.TAP) the tenders, tips, what the drawer should hold in cash, the checks\n"
    "left unfinished and the exceptions (voids, cancels, no sales, ...) by operator,\n"
    "or that the tenders of a tape without one are unknown; and sales by operator,\n"
    "class, product (best first), hour (a bar chart) and tape. A TAPE is a Linux path\n"
    "or a DOS name (tapes/a122326.TAP, C:\\TAPES\\A122326.TAP); a directory means every\n"
    "tape in it (files ending .TAP or .XXX). Run it in the site directory: stat.dat\n"
    "there names the current tape and how far it is written, PASSWORD.DAT gives the\n"
    "operators' names, and the open tabs of c:\\PROD\\ are listed when the report\n"
    "covers the current tape.\n"
    "  --from MMDDYY, --to MMDDYY  only the tapes of those business dates (from the\n"
    "                              tape names; both days included)\n"
    "  --csv                       one row per figure: section,key,lines,quantity,amount\n"
    "  --print DEVICE              the text to a printer (LPT1) or a file, as the\n"
    "                              station's printouts go\n"
    "  --html FILE                 the report as a page for a browser, a phone or A4\n"
    "                              paper, in one file that fetches nothing (no script,\n"
    "                              no link); FILE is replaced once the page is whole\n"
    "  --verify                    check each tape's journal (a122326.JNL beside a122326.TAP):\n"
    "                              its records whole, in order and chained, its link to\n"
    "                              the journal before, a tender record for every check\n"
    "                              on the tape and tape lines for every payment; exit 1\n"
    "                              naming the first bad record\n"
    "  --anchor SEQ:HEX            with --verify: the journal holds record SEQ with the\n"
    "                              chain value the Z-out printed (16 hex digits or more)\n"
    "  --journal                   list each journal's records, one a line: time,\n"
    "                              station, operator, kind, check, table, amounts, text\n"
    "  --db URL                    the tapes and journals velpsync sent to a database,\n"
    "                              sqlite:PATH or a PostgreSQL connection string (as\n"
    "                              velpsync takes it; the password only from ~/.pgpass),\n"
    "                              in place of TAPE: the same figures, and with several\n"
    "                              sites each site's sales, tenders and drawer\n"
    "  --site NAME                 with --db: only that site (again for more)\n"
    "On a terminal the report is shown page by page: PgDn, PgUp, Home, End; Esc ends.\n"
    "Otherwise (a pipe, a file) it is written as plain text. Nothing is locked or\n"
    "written, so stations go on ringing meanwhile.\n";

// The whole run after --help and --version: options, the report, its output, the notes on
// `err` ("velpreport: ..."). `terminal` says stdin and stdout are a terminal, for the pages
// (the screen program is started with `argc` and `argv`). Returns the exit status: 0, 1
// after a failure (one line on `err`, nothing written: an --html FILE that was there is as
// it was), 2 for an unusable command line and for a database that cannot be reached, refuses
// the login or fails (named without its password). With
// --verify or --journal, 1 also when a journal does not hold (each such journal's first bad
// record on `err`).
int RunReport(int argc, const char* const* argv, bool terminal, std::ostream& out,
              std::ostream& err);

}  // namespace velp::report

#endif  // VELP_REPORT_COMMAND_H_
