#!/usr/bin/env bash
# Fails when a file of shared/ includes a layer it may not use, or a program's header:
#   base <- io <- records, io <- screen; nothing in shared/ includes a program or tests/.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
  [base]="base"
  [io]="base io"
  [records]="base io records"
  [screen]="base io screen"
)
bad=0
for layer in "${!allowed[@]}"; do
  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(sed -E 's|.*#include "([^"]*)".*|\1|' <<<"$line")
    ok=0
    for a in ${allowed[$layer]}; do [[ $inc == shared/$a/* ]] && ok=1; done
    if [ $ok -eq 0 ]; then echo "layering: $file includes $inc" >&2; bad=1; fi
  done < <(grep -Hn '#include "' shared/$layer/*.h shared/$layer/*.cc 2>/dev/null || true)
done
[ $bad -eq 0 ] && echo "layers: shared/ includes only the layers below each file"
exit $bad
