// velp_bench_data: writes the files the benchmark script measures the programs on.
//
//   velp_bench_data tape FILE N   a register tape of N records: the tape-opening record, then
//                                 lines of checks rung from a bar's products
//   velp_bench_data tab FILE N    a tab file of N lines, no two of which merge
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/tools/bench_tapes.h"

namespace {

using velp::bench::R;

bool WriteRecords(const char* path, const std::vector<R>& records) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  for (const R& r : records) std::fwrite(r.bytes.data(), 1, r.bytes.size(), f);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: velp_bench_data tape|tab FILE N\n");
    return 2;
  }
  const long n = std::atol(argv[3]);
  const bool tape = std::strcmp(argv[1], "tape") == 0;
  if ((!tape && std::strcmp(argv[1], "tab") != 0) || n < 1 || (!tape && n > 32000)) {
    std::fprintf(stderr, "velp_bench_data: tape N >= 1, or tab N of 1 to 32000\n");
    return 2;
  }
  if (!WriteRecords(argv[2], tape ? velp::bench::Tape(n) : velp::bench::DistinctTab(n))) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
