#!/usr/bin/env bash
# Every figure of docs/PERFORMANCE.md measured on this machine and printed beside its goal.
#
#   bench/run.sh                 from the top of a clone, after `make build` (or `make deps`)
#
# It makes a Release build of its own in build-bench/ (VELP_BENCH_BUILD names another) and
# works in a temporary directory under /tmp, removed at the end. The station and the screen
# programs are driven on a pseudo-terminal by build-bench/bin/velp_drive; counts of system calls
# come from strace, times and peak memory from velp_measure and /proc. VELP_BENCH_RUNS (default
# 5) sets how many paired runs give each median. velpsync's figures start a PostgreSQL server of
# their own, on a socket in that directory only.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELP_BENCH_BUILD:-$top/build-bench}
runs=${VELP_BENCH_RUNS:-5}

for tool in strace cmake ninja sqlite3 pg_config; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

echo "Release build in $build ..."
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target velppos velparse velpoper velptbcr velptprt velptsrt velprcal \
  velpconv velpreport velpsync demo_site velp_drive velp_measure velp_bench_data velp_bench >/dev/null
bin=$build/bin
for tool in velp_drive velp_measure velp_bench_data; do
  [ -x "$bin/$tool" ] || { echo "bench/run.sh: $bin/$tool was not built (libvterm-dev, libgtest-dev?)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/velp-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A fresh copy of the demo site.
new_site() {
  rm -rf "$work/$1"
  cp -r "$build/demo-site/." "$work/$1"
  echo "$work/$1"
}

# The median of the numbers on stdin.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
row() { printf '%-58s %16s   %s\n' "$1" "$2" "$3"; }
section() { printf '\n%s\n' "$1"; }

# --- The station's round under strace ----------------------------------------------------------
echo "The station's round (sign on, a cash-sale line, voids, a tab of 100 lines paid, recall, a sort) ..."
site=$(new_site round)
"$bin/velp_drive" round "$site" -- strace -f -ttt -y -o "$work/round.trace" \
  -e trace=read,write,poll,fdatasync,fsync,openat,wait4 "$bin/velparse" velppos >"$work/round.out"
awk -f "$top/bench/round.awk" "$work/round.out" "$work/round.trace" >"$work/round.keys"

# The figure `field` of the key `mark` (the first one of that name).
key() { awk -v m="$1" -v f="$2" '$1 == m { for (i = 2; i < NF; i += 2) if ($i == f) { print $(i + 1); exit } }' "$work/round.keys"; }
# The largest figure `field` over every key whose name starts with `prefix`.
key_max() { awk -v p="$1" -v f="$2" 'index($1, p) == 1 { for (i = 2; i < NF; i += 2) if ($i == f && $(i + 1) > m) m = $(i + 1) } END { print m + 0 }' "$work/round.keys"; }

section "Durability: syncs (fdatasync and fsync) per step"
row "payment of a 100-line tab: the tape, the tab, stat.dat, its redo, the journal" "$(key pay file_syncs)" "at most 6"
row "  and the drawer's spool file (a file in the demo, no sync on a device)" "$(key pay spool_syncs)" ""
row "ringing one line: cash sale" "$(key ring-direct syncs)" "1"
row "ringing one line: tab" "$(key ring-tab syncs)" "2"
row "void of a 50-line cash sale: the journal, the tape, stat.dat" "$(key void file_syncs)" "at most 3"
row "void of 50 lines off a tab's end: the journal, its header, its records" "$(key tab-void file_syncs)" "at most 3"
row "cash sale closed: its tender and drawer records, the check number" "$(key cash-close file_syncs)" "2 (1 before the journal)"
row "  the cash handed over, on Enter: its record" "$(key tender-enter file_syncs)" "1"
row "drawer opened for no sale: its record" "$(key no-sale file_syncs)" "1 (0 before the journal)"
row "cash out: its records, the tape" "$(key cash-out file_syncs)" "2 (1 before the journal)"
row "overring: its records, the tape" "$(key overring file_syncs)" "2 (1 before the journal)"
row "the day's opening: the journal, the tape and its folder, stat.dat" "$(key opening file_syncs)" "4 (3 before the journal)"
sort_syncs=$(key sort syncs)
sort_data=$(key sort datasyncs)
row "tab sort rewrite: file syncs (redo file, tab)" "$sort_data" "2 (the redo file once, the tab once)"
row "tab sort rewrite: directory syncs" "$((sort_syncs - sort_data))" "(the redo file made, removed)"

section "Terminal output"
row "write() calls to the terminal per ring (most of 101 rings)" "$(key_max ring- writes)" "1"
row "poll() calls per ring (most of 101 rings)" "$(key_max ring- polls)" "0"
row "bytes to the terminal after recall" "$(key recall-end bytes_after_child)" "one screen's worth (about 3.5 KB)"
row "bytes to the terminal after the tab sorter" "$(key sort bytes_after_child)" "one screen's worth (about 3.5 KB)"

# --- Whole programs against cat ----------------------------------------------------------------
section "velpconv against cat FILE > /dev/null on the same tape (median of $runs paired runs)"
mkdir -p "$work/export"
conv_peak=0
for n in 1000 10000 100000 1000000; do
  tape=$work/export/t$n.TAP
  "$bin/velp_bench_data" tape "$tape" $n
  cat "$tape" >/dev/null
  ratios=()
  conv_times=()
  for _ in $(seq "$runs"); do
    (cd "$work/export" && "$bin/velp_measure" -o "$work/m.cat" -- cat "$tape" >/dev/null)
    (cd "$work/export" && "$bin/velp_measure" -o "$work/m.conv" -- "$bin/velpconv" "$tape")
    read -r cat_s _ <"$work/m.cat"
    read -r conv_s conv_kb <"$work/m.conv"
    ratios+=("$(awk -v a="$conv_s" -v b="$cat_s" 'BEGIN { printf "%.2f", a / b }')")
    conv_times+=("$conv_s")
    [ "$conv_kb" -gt "$conv_peak" ] && conv_peak=$conv_kb
  done
  ratio=$(printf '%s\n' "${ratios[@]}" | median)
  conv_ms=$(printf '%s\n' "${conv_times[@]}" | median | awk '{ printf "%.1f", $1 * 1000 }')
  row "velpconv / cat at $n records (velpconv $conv_ms ms)" "$ratio" "at most 3"
  # What writing the same text and putting it on disk takes by itself, beside cat's reading.
  if [ $n -ge 100000 ]; then
    floor=()
    dd_times=()
    for _ in $(seq "$runs"); do
      "$bin/velp_measure" -o "$work/m.cat" -- cat "$tape" >/dev/null
      "$bin/velp_measure" -o "$work/m.dd" -- dd if="$work/export/testqa.dat" of="$work/export/copy" bs=1M conv=fdatasync status=none
      read -r cat_s _ <"$work/m.cat"
      read -r dd_s _ <"$work/m.dd"
      floor+=("$(awk -v a="$dd_s" -v b="$cat_s" 'BEGIN { printf "%.2f", a / b }')")
      dd_times+=("$dd_s")
    done
    row "  (copying its output to disk alone, dd conv=fdatasync / cat)" "$(printf '%s\n' "${floor[@]}" | median)" "the floor on this disk"
    dd_ms=$(printf '%s\n' "${dd_times[@]}" | median | awk '{ printf "%.1f", $1 * 1000 }')
    row "  velpconv / copying its output to disk ($dd_ms ms)" "$(awk -v a="$conv_ms" -v b="$dd_ms" 'BEGIN { printf "%.2f", a / b }')" "the figure that counts: near 1"
    rm -f "$work/export/copy"
  fi
done
row "velpconv peak memory, any of these sizes" "$(mb "$conv_peak")" "constant, under 8 MB"

section "velptprt"
site=$(new_site viewer)
"$bin/velp_bench_data" tape "$site/big.TAP" 1000000
viewer_kb=$("$bin/velp_drive" viewer "$site" big -- "$bin/velptprt" | awk '$1 == "peak-kb" { print $2 }')
row "velptprt peak memory after paging to the end of 1M records" "$(mb "$viewer_kb")" "constant (a page and a small window)"
rm -f "$site/big.TAP"

section "Tab sorter (velptsrt) on a tab of distinct lines, whole program (median of $runs)"
mkdir -p "$work/sort"
sort_peak=0
# The sort of a tab of one line: the program's own memory, beside which the tab's is counted.
"$bin/velp_bench_data" tab "$work/sort/tab1.chk" 1
cp "$work/sort/tab1.chk" "$work/sort/t.chk"
(cd "$work/sort" && "$bin/velp_measure" -o "$work/m.sort" -- "$bin/velptsrt" t.chk)
read -r _ base_kb <"$work/m.sort"
for n in 1000 4000 16000; do
  "$bin/velp_bench_data" tab "$work/sort/tab$n.chk" $n
  times=()
  floor=()
  peak_n=0
  for _ in $(seq "$runs"); do
    cp "$work/sort/tab$n.chk" "$work/sort/t.chk"
    (cd "$work/sort" && "$bin/velp_measure" -o "$work/m.sort" -- "$bin/velptsrt" t.chk)
    read -r s kb <"$work/m.sort"
    times+=("$s")
    [ "$kb" -gt "$peak_n" ] && peak_n=$kb
    # The floor: the tab copied to disk once and synced.
    "$bin/velp_measure" -o "$work/m.dd" -- dd if="$work/sort/tab$n.chk" of="$work/sort/copy" bs=1M conv=fdatasync status=none
    read -r dd_s _ <"$work/m.dd"
    floor+=("$(awk -v a="$s" -v b="$dd_s" 'BEGIN { printf "%.2f", a / b }')")
  done
  [ "$peak_n" -gt "$sort_peak" ] && sort_peak=$peak_n
  row "velptsrt, $n lines" "$(printf '%s\n' "${times[@]}" | median | awk '{ printf "%.1f ms", $1 * 1000 }')" "linear"
  if [ $n -eq 16000 ]; then
    tab_bytes=$(stat -c %s "$work/sort/tab$n.chk")
    cp "$work/sort/tab$n.chk" "$work/sort/t.chk"
    (cd "$work/sort" && strace -f -c -o "$work/sort.count" -e trace=write,pwrite64,writev,pwritev "$bin/velptsrt" t.chk)
    writes=$(awk '$NF ~ /^(write|pwrite64|writev|pwritev)$/ { c += $4 } END { print c + 0 }' "$work/sort.count")
    row "  write calls (write, pwrite64, writev) at $n lines" "$writes" "2 (the redo file, the tab)"
    row "  velptsrt / copying the tab to disk (dd conv=fdatasync)" "$(printf '%s\n' "${floor[@]}" | median)" "about 2: the redo file and the tab each written and synced"
    row "  peak memory / the tab file ($(mb $((tab_bytes / 1024))))" "$(awk -v p="$peak_n" -v t="$tab_bytes" 'BEGIN { printf "%.1f", p * 1024 / t }')" ""
    row "  memory beyond a 1-line tab's ($(mb "$base_kb")) / the tab file" "$(awk -v p="$peak_n" -v b="$base_kb" -v t="$tab_bytes" 'BEGIN { printf "%.2f", (p - b) * 1024 / t }')" "about 1: the tab's own records"
  fi
done
rm -f "$work/sort/copy"
if [ -x "$bin/velp_bench" ]; then
  "$bin/velp_bench" --benchmark_filter='ConsolidateDistinctLines' --benchmark_format=csv 2>/dev/null |
    awk -F, '/ConsolidateDistinctLines/ { gsub(/"/, "", $1); split($1, a, "/"); printf "%-58s %16s   %s\n", "  consolidation alone (Google Benchmark), " a[2] " lines", sprintf("%.2f ms", $3), "linear" }'
fi

# --- velpsync: a year of one site into SQLite and PostgreSQL -----------------------------------
# The same rows loaded by the database's own tool from CSV are the yardstick: sqlite3's .import
# and psql's \copy, each into the same tables (made by velpsync migrate), the tapes' records and
# the journals' records.
section "velpsync: a year of one site, 365 tapes of 2,000 lines and their journals (median of $runs paired runs)"
site=$(new_site year)
rm -f "$site"/tapes/*
"$bin/velp_bench_data" year "$site" 365 2000
columns="tape_id, record, time_stamp, operator_number, line_class, quantity, price_cents, \
tax_cents, amount_cents, description, check_number, table_number, line_code, raw"
jcolumns="journal_id, sequence, kind, kind_name, detail, recorded_at, station, operator_number, \
check_number, table_number, subject, step_id, part, parts, quantity, new_quantity, amount_cents, \
tendered_cents, tip_cents, change_cents, text, chain, raw"
ms() { awk '{ printf "%.0f", $1 * 1000 }'; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# One more check on the site's current tape, then a push timed, and the same again under strace
# to count the tapes and journals it opens. Prints "MS TAPE_RECORDS_SENT JOURNAL_RECORDS_SENT
# TAPES_OPENED JOURNALS_OPENED".
incremental() {
  local times=() db=$1
  for _ in $(seq "$runs"); do
    "$bin/velp_bench_data" check "$site"
    "$bin/velp_measure" -o "$work/m.inc" -- "$bin/velpsync" push --db "$db" "$site" >"$work/inc.out"
    read -r s _ <"$work/m.inc"
    times+=("$s")
  done
  "$bin/velp_bench_data" check "$site"
  strace -f -o "$work/inc.trace" -e trace=openat "$bin/velpsync" push --db "$db" "$site" >"$work/inc.out"
  local sent journal_sent opened journals_opened
  sent=$(sed -n 's/.*: \([0-9]*\) records* of [0-9]* tapes* and .*/\1/p' "$work/inc.out")
  journal_sent=$(sed -n 's/.* and \([0-9]*\) records* of [0-9]* journals* sent.*/\1/p' "$work/inc.out")
  opened=$(grep -c '\.TAP", O_RDONLY.*= [0-9]' "$work/inc.trace" || true)
  journals_opened=$(grep -c '\.JNL", O_RDWR.*= [0-9]' "$work/inc.trace" || true)
  echo "$(printf '%s\n' "${times[@]}" | median | ms) $sent $journal_sent $opened $journals_opened"
}

