// Operator names for the report, from PASSWORD.DAT in the site directory. The file is opened
// read-only and only the records of the numbers asked for are read; only their name field is
// used, never a password.
#ifndef VELP_REPORT_OPERATOR_NAMES_H_
#define VELP_REPORT_OPERATOR_NAMES_H_

#include <map>
#include <string>
#include <vector>

namespace velp::report {

struct OperatorNames {
  // The numbers PASSWORD.DAT holds an operator for (a free record holds none), with the
  // name without its trailing blanks.
  std::map<int, std::string> names;
  std::vector<std::string> notes;  // a PASSWORD.DAT that cannot be read, in one line
};

// The names of `numbers`. A missing or unreadable PASSWORD.DAT gives no names and a note; the
// report goes on with the numbers.
OperatorNames ReadOperatorNames(const std::vector<int>& numbers);

}  // namespace velp::report

#endif  // VELP_REPORT_OPERATOR_NAMES_H_
