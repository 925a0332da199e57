// The operator file as every room asks it: an operator's record and name, and the access check
// that key rules with a level and the rooms that check a level of their own go through.
#ifndef VELP_POS_CORE_ACCESS_H_
#define VELP_POS_CORE_ACCESS_H_

#include <string>

#include "pos/core/station.h"
#include "shared/records/operator_record.h"

namespace velp::pos {

// Record n of PASSWORD.DAT. A number that names no record of the file (below 1, or beyond its
// last record) reads as a free record, so a mistyped number signs nobody on. The file is opened
// in any case.
OperatorRecord ReadOperator(Station& st, int n);

// True when the current operator's access level L allows a function of level `required`
// (required >= L, and L at least 1: a free record or a level below 1 grants nothing). Reads
// the record afresh.
bool AccessAllowed(Station& st, int required);

// AccessAllowed as a key meets it: a refusal gives no message but a short beep.
bool AccessGranted(Station& st, int required);

// The 30-character name field of operator n.
std::string OperatorName(Station& st, int n);

}  // namespace velp::pos

#endif  // VELP_POS_CORE_ACCESS_H_
