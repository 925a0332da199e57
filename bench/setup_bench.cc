// Reading Setup.Var: a value line of a quarter, a half and a whole megabyte (the largest file
// the parser takes). The time should grow with the length, not with its square.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "setup/parser.h"

namespace {

void BM_SetupVarLongLine(benchmark::State& state) {
  char dir[] = "/tmp/velp-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string path = std::string(dir) + "/Setup.Var";
  {
    std::ofstream out(path, std::ios::binary);
    out << "01 Tax Rate *.06" << std::string(static_cast<size_t>(state.range(0)), ' ') << "*\r\n";
    for (int i = 2; i <= velp::setup::kValueLines; ++i) out << "Value *1*\r\n";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(velp::setup::ParseSetupFile(path));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  unlink(path.c_str());
  rmdir(dir);
}
BENCHMARK(BM_SetupVarLongLine)->Arg(256 << 10)->Arg(512 << 10)->Arg(1000 << 10);

}  // namespace
