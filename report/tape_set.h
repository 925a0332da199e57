// The tapes a report reads, from the names on its command line. A file is one tape, named as
// a Linux path or a DOS name as the other programs take them; a directory is every tape in it
// (its regular files whose names end in ".TAP" or ".XXX", the two tape suffixes, in either
// case), in the order of the business dates in their names. A tape named twice is read once.
// --from and --to keep the tapes whose names date them within the range, both days included.
#ifndef VELP_REPORT_TAPE_SET_H_
#define VELP_REPORT_TAPE_SET_H_

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/business_date.h"

namespace velp::report {

// A report that cannot be made for what it was given; what() is the whole message after the
// program's name ("tapes/: no tapes in this directory (files ending .TAP or .XXX)").
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TapeSource {
  std::string shown;      // the name as given, or the directory as given with the file's name
  std::string path;       // the absolute Linux path to open
  std::string file_name;  // without its folder
  std::optional<BusinessDate> date;
};

struct DateRange {
  std::optional<BusinessDate> from;
  std::optional<BusinessDate> to;

  bool active() const { return from || to; }
  bool Holds(const BusinessDate& d) const { return (!from || *from <= d) && (!to || d <= *to); }
  // "from 12-01-26 to 12-31-26", "from 12-01-26", "to 12-31-26".
  std::string Text() const;
};

struct TapeSelection {
  std::vector<TapeSource> tapes;
  std::vector<std::string> notes;  // tapes left out because their names hold no date
};

// The tapes `names` give, in order, with a directory's tapes where it stands. With an active
// `range`, a tape dated outside it is left out, and so is one whose name holds no date (with a
// note naming it). Throws Error for a name that names nothing (53, 76) or a directory that
// cannot be listed (75), ReportError for a directory without tapes and for a range that
// leaves no tape.
TapeSelection SelectTapes(const std::vector<std::string>& names, const DateRange& range);

}  // namespace velp::report

#endif  // VELP_REPORT_TAPE_SET_H_
