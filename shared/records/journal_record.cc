// The journal's kinds as data, the chain value, and the time and amount encodings.
#include "shared/records/journal_record.h"

#include <array>
#include <cstdio>

#include "shared/base/errors.h"
#include "shared/base/numtext.h"

namespace velp {
namespace {

using K = JournalKind;

// kind, name, then the labels of amount, tendered, tip, change, quantity, new quantity, text.
constexpr std::array<JournalKindRow, kLastJournalKind> kRows = {{
    {K::kCashSaleTender, "cash_sale", "due", "", "", "", "", "", "tender"},
    {K::kCashSaleChange, "cash_change", "due", "given", "", "change", "", "", ""},
    {K::kTabPayment, "tab_payment", "due", "paid", "tip", "change", "", "", "tender"},
    {K::kDrawerKick, "drawer", "", "", "", "", "", "", ""},
    {K::kUnfinished, "unfinished", "sum", "", "", "", "", "", ""},
    {K::kVoid, "void", "sum", "", "", "", "lines", "", ""},
    {K::kVoidLine, "void_line", "amount", "", "", "", "qty", "", "item"},
    {K::kCancel, "cancel", "amount", "", "", "", "qty", "", "item"},
    {K::kTabLineVoid, "tab_void", "amount", "", "", "", "qty", "", "item"},
    {K::kQuantityChange, "quantity_change", "amount", "new_amount", "", "", "qty", "new_qty",
     "item"},
    {K::kSpecialPrice, "special", "price", "special", "", "", "qty", "", "item"},
    {K::kCoupon, "coupon", "amount", "", "", "", "", "", "item"},
    {K::kPriceLevel, "price_level", "", "", "", "", "level", "new_level", ""},
    {K::kOverring, "overring", "amount", "", "", "", "", "", "reason"},
    {K::kCashOut, "cash_out", "amount", "", "", "", "", "", "reason"},
    {K::kSignOn, "sign_on", "", "", "", "", "", "", ""},
    {K::kSignOff, "sign_off", "", "", "", "", "", "", ""},
    {K::kDrawerLock, "drawer_lock", "", "", "", "", "", "", ""},
    {K::kZOut, "z_out", "total", "", "", "", "", "", ""},
    {K::kOperatorChange, "operator", "", "", "", "", "level", "new_level", "name"},
    {K::kTapeOpened, "tape_opened", "cash", "", "", "", "", "", "tape"},
}};

// Row n - 1 is the kind numbered n.
constexpr bool RowsInOrder() {
  for (size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<size_t>(kRows[i].kind) != i + 1) return false;
  }
  return true;
}
// Stops the build when a row is added or moved out of step with its number, since FindJournalKind
// indexes the table instead of searching it and would hand back another kind's labels.
static_assert(RowsInOrder());

// Reads cents from the printed text, so the rounding is the picture's own and no binary fraction
// is multiplied by 100. The point is skipped and the picture has two decimals, so "  -12.50"
// gathers the digits 1250 and returns -1250.
int64_t CentsOfPicture(const std::string& text) {
  // "################.##" gives blanks, a sign, digits, the point and two digits, or "%" and
  // the whole value when it is too wide.
  int64_t cents = 0;
  bool negative = false;
  bool digits = false;
  for (char c : text) {
    if (c == '-') {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      cents = cents * 10 + (c - '0');
      digits = true;
    } else if (c != ' ' && c != '.') {
      // The "%" of a value too wide for the picture ends here, before its digits can pass for an
      // amount.
      throw Error(kErrOverflow, "amount " + text);
    }
  }
  // Without this, text of blanks alone would return 0, a valid amount.
  if (!digits) throw Error(kErrOverflow, "amount " + text);
  return negative ? -cents : cents;
}

// 15 places before the point and two after make at most 17 digits, which int64_t holds, so the sum
// in CentsOfPicture cannot overflow.
constexpr char kCentsPicture[] = "###############.##";

}  // namespace

std::optional<JournalKind> JournalRecord::Kind() const {
  // The field is two bytes wide, so the narrowing cast loses nothing.
  const JournalKindRow* row = FindJournalKind(static_cast<uint16_t>(Unsigned(kKind)));
  if (row == nullptr) return std::nullopt;
  return row->kind;
}

std::span<const JournalKindRow> JournalKindRows() { return kRows; }

// The pointer leads into the constant table, so it stays valid and the caller does not own it.
// Number 0 needs its own test, because the index would otherwise be taken from -1.
const JournalKindRow* FindJournalKind(uint16_t number) {
  if (number < 1 || number > kRows.size()) return nullptr;
  return &kRows[number - 1];
}

std::string_view DrawerReasonName(uint16_t reason) {
  switch (static_cast<DrawerReason>(reason)) {
    case DrawerReason::kSale: return "sale";
    case DrawerReason::kPayment: return "payment";
    case DrawerReason::kCashOut: return "cash_out";
    case DrawerReason::kOverring: return "overring";
    case DrawerReason::kNoSale: return "no_sale";
  }
  // A stored number outside the enum matches no case and comes here.
  return "";
}

// The previous value is hashed first, then the record up to its own chain field, so the result can
// be computed before that field is filled and compared with StoredChain afterwards. `record` must
// hold at least 224 bytes.
Sha256Digest ChainValue(const Sha256Digest& previous, std::span<const uint8_t> record) {
  return Sha256().Update(previous).Update(record.first(kJournalChained)).Finish();
}

Sha256Digest StoredChain(std::span<const uint8_t> record) {
  Sha256Digest d;
  // Needs the whole 256-byte record: the 32 bytes start at offset 224.
  const std::span<const uint8_t> stored = record.subspan(kJournalChained, d.size());
  std::copy(stored.begin(), stored.end(), d.begin());
  return d;
}

std::string JournalTime(const LocalTime& t) {
  char buf[32];
  // The remainders keep each field to its width, so a year of 12026 is written "2026" and the text
  // keeps the 14 characters ParseJournalTime insists on.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year % 10000, t.month % 100,
                t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

std::optional<LocalTime> ParseJournalTime(std::string_view text) {
  // The fixed offsets read below rely on this exact length.
  if (text.size() != 14) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  auto number = [&](size_t at, size_t width) {
    int n = 0;
    for (size_t i = at; i < at + width; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  LocalTime t{number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2), number(12, 2)};
  // Each field is tested by itself, not against the calendar: day 31 passes in any month, and
  // second 60 leaves room for a leap second.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 60) {
    return std::nullopt;
  }
  return t;
}

// Kept apart from the double overload so that a single is rounded on its own 7 digits; widened
// first, it would show digits it never carried.
int64_t CentsOf(float amount) { return CentsOfPicture(FormatPicture(kCentsPicture, amount)); }

int64_t CentsOf(double amount) { return CentsOfPicture(FormatPicture(kCentsPicture, amount)); }

}  // namespace velp
