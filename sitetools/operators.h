// The operator file (PASSWORD.DAT) for a site's first set-up, and a listing that never shows a
// password. Operator maintenance changes the operators afterwards.
//
// OPERATORS.csv: number,level,name,password with number 1-99, level 1-3 (1 highest), a name of
// up to 30 characters and a password of 1-8 characters. Numbers not given, up to the highest,
// become free records.
#ifndef VELP_SITETOOLS_OPERATORS_H_
#define VELP_SITETOOLS_OPERATORS_H_

#include <string>
#include <string_view>

#include "sitetools/products.h"

namespace velp::sitetools {

// Builds the bytes of PASSWORD.DAT. Returns false with *error "FILE:LINE: reason".
bool BuildOperators(CsvSource operators, std::string* bytes, std::string* error);

// One line per record: number, access level and name, "(free)" for a free record.
std::string ListOperators(std::string_view bytes);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_OPERATORS_H_
