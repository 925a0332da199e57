#!/usr/bin/env bash
# Runs every fuzz target in DIR (default build-fuzz/fuzz) for SECONDS each (default 6), all at
# once, each from its seed corpus tests/fuzz/corpus/NAME. What a run finds goes into a
# temporary directory of its own, removed afterwards; a target that fails keeps it and names
# the input that broke it, to be kept as a seed or a unit test once mended.
#
#   scripts/run-fuzzers.sh                       # as make test runs them
#   scripts/run-fuzzers.sh build-fuzz/fuzz 600   # ten minutes each
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
dir=${1:-build-fuzz/fuzz}
dir=$(cd "$dir" && pwd)
seconds=${2:-6}
work=$(mktemp -d /tmp/velp-fuzz-run-XXXXXX)
targets=("$dir"/fuzz_*)
[ -x "${targets[0]}" ] || { echo "no fuzz targets in $dir (make build-fuzz)" >&2; exit 1; }

for target in "${targets[@]}"; do
  name=${target##*/fuzz_}
  mkdir -p "$work/$name/found"
  (
    cd "$work/$name"
    rc=0
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$name/" \
      "$work/$name/found" "$top/tests/fuzz/corpus/$name" >log 2>&1 || rc=$?
    echo "$rc" >rc
  ) &
done
wait

failed=0
for target in "${targets[@]}"; do
  name=${target##*/fuzz_}
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name/log" | tail -1)
  if [ "$(cat "$work/$name/rc")" != 0 ]; then
    failed=1
    echo "fuzz $name: FAILED after ${runs:-?} runs; log and input in $work/$name" >&2
    grep -E "ERROR|property broken|SUMMARY|artifact|Test unit written" "$work/$name/log" | head -8 >&2
  else
    echo "fuzz $name: ${runs:-?} runs in ${seconds}s, nothing found"
  fi
done
[ "$failed" = 0 ] && rm -rf "$work"
exit "$failed"
