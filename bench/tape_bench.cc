// What one recorded line costs: the record codec, and a tape append with its stat.dat update,
// both on disk before the station goes on.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "shared/base/numtext.h"
#include "shared/io/recordfile.h"
#include "shared/io/site.h"
#include "shared/records/checkline_record.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"
#include "shared/records/tape.h"

namespace {

void BM_NumberToText(benchmark::State& state) {
  float v = 12.34f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velp::NumberToText(v));
    v += 0.01f;
  }
}
BENCHMARK(BM_NumberToText);

void BM_FormatPicture(benchmark::State& state) {
  float v = 12.34f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velp::FormatPicture("####.##", v));
    v += 0.01f;
  }
}
BENCHMARK(BM_FormatPicture);

void BM_EncodeLine(benchmark::State& state) {
  for (auto _ : state) {
    velp::CheckLineRecord line = velp::CheckLineRecord::Initial();
    line.SetInt(velp::CheckLineRecord::kQuantity, 2);
    line.SetDecimal(velp::CheckLineRecord::kPrice, 5.5f);
    line.SetDecimal(velp::CheckLineRecord::kTax, 0.33f);
    line.SetDecimal(velp::CheckLineRecord::kAmount, 5.83f);
    line.SetText(velp::CheckLineRecord::kDescription, "Draught Lager");
    benchmark::DoNotOptimize(line.bytes);
  }
}
BENCHMARK(BM_EncodeLine);

// A tape append: stat.dat read, tape record written and synced, count written and synced.
void BM_TapeAppend(benchmark::State& state) {
  char dir_template[] = "/tmp/velp-bench-XXXXXX";
  std::string dir = mkdtemp(dir_template);
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  velp::InitialiseTape("a122326.TAP");
  velp::StatusRecord status;
  status.SetText(velp::StatusRecord::kTapeName, "a122326.TAP");
  status.SetInt(velp::StatusRecord::kRecordCount, 1);
  status.SetInt(velp::StatusRecord::kCheckNumber, 1);
  velp::RecordFile stat = velp::RecordFile::Open("stat.dat", 15, {.write = true, .create = true});
  stat.Write(1, status.bytes);
  stat.Close();
  velp::RecordFile tape = velp::OpenTape("a122326.TAP");
  velp::CheckLineRecord line = velp::CheckLineRecord::Initial();
  const velp::Site site;  // stat.dat in the current directory
  long n = 0;
  for (auto _ : state) {
    if (++n > 30000) {  // stay inside the 2-byte record count
      state.PauseTiming();
      velp::WriteStatus(status);
      n = 1;
      state.ResumeTiming();
    }
    velp::AppendToTape(tape, line, 1);
  }
  tape.Close();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TapeAppend)->Unit(benchmark::kMicrosecond);

}  // namespace
