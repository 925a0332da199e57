// Operators at the station: the sign-on request, sign-on of a number with its blind password,
// sign-off and the operator change key, against PASSWORD.DAT (the record number is the
// operator number).
#ifndef VELP_POS_OPERATORS_SIGNON_H_
#define VELP_POS_OPERATORS_SIGNON_H_

#include <string>

#include "pos/core/access.h"
#include "pos/core/outcome.h"
#include "pos/core/station.h"
#include "shared/records/operator_record.h"

namespace velp::pos {

// Asks for an operator number until one is signed on or switched to. Returns false when a
// refused password asks for the main screen to be redrawn (the current operator is then the
// one signed on last, or 0).
bool SignOnRequest(Station& st);

enum class SignOnResult {
  kSignedOn,  // n is the current operator
  kFree,      // nobody has this number (or the list is full): current operator 0, ask again
  kRefused,   // wrong password: current operator is the list's last; redraw the main screen
};

// Signs n on (password asked unless n is in the active list) or switches to it.
SignOnResult SignOnNumber(Station& st, int n);

// The highest operator number the sign-on's two-character field takes.
inline constexpr int kLastOperatorNumber = 99;

// Whether somebody can sign on as `record`, operator number `n`: a number the sign-on takes
// (1 to kLastOperatorNumber), a record in use, and a password whose every byte is a key the
// password field stores (not NUL, Backspace, Enter, Esc or Delete).
bool CanSignOn(const OperatorRecord& record, long n);

// Shift+F5: asks for a number, signs it off, clears the current operator. Returns kRedraw.
Outcome SignOff(Station& st);

// F5 (its key rule asks for no lines and no table): clears the current operator. kRedraw.
Outcome OperatorChange(Station& st);

}  // namespace velp::pos

#endif  // VELP_POS_OPERATORS_SIGNON_H_
