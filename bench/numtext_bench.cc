// Reading numbers back: a Z-out or a tape export reads three decimal fields of every line.
#include <benchmark/benchmark.h>

#include "shared/base/numtext.h"
#include "shared/records/checkline_record.h"

namespace {

void BM_LeadingNumber(benchmark::State& state) {
  // Each text is eight characters wide, and together they cover padding, a missing leading zero, a
  // minus sign, a full field and an exponent.
  const char* texts[] = {" 2      ", " .12    ", "-3.1    ", " 12345.6", " 1E+07  "};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velp::LeadingNumber(texts[i]));
    // The 5 is the number of texts, so the index wraps from 4 to 0; it must change with the array.
    i = (i + 1) % 5;
  }
}
BENCHMARK(BM_LeadingNumber);

void BM_NumberToTextDouble(benchmark::State& state) {
  double v = 123456.78;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velp::NumberToText(v));
    v += 0.01;
  }
}
BENCHMARK(BM_NumberToTextDouble);

void BM_DecodeLineAmounts(benchmark::State& state) {
  velp::CheckLineRecord line = velp::CheckLineRecord::Initial();
  line.SetDecimal(velp::CheckLineRecord::kPrice, 12.5f);
  line.SetDecimal(velp::CheckLineRecord::kTax, 1.13f);
  line.SetDecimal(velp::CheckLineRecord::kAmount, 13.63f);
  for (auto _ : state) {
    // The fields are set once before the loop, so only decoding is timed; summing all three keeps
    // each decode in use.
    double sum = line.Decimal(velp::CheckLineRecord::kPrice) +
                 line.Decimal(velp::CheckLineRecord::kTax) +
                 line.Decimal(velp::CheckLineRecord::kAmount);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DecodeLineAmounts);

}  // namespace