# velpreport --csv of the year from the database `db` and from the site's tapes, timed in
# turns, and the two reports compared. Prints "DB_MS FILES_MS PEAK_KB SAME".
report_pair() {
  local dbs=() files=() peak=0 db=$1 db_s db_kb file_s
  for _ in $(seq "$runs"); do
    "$bin/velp_measure" -o "$work/m.rdb" -- "$bin/velpreport" --db "$db" --csv >"$work/rdb.csv"
    (cd "$site" && "$bin/velp_measure" -o "$work/m.rfile" -- "$bin/velpreport" --csv tapes >"$work/rfile.csv")
    read -r db_s db_kb <"$work/m.rdb"
    read -r file_s _ <"$work/m.rfile"
    dbs+=("$db_s")
    files+=("$file_s")
    [ "$db_kb" -gt "$peak" ] && peak=$db_kb
  done
  local same=no
  cmp -s "$work/rdb.csv" "$work/rfile.csv" && same=yes
  echo "$(printf '%s\n' "${dbs[@]}" | median | ms) $(printf '%s\n' "${files[@]}" | median | ms) $peak $same"
}

"$bin/velpsync" push --db "sqlite:$work/year.db" "$site" >/dev/null
sqlite3 -csv "$work/year.db" "SELECT ${columns/raw/hex(raw)} FROM tape_records ORDER BY tape_id, record" \
  >"$work/rows.csv"
