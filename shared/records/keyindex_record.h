// KeyIndexRecord: the five 30-byte records of Index.dat. Record c (category 1-5) holds the
// product page shown as page 1-15 of that category; 99 ends the category's page list.
#ifndef VELP_SHARED_RECORDS_KEYINDEX_RECORD_H_
#define VELP_SHARED_RECORDS_KEYINDEX_RECORD_H_

#include "shared/records/fixed_record.h"

namespace velp {

class KeyIndexRecord : public FixedRecord<30> {
 public:
  static constexpr int kPages = 15;
  static constexpr int kCategories = 5;
  static constexpr int16_t kEndOfList = 99;
  // Field of page p (1-15).
  static constexpr Field Page(int p) { return Field{static_cast<uint16_t>(2 * (p - 1)), 2}; }
};

static_assert(sizeof(KeyIndexRecord::bytes) == 30);

inline constexpr char kKeyIndexFileName[] = "Index.dat";

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_KEYINDEX_RECORD_H_
