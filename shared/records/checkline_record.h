// CheckLineRecord: the 108-byte record of tab files (.chk) and register tapes.
//
// Record 1 of a tab file is the tab header (operator who last added, next free record number,
// number of guests, and the tab's generation, which changes whenever the tab's lines leave or
// move); record 1 of a tape is the tape-opening record.
#ifndef VELP_SHARED_RECORDS_CHECKLINE_RECORD_H_
#define VELP_SHARED_RECORDS_CHECKLINE_RECORD_H_

#include "shared/records/fixed_record.h"

namespace velp {

class CheckLineRecord : public FixedRecord<108> {
 public:
  static constexpr Field kTimeStamp{0, 4};         // 1  Text: hhmm or four blanks
  static constexpr Field kAmPm{4, 1};              // 2  Text: "a" / "p"
  static constexpr Field kOperator{5, 2};          // 3  Integer
  static constexpr Field kLineClass{7, 1};         // 4  Text
  static constexpr Field kProductPage{8, 2};       // 5  Integer; tab header: next free record
  static constexpr Field kKeyIndex{10, 4};         // 6  Single
  static constexpr Field kQuantity{14, 2};         // 7  Integer; tab header: generation
  static constexpr Field kPrice{16, 8};            // 8  Decimal text
  static constexpr Field kTax{24, 8};              // 9  Decimal text
  static constexpr Field kAmount{32, 8};           // 10 Decimal text; tab header: guests
  static constexpr Field kRemark{40, 20};          // 11 Text
  static constexpr Field kDescription{60, 20};     // 12 Text
  static constexpr Field kReferenceNumber{80, 4};  // 13 Text (read as decimal text)
  static constexpr Field kReferenceFlag{84, 1};    // 14 Text
  static constexpr Field kCondiment{85, 4};        // 15 Text: "COND" on modifier lines
  static constexpr Field kSent{89, 6};             // 16 Text: "P" first when sent; "SHOT"
  static constexpr Field kLineCode{95, 2};         // 17 Text: two digits
  static constexpr Field kCheckNumber{97, 2};      // 18 Integer (two blanks when initial)
  static constexpr Field kPatron{99, 1};           // 19 Text
  static constexpr Field kTable{100, 2};           // 20 Integer, or two blanks
  static constexpr Field kReferenceCodes{102, 6};  // 21 Text: three 2-character codes
  // In a tab header: the generation of the tab's lines. No line inherits field 7 from the
  // header, so the number lives there.
  static constexpr Field kTabGeneration = kQuantity;
  static constexpr Field kReferenceCode1{102, 2};  // the codes one by one
  static constexpr Field kReferenceCode2{104, 2};
  static constexpr Field kReferenceCode3{106, 2};

  // The record every record of a new tape holds before use.
  static CheckLineRecord Initial();
  // A record of blanks: the tape record buffer before any line went through it.
  static CheckLineRecord Blank();
  // A tab header of a tab never used: operator 0, next free record 2, the rest as Initial().
  static CheckLineRecord EmptyTabHeader();
};

static_assert(sizeof(CheckLineRecord::bytes) == 108);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_CHECKLINE_RECORD_H_