sqlite3 -csv "$work/year.db" "SELECT ${jcolumns/%raw/hex(raw)} FROM journal_records ORDER BY journal_id, sequence" \
  >"$work/jrows.csv"
ratios=() pushes=() imports=() sync_peak=0
for _ in $(seq "$runs"); do
  rm -f "$work"/year.db*
  "$bin/velp_measure" -o "$work/m.push" -- "$bin/velpsync" push --db "sqlite:$work/year.db" "$site" >/dev/null
  rm -f "$work"/import.db*
  "$bin/velpsync" migrate --db "sqlite:$work/import.db" >/dev/null
  "$bin/velp_measure" -o "$work/m.import" -- sqlite3 "$work/import.db" \
    ".import --csv $work/rows.csv tape_records" ".import --csv $work/jrows.csv journal_records"
  read -r push_s push_kb <"$work/m.push"
  read -r import_s _ <"$work/m.import"
  ratios+=("$(ratio_of "$push_s" "$import_s")")
  pushes+=("$push_s")
  imports+=("$import_s")
  [ "$push_kb" -gt "$sync_peak" ] && sync_peak=$push_kb
done
row "push into SQLite / sqlite3 .import ($(printf '%s\n' "${pushes[@]}" | median | ms) ms, $(printf '%s\n' "${imports[@]}" | median | ms) ms)" \
  "$(printf '%s\n' "${ratios[@]}" | median)" "at most 2"
