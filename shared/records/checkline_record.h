// CheckLineRecord: the 108-byte record of tab files (.chk) and register tapes, and what its
// fields mean, named once: a cancelled line, a modifier line, the tape-opening record, and the
// tab header (record 1 of a tab file) read through TabHeader.
//
// Record 1 of a tab file is the tab header (operator who last added, next free record number,
// number of guests, and the tab's generation, which changes whenever the tab's lines leave or
// move); record 1 of a tape is the tape-opening record.
#ifndef VELP_SHARED_RECORDS_CHECKLINE_RECORD_H_
#define VELP_SHARED_RECORDS_CHECKLINE_RECORD_H_

#include <cstdint>
#include <span>
#include <type_traits>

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

// A cancelled (or voided) line: line class "Z", line code "05". It stays where it was written,
// amount and all, and no total, check or report counts it as a sale. A line is cancelled by
// its class; MarkCancelled sets both fields.
void MarkCancelled(CheckLineRecord& line);
bool IsCancelled(const CheckLineRecord& line);

// A modifier (condiment) line: "COND" in field 15. It belongs to the item above it: its own
// amount is 0 and it counts in no line or quantity total. The span form reads a whole record's
// bytes as they lie in a file.
void MarkModifierLine(CheckLineRecord& line);
bool IsModifierLine(const CheckLineRecord& line);
bool IsModifierLine(std::span<const uint8_t> record);

// The tape-opening record, record 1 of a register tape: line class "P", line code "98".
bool IsTapeOpening(const CheckLineRecord& line);

// Record 1 of a tab file read as the tab header: its fields hold what the tab is, not a line.
// A view over the record, read-only over a const record.
template <class Record>
requires std::is_same_v<std::remove_const_t<Record>, CheckLineRecord>
class TabHeader {
 public:
  explicit TabHeader(Record& record) : record_(record) {}

  // The record after the tab's last line: 2 for a tab without lines.
  long NextFree() const { return record_.Int(kNextFree); }
  void SetNextFree(long r) requires(!std::is_const_v<Record>) {
    record_.SetInt(kNextFree, static_cast<double>(r));
  }

  // The operator who last added a product or special line.
  int Operator() const { return record_.Int(CheckLineRecord::kOperator); }
  void SetOperator(float operator_number) requires(!std::is_const_v<Record>) {
    record_.SetInt(CheckLineRecord::kOperator, operator_number);
  }

  // The number of guests at the table.
  float Guests() const { return static_cast<float>(record_.Decimal(kGuests)); }
  void SetGuests(float guests) requires(!std::is_const_v<Record>) {
    record_.SetDecimal(kGuests, guests);
  }

  // The generation of the tab's lines. A payment and a sort that moves lines take the next
  // one, so a station whose entry wrote lines in an earlier generation knows they are no
  // longer where it left them. It counts from 0 to 32767 and starts again at 0.
  int Generation() const { return record_.Int(kGeneration); }
  void NextGeneration() requires(!std::is_const_v<Record>) {
    const int g = Generation();
    record_.SetInt(kGeneration, g >= 0 && g < 32767 ? g + 1 : 0);
  }

 private:
  // No line inherits the header's quantity, product page or amount (a line sets each of them
  // itself), so those fields hold the header's own numbers.
  static constexpr Field kNextFree = CheckLineRecord::kProductPage;
  static constexpr Field kGeneration = CheckLineRecord::kQuantity;
  static constexpr Field kGuests = CheckLineRecord::kAmount;

  Record& record_;
};

template <class Record>
TabHeader(Record&) -> TabHeader<Record>;

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_CHECKLINE_RECORD_H_
