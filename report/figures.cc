// One pass over the records: each line is classified once and added to the rows it belongs
// to. Fields are read straight from the record's bytes; only amounts and taxes are converted.
#include "report/figures.h"

#include <algorithm>
#include <cstring>

#include "shared/records/checkline_record.h"

namespace velp::report {
namespace {

using R = CheckLineRecord;

char ByteAt(std::span<const uint8_t> record, Field f) {
  return static_cast<char>(record[f.offset]);
}

char UpperClass(std::span<const uint8_t> record) {
  const char c = ByteAt(record, R::kLineClass);
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool HasText(std::span<const uint8_t> record, Field f, std::string_view text) {
  return std::memcmp(record.data() + f.offset, text.data(), text.size()) == 0;
}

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
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  const int hour = (a - '0') * 10 + (b - '0');
  return hour <= 23 ? hour : -1;
}

std::string_view ProductOf(std::span<const uint8_t> record) {
  std::string_view text(reinterpret_cast<const char*>(record.data()) + R::kDescription.offset,
                        R::kDescription.width);
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::vector<std::pair<const std::string*, const Tally*>> SortedProducts(const Figures& f) {
  std::vector<std::pair<const std::string*, const Tally*>> rows;
  rows.reserve(f.products.size());
  for (const auto& [name, t] : f.products) rows.emplace_back(&name, &t);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.second->amount != b.second->amount) return a.second->amount > b.second->amount;
    if (a.second->lines != b.second->lines) return a.second->lines > b.second->lines;
    return *a.first < *b.first;
  });
  return rows;
}

std::array<int, 25> HourOrder() {
  std::array<int, 25> order{};
  for (int i = 0; i < 24; ++i) order[static_cast<size_t>(i)] = (i + 5) % 24;
  order[24] = kNoHour;
  return order;
}

FigureBuilder::FigureBuilder() : checks_seen_(65536) {}

void FigureBuilder::BeginTape(std::string name, std::optional<BusinessDate> date) {
  TapeFigures tape;
  tape.name = std::move(name);
  tape.date = date;
  figures_.tapes.push_back(std::move(tape));
  checks_seen_.assign(checks_seen_.size(), false);
  tape_checks_ = 0;
}

void FigureBuilder::Add(std::span<const uint8_t> record, long number) {
  Figures& f = figures_;
  const int quantity = record_codec::GetInt(record, R::kQuantity);
  const double amount = record_codec::GetDecimal(record, R::kAmount);
  switch (KindOf(record, number)) {
    case LineKind::kOpening: AddTo(f.opening, true, quantity, amount); return;
    case LineKind::kCashOut: AddTo(f.cash_out, true, quantity, amount); return;
    case LineKind::kOverring: AddTo(f.overring, true, quantity, amount); return;
    case LineKind::kCancelled: AddTo(f.cancelled, true, quantity, amount); return;
    case LineKind::kSale: break;
  }
  const bool counted = !HasText(record, R::kCondiment, "COND");
  AddTo(f.sales, counted, quantity, amount);
  f.tax += record_codec::GetDecimal(record, R::kTax);
  AddTo(f.tapes.back().sales, counted, quantity, amount);
  AddTo(f.operators[record_codec::GetInt(record, R::kOperator)], counted, quantity, amount);
  AddTo(f.classes[static_cast<uint8_t>(UpperClass(record))], counted, quantity, amount);
  const std::string_view product = ProductOf(record);
  auto it = f.products.find(product);
  if (it == f.products.end()) it = f.products.emplace(std::string(product), Tally{}).first;
  AddTo(it->second, counted, quantity, amount);
  const int hour = HourOf(record);
  AddTo(f.hours[hour < 0 ? kNoHour : hour], counted, quantity, amount);
  const size_t check = record[R::kCheckNumber.offset] | (record[R::kCheckNumber.offset + 1] << 8);
  if (!checks_seen_[check]) {
    checks_seen_[check] = true;
    ++tape_checks_;
  }
}

void FigureBuilder::EndTape() {
  figures_.tapes.back().checks = tape_checks_;
  figures_.checks += tape_checks_;
}

}  // namespace velp::report
