// The state a site starts its first day with: stat.dat naming a fresh register tape (record
// count 1, check number 1), that tape with its initial records in tapes/ and its journal beside
// it (a header linked to no journal before, and the tape's opening), and for each table a
// tab file in PROD/ holding only the header of a tab never used. These are the folders of the
// Tape Path C:\TAPES\ and the tab directory c:\PROD\ with drive C at the site directory.
#ifndef VELP_SITETOOLS_FIRST_DAY_H_
#define VELP_SITETOOLS_FIRST_DAY_H_

#include <string>

namespace velp::sitetools {

inline constexpr char kTapeFolder[] = "tapes";
inline constexpr char kTabFolder[] = "PROD";

// Writes the state into the site directory `dir` (a Linux path), replacing files of those
// names, each on disk before the next. Throws Error.
void WriteFirstDay(const std::string& dir, const std::string& tape_name, int tables);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_FIRST_DAY_H_
