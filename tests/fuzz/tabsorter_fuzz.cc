// The tab sorter's consolidation of any tab: records 2 on of the input are the lines, under a
// header naming them all. What the tab adds up to, and how many items it holds, never change,
// and the lines never grow in number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shared/base/errors.h"
#include "shared/records/checkline_record.h"
#include "tabsorter/sort.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using R = velp::CheckLineRecord;

struct Sums {
  double amount = 0;
  long quantity = 0;
};

// What the guest pays and how many items, over the lines that count: not cancelled, no
// modifier lines' quantity.
Sums SumOf(const std::vector<R>& lines) {
  Sums s;
  for (const R& line : lines) {
    if (line.Text(R::kLineClass) == "Z") continue;
    s.amount += line.Decimal(R::kAmount);
    s.quantity += line.Int(R::kQuantity);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velp;
  if (size < R::kSize) return 0;
  std::vector<R> records(size / R::kSize);
  for (size_t i = 0; i < records.size(); ++i) {
    std::memcpy(records[i].bytes.data(), data + i * R::kSize, R::kSize);
  }
  R header = records[0];
  const std::vector<R> lines(records.begin() + 1, records.end());
  header.SetInt(R::kProductPage, static_cast<double>(lines.size() + 2));
  std::vector<R> sorted;
  try {
    sorted = tabsorter::Consolidate(header, lines);
  } catch (const Error& e) {
    if (e.number() != kErrOverflow) throw;
    return 0;
  }
  if (sorted.empty() || sorted.size() > records.size()) fuzz::Broken("the tab grew");
  if (sorted[0].Int(R::kProductPage) != static_cast<int>(sorted.size()) + 1) {
    fuzz::Broken("the header does not name the lines that follow it");
  }
  const Sums before = SumOf(lines);
  const Sums after = SumOf(std::vector<R>(sorted.begin() + 1, sorted.end()));
  if (before.quantity != after.quantity) fuzz::Broken("the items of the tab changed");
  const double scale = std::max(1.0, std::fabs(before.amount));
  if (std::isfinite(before.amount) && std::fabs(before.amount - after.amount) > 1e-6 * scale) {
    fuzz::Broken("what the tab adds up to changed");
  }
  return 0;
}
