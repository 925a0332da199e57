// One pass over the records: each line is classified once and added to the rows it belongs
// to. Fields are read straight from the record's bytes; only amounts and taxes are converted.
#include "report/figures.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "report/cents.h"
#include "report/journal_figures.h"
#include "shared/base/numtext.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal_record.h"

namespace velp::report {
namespace {

using R = CheckLineRecord;

// The offset is used unchecked: a field must lie wholly inside the record it is read from.
char ByteAt(std::span<const uint8_t> record, Field f) {
  return static_cast<char>(record[f.offset]);
}

// Folds only ASCII a to z. Other bytes come back unchanged, so each still has its own row when Add
// indexes `classes` with the result.
char UpperClass(std::span<const uint8_t> record) {
  const char c = ByteAt(record, R::kLineClass);
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares as many bytes as `text` has and ignores the field's width, so `text` must not be longer
// than the field.
bool HasText(std::span<const uint8_t> record, Field f, std::string_view text) {
  return std::memcmp(record.data() + f.offset, text.data(), text.size()) == 0;
}

// The fields of a whole record, read without the codec's bounds checks: every record here is
// CheckLineRecord::kSize bytes.
int Int16At(std::span<const uint8_t> record, Field f) {
  // Low byte first, then taken as signed: bytes FF FF give -1, not 65535.
  return static_cast<int16_t>(record[f.offset] | (record[f.offset + 1] << 8));
}

double DecimalAt(std::span<const uint8_t> record, Field f) {
  return LeadingNumber(
      std::string_view(reinterpret_cast<const char*>(record.data()) + f.offset, f.width));
}

// A line that isn't counted has already added its amount and its record before the early return;
// only `lines` and `quantity` miss it.
void AddTo(Tally& t, bool counted, int quantity, double amount) {
  ++t.records;
  t.amount += amount;
  if (!counted) return;
  ++t.lines;
  t.quantity += quantity;
}

}  // namespace

LineKind KindOf(std::span<const uint8_t> record, long record_number) {
  const char cls = UpperClass(record);
  // Tested before the class, so record 1 opens the tape even when its class is C, O or Z. A "P"
  // line with another line code falls through to a sale.
  if (record_number == 1 || (cls == 'P' && HasText(record, R::kLineCode, "98"))) {
    return LineKind::kOpening;
  }
  switch (cls) {
    case 'C': return LineKind::kCashOut;
    case 'O': return LineKind::kOverring;
    case 'Z': return LineKind::kCancelled;
    default: return LineKind::kSale;
  }
}

int HourOf(std::span<const uint8_t> record) {
  const char a = ByteAt(record, R::kTimeStamp);
  const char b = static_cast<char>(record[R::kTimeStamp.offset + 1]);
  // Both characters must be digits: "09" gives 9, while " 9" gives -1, as does "24" below.
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  const int hour = (a - '0') * 10 + (b - '0');
  return hour <= 23 ? hour : -1;
}

void CentsTally::Add(long things, int64_t amount) {
  count += things;
  // The sum can overflow only when both numbers have the same sign, so the sign of `amount` tells
  // which limit replaces the wrapped result.
  if (__builtin_add_overflow(cents, amount, &cents)) {
    cents = amount < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
}

std::string_view ExceptionName(ExceptionKind kind) {
  switch (kind) {
    case ExceptionKind::kVoid: return "void";
    case ExceptionKind::kCancel: return "cancel";
    case ExceptionKind::kNoSale: return "no_sale";
    case ExceptionKind::kQuantityChange: return "quantity_change";
    case ExceptionKind::kSpecial: return "special";
    case ExceptionKind::kCoupon: return "coupon";
    case ExceptionKind::kPriceLevel: return "price_level";
    case ExceptionKind::kOverring: return "overring";
    case ExceptionKind::kCashOut: return "cash_out";
  }
  return "";
}

// The view points into `d` and must not outlive it. A description of blanks alone gives an empty
// view.
std::string_view ProductName(const Description& d) {
  const std::string_view text(d.data(), d.size());
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

size_t DescriptionHash::operator()(const Description& d) const {
  uint64_t words[3] = {0, 0, 0};
  // 20 bytes fill two words and half of the third; the rest stays zero from the initialisation, so
  // equal descriptions hash alike.
  std::memcpy(words, d.data(), d.size());
  uint64_t h = words[0] * 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 29) ^ words[1]) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 31) ^ words[2]) * 0x94D049BB133111EBull;
  // Folds the high bits into the low ones, because ProductRow picks its slot from the low ten bits
  // (modulo 1024).
  return static_cast<size_t>(h ^ (h >> 32));
}

// The rows point into `f.products`, so they are good only while those entries exist.
std::vector<std::pair<std::string, const Tally*>> SortedProducts(const Figures& f) {
  std::vector<std::pair<std::string, const Tally*>> rows;
  rows.reserve(f.products.size());
  for (const auto& [d, t] : f.products) rows.emplace_back(ProductName(d), &t);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.second->amount != b.second->amount) return a.second->amount > b.second->amount;
    if (a.second->lines != b.second->lines) return a.second->lines > b.second->lines;
    // Names differ between products, so this last test settles every tie and the order doesn't
    // depend on how the hash map iterates.
    return a.first < b.first;
  });
  return rows;
}

std::array<int, 25> HourOrder() {
  std::array<int, 25> order{};
  // i = 0 gives 5, i = 18 gives 23, i = 19 wraps to 0 and i = 23 gives 4.
  for (int i = 0; i < 24; ++i) order[static_cast<size_t>(i)] = (i + 5) % 24;
  order[24] = kNoHour;
  return order;
}

