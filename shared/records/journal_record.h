// The owner's journal, record by record: the 256-byte records of a122326.JNL, the journal beside
// the register tape a122326.TAP.
//
// The file opens with one JournalHeader, then JournalRecords with the sequence numbers 1, 2, ...
// without gaps. Each record ends in its chain value: the SHA-256 of the chain value before it
// and its own first 224 bytes. The header's chain value before is the last chain value of the
// journal of the tape before (32 zero bytes when there was none), and the header carries that
// value itself, so an edited, removed or moved record breaks the chain where it stands, and a
// journal of the days before cannot lose its end unseen.
//
// Whole numbers are little-endian, unsigned unless said; amounts are signed cents in 8 bytes;
// a time is the text "YYYYMMDDhhmmss"; texts are blank-padded and cut; reserved bytes are zero.
#ifndef VELP_SHARED_RECORDS_JOURNAL_RECORD_H_
#define VELP_SHARED_RECORDS_JOURNAL_RECORD_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shared/base/clock.h"
#include "shared/base/sha256.h"
#include "shared/records/fixed_record.h"

namespace velp {

inline constexpr size_t kJournalRecordSize = 256;
inline constexpr uint16_t kJournalVersion = 1;
// The bytes a chain value is computed over: all but the chain value itself.
inline constexpr size_t kJournalChained = 224;

// Record 1 of a journal.
class JournalHeader : public FixedRecord<kJournalRecordSize> {
 public:
  static constexpr Field kMagic{0, 8};              // "VELPJNL" and a blank
  static constexpr Field kVersion{8, 2};            // kJournalVersion
  static constexpr Field kRecordSize{10, 2};        // 256
  static constexpr Field kCreated{12, 14};          // time the journal was made
  static constexpr Field kStation{26, 24};          // the SetupBlock's Station Name
  static constexpr Field kTapeName{50, 12};         // "a122326.TAP"
  static constexpr Field kPreviousJournal{62, 12};  // "a122226.JNL", blanks for none
  static constexpr Field kPreviousSequence{74, 4};  // its last sequence number, 0 for none
  static constexpr Field kReserved{78, 114};        // zeros
  static constexpr Field kPreviousChain{192, 32};   // its last chain value, zeros for none
  static constexpr Field kChain{224, 32};

