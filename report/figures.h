// The figures of a report: what the counted lines of the tapes add up to, as sums and counts
// per key, and what the journals beside them add: how each check was paid, the tips, the
// checks left unfinished and the exceptions an owner looks for. They are made from records
// alone (a tape's records, then its journal's), whatever they were read from. Memory grows
// with the number of products, operators, tenders and tapes, never with the number of lines,
// so a year of tapes costs what one week does.
#ifndef VELP_REPORT_FIGURES_H_
#define VELP_REPORT_FIGURES_H_

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "report/business_date.h"
#include "shared/records/journal_record.h"

namespace velp::report {

// Lines of one key. A modifier line (IsModifierLine) adds its amount but counts in neither `lines`
// nor `quantity`; `records` counts every line, modifiers too, so a key rung only with
// modifiers still has its row.
struct Tally {
  long lines = 0;
  int64_t quantity = 0;
  double amount = 0;
  long records = 0;
};

// What a tape record counts as. Record 1 and every "P" line with line code "98" open the
// tape; class C is a cash out, O an overring, Z a cancelled or voided line; every other line
// is a sale line (items, specials, coupons, shots, modifiers). Classes compare without
// regard to case.
enum class LineKind { kOpening, kCashOut, kOverring, kCancelled, kSale };
LineKind KindOf(std::span<const uint8_t> record, long record_number);

// The hour of a time stamp, 0 to 23, from its first two characters; -1 when they are no hour
// (a blank stamp with the time stamp option N).
int HourOf(std::span<const uint8_t> record);

struct TapeFigures {
  std::string name;  // the file name, without its folder
  std::optional<BusinessDate> date;
  Tally sales;
  long checks = 0;           // distinct check numbers among its sale lines
  int64_t checks_cents = 0;  // their totals, each as the guest was asked for it
  bool journal = false;      // its journal was read: its tenders are known
};

// Money from the journals in whole cents, and how many things it counts (checks, tips,
// events). A sum past what 64 bits hold stays at the largest it can.
struct CentsTally {
  long count = 0;
  int64_t cents = 0;
  void Add(int64_t amount) { Add(1, amount); }
  void Add(long things, int64_t amount);
};

// What an owner looks for in the journals, in the order the report lists them.
enum class ExceptionKind : uint8_t {
  kVoid,            // an entry voided with Esc: one event, the sum of its lines
  kCancel,          // a line cancelled with F8 or voided on the tab screen: its amount
  kNoSale,          // the drawer opened on an empty entry: no money
  kQuantityChange,  // a line's quantity changed: the difference of its amounts
  kSpecial,         // a special price: the special
  kCoupon,          // a coupon, comp or promotion: its amount
  kPriceLevel,      // the price level changed: no money
  kOverring,        // an overring: its amount
  kCashOut,         // a cash out: its amount
};
inline constexpr size_t kExceptionKinds = 9;
inline constexpr std::array<ExceptionKind, kExceptionKinds> kAllExceptions = {
    ExceptionKind::kVoid,           ExceptionKind::kCancel,   ExceptionKind::kNoSale,
    ExceptionKind::kQuantityChange, ExceptionKind::kSpecial,  ExceptionKind::kCoupon,
    ExceptionKind::kPriceLevel,     ExceptionKind::kOverring, ExceptionKind::kCashOut};
// The kind as the CSV keys it: "void", "no_sale", ...
std::string_view ExceptionName(ExceptionKind kind);

// A check a start-up found left unfinished, with what its tape holds of it.
struct UnfinishedCheck {
  std::string tape;  // the tape's file name
  int check = 0;
  long lines = 0;  // its counted lines on the tape and their quantity
  int64_t quantity = 0;
  int64_t cents = 0;  // their total as the checks count it
};

// A description as a record holds it: 20 bytes, blank-padded, so the lines of one product
// hold the same bytes and are told apart without a string made for each.
using Description = std::array<char, 20>;

struct DescriptionHash {
  size_t operator()(const Description& d) const;
};

// A description without its trailing blanks.
std::string_view ProductName(const Description& d);

struct SiteFigures;

struct Figures {
  Tally sales;
  double tax = 0;  // of the sale lines
  // Every such line with its quantity; the first three in cents as the station shows each (the
  // Z-out's and the journal's way), the cancelled lines' amounts as stored.
  Tally opening;
  Tally cash_out;
  Tally overring;
  Tally cancelled;
  long checks = 0;  // distinct check numbers of each tape, summed over the tapes
  // What the guests were asked for: each check's total (its sale lines on its tape) rounded to
  // cents as the station's windows show it, summed over the checks.
  int64_t checks_cents = 0;

  std::map<int, Tally> operators;
  std::array<Tally, 256> classes{};  // by the class byte, upper case
  std::unordered_map<Description, Tally, DescriptionHash> products;
  std::array<Tally, 25> hours{};  // 0-23, and 24 for a line without an hour
  std::vector<TapeFigures> tapes;

