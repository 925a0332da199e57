// TableRecord: the 5-byte record of Tables.dat; record n is table n. Status " " free,
// "X" no such table, "a" tab open, "P" check printed (readers ignore letter case).
#ifndef VELP_SHARED_RECORDS_TABLE_RECORD_H_
#define VELP_SHARED_RECORDS_TABLE_RECORD_H_

#include "shared/records/fixed_record.h"

namespace velp {

class TableRecord : public FixedRecord<5> {
 public:
  static constexpr Field kRow{0, 2};
  static constexpr Field kColumn{2, 2};
  static constexpr Field kStatus{4, 1};
};

static_assert(sizeof(TableRecord::bytes) == 5);

inline constexpr char kTableFileName[] = "Tables.dat";

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_TABLE_RECORD_H_
