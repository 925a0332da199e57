// What the journal costs: a step appended (its one write and one sync under the lock), the
// chain value of one record, and a day's journal read and checked whole.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "shared/base/sha256.h"
#include "shared/records/journal.h"
#include "shared/records/journal_check.h"

namespace {

constexpr velp::LocalTime kNow{2026, 12, 23, 19, 45, 3};

// A journal in a fresh directory, removed when done.
class BenchJournal {
 public:
  BenchJournal() {
    char dir_template[] = "/tmp/velp-bench-XXXXXX";
    dir_ = mkdtemp(dir_template);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    journal_.emplace(std::move(velp::Journal::Create("a122326.TAP", "", "BAR1", kNow).journal));
  }
  ~BenchJournal() {
    journal_.reset();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  velp::Journal& journal() { return *journal_; }
  std::string path() const { return dir_ + "/a122326.JNL"; }

 private:
  std::string dir_;
  std::filesystem::path old_;
  std::optional<velp::Journal> journal_;
};

velp::JournalStep Kick() {
  return velp::JournalStep({velp::JournalEntry(velp::JournalKind::kDrawerKick)
                                .Operator(3)
                                .Reason(velp::DrawerReason::kNoSale)},
                           "BAR1", kNow);
}

void BM_JournalAppend(benchmark::State& state) {
  BenchJournal j;
  const velp::JournalStep step = Kick();
  for (auto _ : state) benchmark::DoNotOptimize(j.journal().Append(step));
}
BENCHMARK(BM_JournalAppend)->Unit(benchmark::kMicrosecond);

void BM_ChainValue(benchmark::State& state) {
  velp::JournalRecord r;
  velp::Sha256Digest chain{};
  for (auto _ : state) {
    chain = velp::ChainValue(chain, r.bytes);
    benchmark::DoNotOptimize(chain);
  }
}
BENCHMARK(BM_ChainValue);

// A busy day: 5,000 records (1.25 MB) read and checked.
void BM_CheckDay(benchmark::State& state) {
  BenchJournal j;
  std::vector<velp::JournalEntry> entries(
      1000, velp::JournalEntry(velp::JournalKind::kSignOn).Operator(3));
  for (int i = 0; i < 5; ++i) j.journal().Append(velp::JournalStep(entries, "BAR1", kNow));
  for (auto _ : state) {
    const velp::JournalContents contents = velp::ReadJournal(j.path());
    benchmark::DoNotOptimize(velp::CheckJournal(contents));
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CheckDay)->Unit(benchmark::kMillisecond);

}  // namespace
