# Gives each system call of a station's trace (strace -f -ttt) to the key that caused it: the
# marks velp_drive printed ("mark NAME SECONDS", the file given first) cut the trace into one
# stretch per key. Prints one line per mark:
#   NAME syncs SYNCS station_syncs S datasyncs D writes W bytes B bytes_after_child A polls P opens O
#        file_syncs F spool_syncs P
# syncs count fdatasync and fsync of every process (a child program's too), datasyncs fdatasync
# alone, spool_syncs those of the site's device spool files (*.TXT: printers and the drawer,
# which a real device does not sync) and file_syncs the rest (strace -y names each file); writes, bytes, polls and opens are the station's own, writes and bytes to the terminal
# (descriptor 1); bytes_after_child counts those after a child program ended in the stretch.
FNR == NR {
  if ($1 == "mark") { n++; name[n] = $2; at[n] = $3 + 0 }
  next
}
FNR == 1 { station = $1 }
# The value a call returned: the number after its closing parenthesis (strace -T adds a time).
function result(line) {
  if (!match(line, /\) = -?[0-9]+( <[0-9.]+>)?$/)) return -1
  return substr(line, RSTART + 4) + 0
}
{
  t = $2 + 0
  if (t < at[1]) next
  lo = 1; hi = n
  while (lo < hi) { mid = int((lo + hi + 1) / 2); if (at[mid] <= t) lo = mid; else hi = mid - 1 }
  i = lo
  call = $3
  resumed = call == "<..."
  if (resumed) call = $4
  own = $1 == station
  if (!resumed && call ~ /^(fdatasync|fsync)\(/) {
    syncs[i]++
    if (call ~ /^fdatasync/) datasyncs[i]++
    if (own) station_syncs[i]++
    if (call ~ /\.TXT>\)/) spool_syncs[i]++; else file_syncs[i]++
  }
  if (!own) next
  if (!resumed && call ~ /^poll\(/) polls[i]++
  if (!resumed && call ~ /^openat\(/) opens[i]++
  if (call ~ /^wait4/ && result($0) > 0) child_done[i] = 1
  if (!resumed && call ~ /^write\(1[,<]/) {
    writes[i]++
    if ($0 ~ /<unfinished/) { pending[$1] = i; next }
    b = result($0)
    bytes[i] += b
    if (child_done[i]) after[i] += b
  }
  if (resumed && call ~ /^write/ && ($1 in pending)) {
    b = result($0)
    bytes[pending[$1]] += b
    if (child_done[pending[$1]]) after[pending[$1]] += b
    delete pending[$1]
  }
}
END {
  for (k = 1; k <= n; k++) {
    printf "%s syncs %d station_syncs %d datasyncs %d writes %d bytes %d bytes_after_child %d polls %d opens %d file_syncs %d spool_syncs %d\n",
      name[k], syncs[k], station_syncs[k], datasyncs[k], writes[k], bytes[k], after[k], polls[k], opens[k],
      file_syncs[k], spool_syncs[k]
  }
}
