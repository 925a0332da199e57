// The report over a year of tapes: 365 tapes of 2,000 lines each (79 MB), read by the report
// and, for the yardstick, read whole the way cat reads files. The report should take less
// than five times what the reading takes, and the memory it keeps should follow the number of
// products, operators and hours, not the number of lines: its report_bytes for a week and for
// a year of the same bar stay alike, and so does the whole program's peak memory. The year
// again with a journal beside each tape (a tender record for each of its 500 checks, a tip on
// every fourth, a void and a drawer opened without a sale every 50th) gives what reading the
// journals costs on top.
//
//   build/bin/velp_bench --benchmark_filter=Report
//
// The whole program against cat on the same tapes (the benchmark leaves them in
// /tmp/velp-bench-year-* with VELP_BENCH_KEEP=1):
//
//   /usr/bin/time -v build/bin/velpreport --csv /tmp/velp-bench-year-XXXXXX >/dev/null
//   /usr/bin/time -v cat /tmp/velp-bench-year-XXXXXX/* >/dev/null
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "report/csv.h"
#include "report/report.h"
#include "shared/io/site.h"
#include "shared/records/checkline_record.h"
#include "shared/records/journal.h"

namespace {

using R = velp::CheckLineRecord;

constexpr int kLinesPerTape = 2000;
constexpr int kProducts = 200;

// Line `i` of day `day`: 200 products of four classes, ten operators, four lines to a check,
// the evening from 17:00 to 02:59, a modifier every 20th line, and now and then a cash out, an
// overring and a cancelled line.
R TapeLine(int day, int i) {
  R r = R::Initial();
  const int product = (i * 7 + day) % kProducts;
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d", (17 + i * 10 / kLinesPerTape) % 24, i % 60);
  r.SetText(R::kTimeStamp, text);
  r.SetText(R::kAmPm, "p");
  r.SetInt(R::kOperator, 1 + i % 10);
  r.SetText(R::kLineClass, std::string(1, "BDFM"[product % 4]));
  r.SetInt(R::kQuantity, 1 + (i % 3 == 0));
  const float price = 2.5f + static_cast<float>(product % 40) * 0.25f;
  r.SetDecimal(R::kPrice, price);
  r.SetDecimal(R::kTax, price * 0.06f);
  r.SetDecimal(R::kAmount, price * 1.06f);
  r.SetText(R::kRemark, "");
  std::snprintf(text, sizeof text, "Product %03d", product);
  r.SetText(R::kDescription, text);
  r.SetText(R::kLineCode, "00");
  r.SetInt(R::kCheckNumber, 1 + i / 4);
  if (i % 20 == 19) {
    r.SetText(R::kCondiment, "COND");
    r.SetDecimal(R::kAmount, 0.0f);
  } else if (i % 500 == 499) {
    r.SetText(R::kLineClass, "C");
    r.SetText(R::kDescription, "Cash Out Drawer");
  } else if (i % 700 == 699) {
    r.SetText(R::kLineClass, "O");
    r.SetDecimal(R::kAmount, -5.0f);
  } else if (i % 300 == 299) {
    r.SetText(R::kLineClass, "Z");
    r.SetText(R::kLineCode, "05");
  }
  return r;
}

// The journal of the tape at `tape`, its records written in one step: the opening, then the
// tender of each check of the tape and now and then a void and a drawer opened without a sale.
void WriteJournal(const std::string& tape) {
  using velp::JournalEntry;
  using K = velp::JournalKind;
  std::vector<JournalEntry> entries{JournalEntry(K::kTapeOpened).Amount(15000)};
  for (int check = 1; check <= kLinesPerTape / 4; ++check) {
    if (check % 4 == 0) {
      entries.push_back(
          JournalEntry(K::kTabPayment).Check(check).Amount(1500).Tip(200).Text("VISA"));
    } else {
      entries.push_back(JournalEntry(K::kCashSaleTender).Check(check).Amount(1500).Text("CASH"));
    }
    entries.back().Operator(1 + check % 10);
    if (check % 50 == 0) {
      entries.push_back(JournalEntry(K::kVoid).Operator(3).Check(check).Amount(420).Quantity(1));
      entries.push_back(
          JournalEntry(K::kDrawerKick).Operator(5).Reason(velp::DrawerReason::kNoSale));
    }
  }
  velp::Journal::Create(tape, "", "BAR1", {2026, 1, 1, 17, 0, 0}, entries);
}

// `days` tapes from 1 January 2026 in a directory of their own, removed at the end, each with
// its journal when `journals` says so.
class Tapes {
 public:
  explicit Tapes(int days, bool journals = false) {
    char dir[] = "/tmp/velp-bench-year-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    dir_ = dir;
    const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    int day_of_month = 1;
    for (int day = 0; day < days; ++day) {
      std::vector<R> records{R::Initial()};
      records[0].SetText(R::kLineClass, "P");
      records[0].SetText(R::kLineCode, "98");
      records[0].SetDecimal(R::kAmount, 150.0f);
      for (int i = 0; i < kLinesPerTape; ++i) records.push_back(TapeLine(day, i));
      char name[32];
      std::snprintf(name, sizeof name, "a%02d%02d26.TAP", month + 1, day_of_month);
      std::ofstream out(dir_ + "/" + name, std::ios::binary);
      for (const R& r : records) {
        out.write(reinterpret_cast<const char*>(r.bytes.data()), R::kSize);
      }
      out.close();
      bytes_ += static_cast<int64_t>(records.size() * R::kSize);
      if (journals) WriteJournal(dir_ + "/" + name);
      if (++day_of_month > month_days[month]) {
        day_of_month = 1;
        month = (month + 1) % 12;
      }
    }
  }
  ~Tapes() {
    if (std::getenv("VELP_BENCH_KEEP") == nullptr) std::filesystem::remove_all(dir_);
  }
  const std::string& dir() const { return dir_; }
  int64_t bytes() const { return bytes_; }