  static constexpr std::string_view kMagicText = "VELPJNL ";
};

// What a record is about. The numbers are stored; a new kind takes the next free number and
// never reuses one.
enum class JournalKind : uint16_t {
  kCashSaleTender = 1,   // a cash sale closed: "CASH", the total due
  kCashSaleChange = 2,   // the amount handed over at its tender window, and the change
  kTabPayment = 3,       // a tab paid: the tender read back, due, paid, tip, change
  kDrawerKick = 4,       // the drawer device opened; the reason in kDetail (DrawerReason)
  kUnfinished = 5,       // a check a start-up found left unfinished: the sum of its lines
  kVoid = 6,             // an entry voided (Esc): the sum of its lines, their count
  kVoidLine = 7,         // one line of a voided entry: description, quantity, amount
  kCancel = 8,           // a line cancelled (F8)
  kTabLineVoid = 9,      // a line voided on the tab screen
  kQuantityChange = 10,  // old and new quantity and amount of a line
  kSpecialPrice = 11,    // a special price: the product's price and the special one
  kCoupon = 12,          // a coupon line
  kPriceLevel = 13,      // the price level changed: old and new level
  kOverring = 14,        // an overring, with its reason
  kCashOut = 15,         // a cash out, with its reason
  kSignOn = 16,
  kSignOff = 17,
  kDrawerLock = 18,
  kZOut = 19,            // the Z-out taken: the total it printed
  kOperatorChange = 20,  // operator maintenance: kSubject, the action in kDetail
  kTapeOpened = 21,      // a new tape opened: the starting cash, the tape's name
};
inline constexpr uint16_t kLastJournalKind = 21;

// Why the drawer opened (kDetail of a kDrawerKick record).
enum class DrawerReason : uint16_t {
  kSale = 1,
  kPayment = 2,
  kCashOut = 3,
  kOverring = 4,
  kNoSale = 5,  // Enter on an empty entry
};

// kDetail of a kOperatorChange record: the action in the low byte, what changed as flags. The
// password itself never reaches the journal, only that it changed.
enum class OperatorAction : uint16_t { kAdd = 1, kChange = 2, kDelete = 3 };
inline constexpr uint16_t kChangedName = 0x100;
inline constexpr uint16_t kChangedPassword = 0x200;
inline constexpr uint16_t kChangedLevel = 0x400;

// The records after the header. What the amounts, quantities and the text hold for each kind
// is written down in JournalKindRows() (journal_record.cc), which --journal prints from.
class JournalRecord : public FixedRecord<kJournalRecordSize> {
 public:
  static constexpr Field kSequence{0, 4};      // 1, 2, ...
  static constexpr Field kKind{4, 2};          // JournalKind
  static constexpr Field kDetail{6, 2};        // DrawerReason, OperatorAction and flags, or 0
  static constexpr Field kTime{8, 14};         // "YYYYMMDDhhmmss"
  static constexpr Field kStation{22, 24};     // the SetupBlock's Station Name
  static constexpr Field kOperator{46, 2};     // who did it; 0 when no one is signed on
  static constexpr Field kCheck{48, 4};        // signed: the check number, 0 for none
  static constexpr Field kTable{52, 2};        // signed: the table, 0 for none
  static constexpr Field kSubject{54, 2};      // the operator a maintenance change is about
  static constexpr Field kStepId{56, 8};       // the step the record was written in
  static constexpr Field kPart{64, 2};         // its place in that step, from 1
  static constexpr Field kParts{66, 2};        // the records of that step
  static constexpr Field kQuantity{68, 4};     // signed: a line's quantity, an old one
  static constexpr Field kNewQuantity{72, 4};  // signed: the new quantity or level
  static constexpr Field kReserved1{76, 4};    // zeros
  static constexpr Field kAmount{80, 8};       // signed cents: due, a line's, an old amount
  static constexpr Field kTendered{88, 8};     // signed cents: handed over, a new amount
  static constexpr Field kTip{96, 8};          // signed cents
  static constexpr Field kChange{104, 8};      // signed cents
  static constexpr Field kText{112, 32};       // tender name, description, reason, name
  static constexpr Field kReserved2{144, 80};  // zeros
  static constexpr Field kChain{224, 32};
  // The second amount of a change of amounts is stored where a tender's amount handed over is.
  static constexpr Field kNewAmount = kTendered;

  std::optional<JournalKind> Kind() const;  // nullopt for a number no kind has
};

static_assert(sizeof(JournalHeader::bytes) == kJournalRecordSize);
static_assert(sizeof(JournalRecord::bytes) == kJournalRecordSize);
static_assert(JournalRecord::kChain.offset == kJournalChained);
static_assert(JournalHeader::kChain.offset == kJournalChained);

// How --journal and the report name a kind, and what its numbers mean: the labels of the
// amounts and quantities it uses, in record order, and of its text ("" where unused).
struct JournalKindRow {
  JournalKind kind;
  std::string_view name;  // "tab_payment"
  std::string_view amount, tendered, tip, change, quantity, new_quantity, text;
};
std::span<const JournalKindRow> JournalKindRows();
const JournalKindRow* FindJournalKind(uint16_t number);
std::string_view DrawerReasonName(uint16_t reason);  // "no_sale"; "" for no reason known

// The chain value of a record (or a header) whose chain value before is `previous`.
Sha256Digest ChainValue(const Sha256Digest& previous, std::span<const uint8_t> record);

// The stored chain value of a record or header.
Sha256Digest StoredChain(std::span<const uint8_t> record);

// A moment as the journal writes it: "20261223194503".
std::string JournalTime(const LocalTime& t);
// Back from the journal's text; nullopt for one that is no time.
std::optional<LocalTime> ParseJournalTime(std::string_view text);

// An amount as the station shows it (its value rounded to cents as the numeric pictures round:
// halves away from zero, on the digits the value shows: 7 of a single, 16 of a double) in
// whole cents. Error 6 for a value that is no number or past 15 digits before the point.
int64_t CentsOf(float amount);
int64_t CentsOf(double amount);

}  // namespace velp

#endif  // VELP_SHARED_RECORDS_JOURNAL_RECORD_H_