read -r inc_ms inc_sent inc_jsent inc_opened inc_jopened <<<"$(incremental "sqlite:$work/year.db")"
row "  then one more check: push (median)" "$inc_ms ms" "grows with the new records"
row "  records sent of the tape, of the journal" "$inc_sent, $inc_jsent" "3, 1"
row "  tapes, journals opened of 365 each" "$inc_opened, $inc_jopened" "1, 1 (the current ones)"
row "velpsync peak memory, the year into SQLite" "$(mb "$sync_peak")" "(no goal set)"
read -r rdb_ms rfile_ms rdb_kb rsame <<<"$(report_pair "sqlite:$work/year.db")"
row "velpreport --db over the year in SQLite; of the files" "$rdb_ms ms; $rfile_ms ms" "(no goal set)"
row "  the same CSV; its peak memory" "$rsame; $(mb "$rdb_kb")" "yes"

# PostgreSQL: a server of the benchmark's own in $work/pg, on a socket there only; as the user
# postgres when this runs as root, since the server refuses root.
pgbin=$(pg_config --bindir)
as_pg() { if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=postgres --regid=postgres --init-groups "$@"; else "$@"; fi; }
pg=$work/pg
mkdir "$pg"
chmod 711 "$work"
echo "bench-password" >"$pg/pw"
[ "$(id -u)" -eq 0 ] && chown -R postgres "$pg"
as_pg "$pgbin/initdb" -D "$pg/data" -U velp --pwfile="$pg/pw" -A scram-sha-256 >/dev/null
as_pg "$pgbin/pg_ctl" -D "$pg/data" -l "$pg/log" -o "-c listen_addresses='' -k $pg" -w -s start
trap 'as_pg "$pgbin/pg_ctl" -D "$pg/data" -m fast -w -s stop; rm -rf "$work"' EXIT
printf '*:*:*:velp:bench-password\n' >"$work/pgpass"
chmod 600 "$work/pgpass"
export PGPASSFILE=$work/pgpass
pgdb() { echo "host=$pg dbname=$1 user=velp"; }
fresh_pg() {
  "$pgbin/dropdb" -h "$pg" -U velp --if-exists "$1" >/dev/null 2>&1
  "$pgbin/createdb" -h "$pg" -U velp "$1"
}
sql() { "$pgbin/psql" -h "$pg" -U velp -q -v ON_ERROR_STOP=1 "$@"; }