// The check tables have an entry for each 16-bit value, so a check number indexes them without a
// bounds test.
FigureBuilder::FigureBuilder()
    : product_slots_(kSlots), operator_slots_(kSlots), checks_seen_(65536), check_sums_(65536) {}

Tally& FigureBuilder::ProductRow(std::span<const uint8_t> record) {
  Description d;
  std::memcpy(d.data(), record.data() + R::kDescription.offset, d.size());
  ProductSlot& slot = product_slots_[DescriptionHash{}(d) % kSlots];
  // Two descriptions can share a slot, so the whole key is compared. The newcomer takes the slot
  // over; the row it displaces stays in the map and is found there again.
  if (slot.row == nullptr || slot.key != d) slot = {d, &figures_.products[d]};
  return *slot.row;
}

Tally& FigureBuilder::OperatorRow(int op) {
  // The cast keeps the index in range for a negative operator: -1 becomes 65535 and uses slot
  // 1023.
  OperatorSlot& slot = operator_slots_[static_cast<uint16_t>(op) % kSlots];
  if (slot.row == nullptr || slot.key != op) slot = {op, &figures_.operators[op]};
  return *slot.row;
}

void FigureBuilder::BeginSite(std::string name) {
  // Must come before the new name is stored, since EndSite files the previous site under
  // `site_name_`.
  EndSite();
  site_name_ = std::move(name);
  site_ = std::make_unique<FigureBuilder>();
}

void FigureBuilder::EndSite() {
  if (!site_) return;
  figures_.sites.push_back({std::move(site_name_), site_->Take()});
  site_.reset();
}

// The last call on a builder: the slots still point at rows that leave with the figures.
Figures FigureBuilder::Take() {
  EndSite();
  return std::move(figures_);
}

void FigureBuilder::BeginTape(std::string name, std::optional<BusinessDate> date) {
  // Passes the name on before it is moved from below.
  if (site_) site_->BeginTape(name, date);
  TapeFigures tape;
  tape.name = std::move(name);
  tape.date = date;
  figures_.tapes.push_back(std::move(tape));
  // Clears just the entries the previous tape used, not all 65536; this relies on `tape_checks_`
  // listing every entry that was touched.
  for (uint16_t check : tape_checks_) {
    checks_seen_[check] = false;
    check_sums_[check] = {};
  }
  tape_checks_.clear();
}

void FigureBuilder::Add(std::span<const uint8_t> record, long number) {
  if (site_) site_->Add(record, number);
  Figures& f = figures_;
  const int quantity = Int16At(record, R::kQuantity);
  const double amount = DecimalAt(record, R::kAmount);
  // Cash that goes into or out of the drawer by hand counts as the station shows it, in cents,
  // as the journal and the Z-out count it: 0.005 cashed out twice is 0.02 out of the drawer.
  const double in_cents = static_cast<double>(CentsOf(amount)) / 100;
  // The first four kinds return here, so they reach no tape, operator, class, product, hour or
  // check row, and no tax.
  switch (KindOf(record, number)) {
    case LineKind::kOpening: AddTo(f.opening, true, quantity, in_cents); return;
    case LineKind::kCashOut: AddTo(f.cash_out, true, quantity, in_cents); return;
    case LineKind::kOverring: AddTo(f.overring, true, quantity, in_cents); return;
    case LineKind::kCancelled: AddTo(f.cancelled, true, quantity, amount); return;
    case LineKind::kSale: break;
  }
  const bool counted = !IsModifierLine(record);
  AddTo(f.sales, counted, quantity, amount);
  f.tax += DecimalAt(record, R::kTax);
  AddTo(f.tapes.back().sales, counted, quantity, amount);
  AddTo(OperatorRow(Int16At(record, R::kOperator)), counted, quantity, amount);
  // The unsigned cast keeps class bytes above 127 from becoming negative indexes.
  AddTo(f.classes[static_cast<uint8_t>(UpperClass(record))], counted, quantity, amount);
  AddTo(ProductRow(record), counted, quantity, amount);
  const int hour = HourOf(record);
  AddTo(f.hours[hour < 0 ? kNoHour : hour], counted, quantity, amount);
  const auto check = static_cast<uint16_t>(record[R::kCheckNumber.offset] |
                                           (record[R::kCheckNumber.offset + 1] << 8));
  if (!checks_seen_[check]) {
    checks_seen_[check] = true;
    tape_checks_.push_back(check);
  }
  CheckSum& sum = check_sums_[check];
  // Modifiers add to the total too: an item of 8.50 with a modifier of 0.75 makes 9.25 on one
  // counted line.
  sum.total += AsSingle(amount);
  if (counted) {
    ++sum.lines;
    sum.quantity += quantity;
  }
}

void FigureBuilder::EndTape(std::optional<std::span<const JournalRecord>> journal) {
  if (site_) site_->EndTape(journal);
  TapeFigures& tape = figures_.tapes.back();
  tape.checks = static_cast<long>(tape_checks_.size());
  for (uint16_t check : tape_checks_) tape.checks_cents += AskedCents(check_sums_[check].total);
  figures_.checks += tape.checks;
  figures_.checks_cents += tape.checks_cents;
  // An empty journal is still a journal: only nullopt sends the checks to `unknown`.
  if (!journal) {
    figures_.unknown.Add(tape.checks, tape.checks_cents);
    return;
  }
  tape.journal = true;
  TapeChecks checks;
  for (uint16_t check : tape_checks_) {
    const CheckSum& sum = check_sums_[check];
    // Back to the signed form of the number: entry 65535 is keyed as -1.
    checks[static_cast<int16_t>(check)] = {AskedCents(sum.total), sum.lines, sum.quantity};
  }
  AddJournal(*journal, checks, tape.name, figures_);
}

}  // namespace velp::report
