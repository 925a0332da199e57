#!/usr/bin/env bash
# Fails when a file of shared/ includes a layer it may not use, or a program's header:
#   base <- io <- records, io <- screen; db stands alone; nothing in shared/ includes a program
#   or tests/. Of the programs only velpsync (sync/) and the report include the database
#   layer, and the site tools its SQLite copy alone, so no other program links libpq or
#   libsqlite3, and the site tools never libpq.
# And when a folder of the station (pos/) includes a folder above it in this order, lowest
# first: what every room stands on, then each family on those below it, the main screen last.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
  [base]="base"
  [io]="base io"
  [records]="base io records"
  [screen]="base io screen"
  [db]="db"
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
while IFS= read -r line; do
  echo "layering: ${line%%:*} includes the database layer, which only sync/ and report/ use" \
       "(sitetools/ its SQLite copy alone)" >&2
  bad=1
done < <(grep -rHn --include='*.h' --include='*.cc' '#include "shared/db/' \
           $(ls -d */ | grep -vE '^(sync|report|shared|tests|bench|build.*)/$') 2>/dev/null |
         grep -vE '^sitetools/[^:]*:[0-9]+:#include "shared/db/sqlite_copy\.h"' || true)
pos_order=(core operators display entry tabs checks tabscreen day utility mainscreen)
for ((i = 0; i < ${#pos_order[@]}; i++)); do
  folder=${pos_order[$i]}
  [ -d "pos/$folder" ] || { echo "layering: pos/$folder is missing from the tree" >&2; bad=1; continue; }
  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(sed -E 's|.*#include "pos/([^/]*)/.*|\1|' <<<"$line")
    for ((j = i + 1; j < ${#pos_order[@]}; j++)); do
      if [ "$inc" = "${pos_order[$j]}" ]; then
        echo "layering: $file (pos/$folder) includes pos/$inc, which stands above it" >&2
        bad=1
      fi
    done
    known=0
    for f in "${pos_order[@]}"; do [ "$inc" = "$f" ] && known=1; done
    [ $known -eq 1 ] || { echo "layering: $file includes pos/$inc, a folder not in the order" >&2; bad=1; }
  done < <(grep -Hn '#include "pos/' pos/$folder/*.h pos/$folder/*.cc 2>/dev/null || true)
done
for d in pos/*/; do
  d=${d%/}; d=${d#pos/}
  known=0
  for f in "${pos_order[@]}"; do [ "$d" = "$f" ] && known=1; done
  [ $known -eq 1 ] || { echo "layering: pos/$d has no place in the order of pos/ folders" >&2; bad=1; }
done
[ $bad -eq 0 ] && echo "layers: shared/ includes only the layers below each file; pos/ folders run one way"
exit $bad
