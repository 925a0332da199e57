// ProductRecord: the 96-byte record of ProdDB.DAT, read in pages of 27 records: record 27k + 1
// is the title of product page k, record 27k + 1 + i the product of key index i (1-26).
#ifndef VELP_SHARED_RECORDS_PRODUCT_RECORD_H_
#define VELP_SHARED_RECORDS_PRODUCT_RECORD_H_

#include "shared/records/fixed_record.h"

namespace velp {

class ProductRecord : public FixedRecord<96> {
 public:
  static constexpr Field kName{0, 20};
  static constexpr Field kReserved1{20, 2};
  static constexpr Field kReserved2{22, 4};
  static constexpr Field kClass{26, 1};  // b d f m (either case) sellable; "T" text row
  static constexpr Field Price(int n) {  // price 1-5, decimal text
    return Field{static_cast<uint16_t>(27 + 8 * (n - 1)), 8};
  }
  static constexpr Field kTaxable{67, 1};  // "Y"/"y"
  static constexpr Field kReferenceNumber{68, 4};
  static constexpr Field kCondiment{72, 4};
  static constexpr Field kReferenceFlag{76, 1};
  static constexpr Field kReferenceCodes{77, 6};
  static constexpr Field kModifiers{83, 1};  // "Y"/"y": modifier pages open after it
  static constexpr Field kReserved3{84, 12};

  static constexpr int kPageRecords = 27;
  // Record number of key index i (0 = page title) on product page k.
  static constexpr long RecordOf(long page, int key_index) { return 27 * page + 1 + key_index; }
};

static_assert(sizeof(ProductRecord::bytes) == 96);

inline constexpr char kProductFileName[] = "ProdDB.DAT";

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_PRODUCT_RECORD_H_