fresh_pg year
"$bin/velpsync" push --db "$(pgdb year)" "$site" >/dev/null
for table in sites stations tapes journals; do sql -d year -c "\\copy $table TO '$work/$table.pg.csv' CSV"; done
sql -d year -c "\\copy (SELECT $columns FROM tape_records ORDER BY tape_id, record) TO '$work/rows.pg.csv' CSV"
sql -d year -c "\\copy (SELECT $jcolumns FROM journal_records ORDER BY journal_id, sequence) TO '$work/jrows.pg.csv' CSV"
ratios=() pushes=() imports=()
for _ in $(seq "$runs"); do
  fresh_pg year
  "$bin/velp_measure" -o "$work/m.push" -- "$bin/velpsync" push --db "$(pgdb year)" "$site" >/dev/null
  fresh_pg import
  "$bin/velpsync" migrate --db "$(pgdb import)" >/dev/null
  for table in sites stations tapes journals; do sql -d import -c "\\copy $table FROM '$work/$table.pg.csv' CSV"; done
  "$bin/velp_measure" -o "$work/m.import" -- "$pgbin/psql" -h "$pg" -U velp -q -v ON_ERROR_STOP=1 \
    -d import -c "\\copy tape_records ($columns) FROM '$work/rows.pg.csv' CSV" \
    -c "\\copy journal_records ($jcolumns) FROM '$work/jrows.pg.csv' CSV"
  read -r push_s _ <"$work/m.push"
  read -r import_s _ <"$work/m.import"
  ratios+=("$(ratio_of "$push_s" "$import_s")")
  pushes+=("$push_s")
  imports+=("$import_s")
