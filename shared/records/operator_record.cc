// The record that marks an operator number as unused.
#include "shared/records/operator_record.h"

namespace velp {

OperatorRecord OperatorRecord::Free() {
  OperatorRecord r;
  r.SetText(kPassword, kFreePassword);
  r.SetInt(kAccessLevel, 0);
  r.SetText(kName, "AVAILABLE");
  r.SetText(kReserved, "");
  return r;
}

}  // namespace velp