  // From the journals. A check counts in the tender of its first tender record, with its
  // total as its tape's checks count it (the amount due the record holds when the tape has
  // no lines of it), tips apart. A tape without a journal adds its checks to `unknown` and
  // nothing else here.
  std::map<std::string, CentsTally> tenders;   // by the tender's name as read back, trimmed
  CentsTally cash;                             // the checks of cash sales and of tenders named CASH
  CentsTally tips;                             // the payments with a tip
  std::map<int, CentsTally> tips_by_operator;  // by the operator who took the payment
  std::vector<UnfinishedCheck> unfinished;     // in the order of the tapes and journals
  CentsTally unfinished_total;
  std::array<CentsTally, kExceptionKinds> exceptions{};  // by ExceptionKind, money positive
  std::map<std::pair<int, ExceptionKind>, CentsTally> operator_exceptions;
  CentsTally unknown;  // the checks of tapes without a journal: their tenders are unknown
  // Records the figures could not take as they stand, and what was done with them.
  std::vector<std::string> remarks;
  // In a report of several sites, each site's own figures, in the order the sites were read;
  // the figures above are those of all of them together. Empty otherwise.
  std::vector<SiteFigures> sites;

  double ChecksAmount() const { return static_cast<double>(checks_cents) / 100; }
  // What the drawer should hold if every check was paid in cash: opening + the checks as
  // asked, but for those left unfinished - cash outs + overrings (an overring is stored
  // negative).
  double Drawer() const {
    return opening.amount + static_cast<double>(checks_cents - unfinished_total.cents) / 100 -
           cash_out.amount + overring.amount;
  }
  // What the drawer should hold in cash by the journals: opening + cash tenders - cash outs +
  // overrings. It misses whatever of `unknown` was paid in cash: complete only without such
  // checks.
  double DrawerCash() const {
    return opening.amount + static_cast<double>(cash.cents) / 100 - cash_out.amount +
           overring.amount;
  }
  bool DrawerCashComplete() const { return unknown.count == 0; }
  // The checks as asked less the sum of their lines' amounts: what rounding each check to
  // cents gave or took.
  double Rounding() const { return ChecksAmount() - sales.amount; }
};

// One site's figures in a report of several: what its own tapes and journals add up to.
struct SiteFigures {
  std::string name;  // as the database names the site, in code page 437
  Figures figures;
  // When the site last pushed, as the database keeps it ("2026-12-23T19:45:00Z"); nullopt when
  // no push of it has finished.
  std::optional<std::string> last_push = std::nullopt;
};

inline constexpr int kNoHour = 24;

// The products best first (by amount, then by lines, then by description), each with its
// description without trailing blanks.
std::vector<std::pair<std::string, const Tally*>> SortedProducts(const Figures& f);

// The hours in the order of a business day, which runs until 05:00: 05 to 23, 00 to 04, then
// kNoHour.
std::array<int, 25> HourOrder();

// Adds records to figures, tape by tape.
class FigureBuilder {
 public:
  FigureBuilder();

  // Starts the site `name`: the tapes that follow, up to the next BeginSite, count in a
  // SiteFigures of their own as well as in the figures of all (a report of several sites).
  void BeginSite(std::string name);
  // Starts the tape `name`; its records follow through Add, then EndTape.
  void BeginTape(std::string name, std::optional<BusinessDate> date);
  // Adds record `number` (from 1) of the tape begun last.
  void Add(std::span<const uint8_t> record, long number);
  // Ends the tape begun last, with the records of its journal in journal order, or nullopt
  // for a tape without one.
  void EndTape(std::optional<std::span<const JournalRecord>> journal);

  // The figures so far; those of the site begun last join `sites` only with Take.
  const Figures& figures() const { return figures_; }
  Figures Take();

 private:
  // The rows of the keys met last, so most lines find theirs without a search: a slot per
  // hash of the key, holding the key and its row (rows of the maps never move).
  struct ProductSlot {
    Description key{};
    Tally* row = nullptr;
  };
  struct OperatorSlot {
    int key = 0;
    Tally* row = nullptr;
  };
  static constexpr size_t kSlots = 1024;

  Tally& ProductRow(std::span<const uint8_t> record);
  Tally& OperatorRow(int op);

  // The site begun last moved into figures_.sites.
  void EndSite();

  Figures figures_;
  // The site begun last: its name and a builder of its own, fed the same records.
  std::string site_name_;
  std::unique_ptr<FigureBuilder> site_;
  std::vector<ProductSlot> product_slots_;
  std::vector<OperatorSlot> operator_slots_;
  // By the two bytes of the check number, for this tape: whether a sale line has it, its
  // lines' amounts summed in single precision, in the order of the tape, as the station sums
  // the total it shows, and its counted lines and their quantity.
  struct CheckSum {
    float total = 0;
    int32_t lines = 0;
    int64_t quantity = 0;
  };
  std::vector<bool> checks_seen_;
  std::vector<CheckSum> check_sums_;
  std::vector<uint16_t> tape_checks_;  // the check numbers met on this tape
};

}  // namespace velp::report

#endif  // VELP_REPORT_FIGURES_H_