 private:
  std::string dir_;
  int64_t bytes_ = 0;
};

const Tapes& Year() {
  static const Tapes year(365);
  return year;
}

const Tapes& YearWithJournals() {
  static const Tapes year(365, true);
  return year;
}

const Tapes& Week() {
  static const Tapes week(7);
  return week;
}

// Every file read whole in blocks of 128 KiB and dropped, as cat reads them.
void BM_ReadYearLikeCat(benchmark::State& state) {
  const Tapes& year = Year();
  std::vector<char> block(128 * 1024);
  for (auto _ : state) {
    for (const auto& entry : std::filesystem::directory_iterator(year.dir())) {
      const int fd = open(entry.path().c_str(), O_RDONLY);
      while (read(fd, block.data(), block.size()) > 0) {
      }
      close(fd);
    }
  }
  state.SetBytesProcessed(state.iterations() * year.bytes());
}
BENCHMARK(BM_ReadYearLikeCat)->Unit(benchmark::kMillisecond);

// The report and its CSV, as velpreport --csv makes them. report_bytes is what the report
// holds once made.
void Report(benchmark::State& state, const Tapes& tapes) {
  const velp::Site site;
  const velp::ScopedSite installed(site);
  size_t held = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    const velp::report::Report report = velp::report::BuildReport({tapes.dir()}, {}, site);
    held = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(velp::report::CsvText(report));
  }
  state.SetBytesProcessed(state.iterations() * tapes.bytes());
  state.counters["report_bytes"] = static_cast<double>(held);
}

void BM_ReportYear(benchmark::State& state) { Report(state, Year()); }
BENCHMARK(BM_ReportYear)->Unit(benchmark::kMillisecond);

void BM_ReportYearWithJournals(benchmark::State& state) { Report(state, YearWithJournals()); }
BENCHMARK(BM_ReportYearWithJournals)->Unit(benchmark::kMillisecond);

void BM_ReportWeek(benchmark::State& state) { Report(state, Week()); }
BENCHMARK(BM_ReportWeek)->Unit(benchmark::kMillisecond);

}  // namespace
