// StatusRecord: record 1 of stat.dat (15 bytes): the current tape's name, its record count and
// the check number in progress.
#ifndef VELP_SHARED_RECORDS_STATUS_RECORD_H_
#define VELP_SHARED_RECORDS_STATUS_RECORD_H_

#include "shared/records/fixed_record.h"

namespace velp {

class StatusRecord : public FixedRecord<15> {
 public:
  static constexpr Field kTapeName{0, 11};     // e.g. "a122326.TAP"
  static constexpr Field kRecordCount{11, 2};  // last record written to the tape
  static constexpr Field kCheckNumber{13, 2};  // check in progress
};

static_assert(sizeof(StatusRecord::bytes) == 15);

inline constexpr char kStatusFileName[] = "stat.dat";

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_STATUS_RECORD_H_
