// The tape export's line and the tab sorter's consolidation, without the files around them.
//
//   build/bin/velp_bench --benchmark_filter='ExportLine|Consolidate'
//
// Consolidate of a tab of distinct lines grows with the number of lines (1k, 4k, 16k): its
// time per line stays about the same.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/tools/bench_tapes.h"
#include "tabsorter/sort.h"
#include "tapeexport/export.h"

namespace {

using velp::bench::R;

void BM_ExportLine(benchmark::State& state) {
  const std::vector<R> tape = velp::bench::Tape(100);
  size_t n = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velp::tapeexport::ExportLine(tape[n]));
    n = n + 1 < tape.size() ? n + 1 : 1;
  }
}
BENCHMARK(BM_ExportLine);

void BM_ConsolidateDistinctLines(benchmark::State& state) {
  std::vector<R> tab = velp::bench::DistinctTab(state.range(0));
  const R header = tab.front();
  tab.erase(tab.begin());
  for (auto _ : state) benchmark::DoNotOptimize(velp::tabsorter::Consolidate(header, tab));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConsolidateDistinctLines)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
