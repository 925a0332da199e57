// OperatorRecord: the 48-byte record of PASSWORD.DAT; the record number is the operator
// number. A password of "99999999" marks a free record.
#ifndef VELP_SHARED_RECORDS_OPERATOR_RECORD_H_
#define VELP_SHARED_RECORDS_OPERATOR_RECORD_H_

#include "shared/records/fixed_record.h"

namespace velp {

class OperatorRecord : public FixedRecord<48> {
 public:
  static constexpr Field kPassword{0, 8};
  static constexpr Field kAccessLevel{8, 2};  // 1 highest .. 3; 0 in a free record
  static constexpr Field kName{10, 30};
  static constexpr Field kReserved{40, 8};

  static constexpr char kFreePassword[] = "99999999";
  // password "99999999", level 0, name "AVAILABLE", reserved blanks.
  static OperatorRecord Free();
  bool IsFree() const { return Text(kPassword) == kFreePassword; }
};

static_assert(sizeof(OperatorRecord::bytes) == 48);

inline constexpr char kOperatorFileName[] = "PASSWORD.DAT";

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_OPERATOR_RECORD_H_