done
row "push into PostgreSQL / psql \\copy ($(printf '%s\n' "${pushes[@]}" | median | ms) ms, $(printf '%s\n' "${imports[@]}" | median | ms) ms)" \
  "$(printf '%s\n' "${ratios[@]}" | median)" "at most 2"
read -r inc_ms inc_sent inc_jsent inc_opened inc_jopened <<<"$(incremental "$(pgdb year)")"
row "  then one more check: push (median)" "$inc_ms ms" "grows with the new records"
row "  records sent of the tape, of the journal" "$inc_sent, $inc_jsent" "3, 1"
row "  tapes, journals opened of 365 each" "$inc_opened, $inc_jopened" "1, 1 (the current ones)"
read -r rdb_ms rfile_ms rdb_kb rsame <<<"$(report_pair "$(pgdb year)")"
row "velpreport --db over the year in PostgreSQL; of the files" "$rdb_ms ms; $rfile_ms ms" "(no goal set)"
row "  the same CSV; its peak memory" "$rsame; $(mb "$rdb_kb")" "yes"

# --- The station left alone and started --------------------------------------------------------
section "The station"
site=$(new_site idle)
idle=$("$bin/velp_drive" idle "$site" 10 -- "$bin/velparse" velppos | awk '$1 == "idle-cpu-seconds" { print $2 }')
# The key loop blocks while no key comes: the budget is 50 ms of processor a second, a loop that
# polls or spins takes the whole second.
row "CPU of a signed-on station left alone for 10 s" "$idle s" "0 (budget: at most 0.50 s)"
site=$(new_site startup)
startup=$("$bin/velp_drive" startup "$site" "$runs" -- "$bin/velparse" velppos | awk '$1 == "startup-ms" { print $2 }' | median)
row "start-up: key on the title screen to the main screen (median)" "$startup ms" "(no goal set)"

section "Peak memory of each program"
site=$(new_site memory)
peak() { awk '$1 == "peak-kb" { printf "%.1f MB", $2 / 1024 }'; }
row "velppos (after the round above)" "$("$bin/velp_drive" round "$site" -- "$bin/velparse" velppos | peak)" "(no goal set)"
site=$(new_site memory)
row "velparse (title screen)" "$("$bin/velp_drive" show "$site" "Press any key" kill -- "$bin/velparse" velppos | peak)" ""
row "velpoper (menu)" "$("$bin/velp_drive" show "$site" "OPERATOR MAINTENANCE" esc -- "$bin/velpoper" | peak)" ""
row "velptbcr (its screen)" "$("$bin/velp_drive" show "$site" "" esc -- "$bin/velptbcr" | peak)" ""
row "velprcal (the day's tape)" "$("$bin/velp_drive" show "$site" "" esc -- "$bin/velprcal" tapes/ | peak)" ""
row "velptprt (1M records, paged to the end)" "$(mb "$viewer_kb")" "constant"
row "velptsrt (16,000 lines)" "$(mb "$sort_peak")" ""
row "velpconv (1M records)" "$(mb "$conv_peak")" "under 8 MB"
