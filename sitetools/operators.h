// The operator file (PASSWORD.DAT) for a site's first set-up, and a listing that never shows a
// password. Operator maintenance changes the operators afterwards.
//
// OPERATORS.csv: number,level,name,password with number 1-99, level 1-3 (1 highest), a name of
// up to 30 characters and a password of 1-8 characters. Numbers not given, up to the highest,
// become free records.
#ifndef VELP_SITETOOLS_OPERATORS_H_
#define VELP_SITETOOLS_OPERATORS_H_

#include <optional>
#include <string>
#include <string_view>

#include "shared/records/operator_record.h"
#include "sitetools/products.h"

namespace velp::sitetools {

// Why `password` cannot be an operator's password (1-8 keyboard characters, no blank at either
// end, not the free record's mark), without showing it; nullopt when it can.
std::optional<std::string> PasswordProblem(std::string_view password);

// An operator record: `name` in code page 437, `password` as PasswordProblem accepts it.
OperatorRecord MakeOperator(int level, std::string_view name, std::string_view password);

// Builds the bytes of PASSWORD.DAT. Returns false with *error "FILE:LINE: reason".
bool BuildOperators(CsvSource operators, std::string* bytes, std::string* error);

// One line per record: number, access level and name, "(free)" for a free record.
std::string ListOperators(std::string_view bytes);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_OPERATORS_H_
