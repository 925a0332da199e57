#!/usr/bin/env bash
# Fails when a tracked C++ file is not laid out as .clang-format says; `--fix` lays them out.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cc' '*.h' 2>/dev/null || find . -name '*.cc' -o -name '*.h')
if [ "${1:-}" = --fix ]; then clang-format -i "${files[@]}"; exit 0; fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/velp-format.$$; then
  grep -o '^[^:]*' /tmp/velp-format.$$ | sort -u | sed 's/^/not formatted: /' >&2
  rm -f /tmp/velp-format.$$
  echo "run scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/velp-format.$$
echo "format: ${#files[@]} files laid out as .clang-format says"
