#include "pos/core/access.h"

namespace velp::pos {

OperatorRecord ReadOperator(Station& st, int n) {
  RecordFile f = st.handlers.Run(
      [] { return RecordFile::Open(kOperatorFileName, OperatorRecord::kSize, {}); });
  if (n < 1) return OperatorRecord::Free();
  OperatorRecord rec;
  if (!st.handlers.Run([&] { return f.Read(n, rec.span()); })) return OperatorRecord::Free();
  return rec;
}

bool AccessAllowed(Station& st, int required) {
  OperatorRecord rec = ReadOperator(st, st.signed_on.current);
  // A record freed while its operator was signed on carries level 0; it grants nothing, and
  // nor does a live record whose level was set below 1, the highest.
  if (rec.IsFree()) return false;
  int level = rec.Int(OperatorRecord::kAccessLevel);
  return level >= 1 && required >= level;
}

bool AccessGranted(Station& st, int required) {
  if (AccessAllowed(st, required)) return true;
  st.console.Beep();
  return false;
}

std::string OperatorName(Station& st, int n) {
  return ReadOperator(st, n).Text(OperatorRecord::kName);
}

}  // namespace velp::pos
