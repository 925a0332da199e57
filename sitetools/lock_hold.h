// `velpsite locktest TABLE`: holds a table's tab lock until Enter, so a site can see whether
// the locks of a shared folder reach every station: while it holds the lock, a station on
// another machine that opens that tab shows "Tab in use".
#ifndef VELP_SITETOOLS_LOCK_HOLD_H_
#define VELP_SITETOOLS_LOCK_HOLD_H_

#include "sitetools/commands.h"

namespace velp::sitetools {

// The tab file of TABLE (1-99): in G:\PROD\ when drive G is mapped, else in c:\PROD\. It is
// opened for update as a station opens it, never created nor written, and closed once a line
// (Enter) or the end of standard input is read. A tab already held by another program is
// reported as such (the locks do reach this machine), status 1.
int RunLockTest(const Args& args);

}  // namespace velp::sitetools

#endif  // VELP_SITETOOLS_LOCK_HOLD_H_
