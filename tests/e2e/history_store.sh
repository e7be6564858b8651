#!/bin/bash
# The history end to end: a -Y run records the day it reports, read back with
# the sqlite3 tool as exact figures; a later run whose logs cover less of the
# day leaves the stored day and says so; a file at the HISTORY path that is
# no history is refused and kept, the report still written; HISTORY NONE
# keeps none; --check shows the store.
# Usage: history_store.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime sqlite3
make_work zelto-history
report=$fixtures/report

node=$work/node
setup() {  # a fresh node directory with the bink fixture's configuration
  rm -rf "$node" && mkdir "$node"
  cp -r "$report/bink/logs" "$node/" && cp "$report/bink/zelto.cfg" "$node/zelto.cfg"
}
run_at() {  # instant, switches...: exit code in $rc, console in console.txt
  (cd "$node" && faketime -f "$1" "$zelto" -OUT "${@:2}" >console.txt 2>stderr.txt)
  rc=$?
}
query() { sqlite3 -readonly "$node/zelto.db" "$1"; }
expect() {  # what, got, expected
  [ "$2" = "$3" ] || bad "$1: got '$2', expected '$3'"
}

# The day of the bink fixture: on line 1 this node called 2:2474/400 at
# 23:52 (the last cell, 47) and received 5K (5000 bytes) and sent 250K
# (250000 bytes) in 95 seconds; on line 2 a caller used the BBS at 22:10 (the
# cell of 22:00, 44) for 300 seconds; the ISDN line's log is missing. The
# logs begin on the day itself, so the day is recorded as partial at its
# start, but it is over and every session ended.
name=recorded
setup
run_at '2026-12-15 14:07:33' -Y
expect "exit code" "$rc" 0
same_report "$node/zelto.out" "$report/expected/bink-yesterday.txt"
expect "day" "$(query "SELECT date, from_start, to_end, sessions, bytes_received, bytes_sent,
  online_seconds FROM day")" "2026-12-14|0|1|2|5000|250000|395"
expect "node rows" "$(query "SELECT ord, rtrim(name), sessions, sessions_in, sessions_out,
  received, sent FROM row WHERE kind = 0 ORDER BY ord")" \
  "0|2:2474/400|1|0|1|5000|250000
1|User BBS|1|1|0|0|0"
expect "line rows" "$(query "SELECT ord, rtrim(name), sessions, sessions_in, sessions_out,
  received, sent FROM row WHERE kind = 1 ORDER BY ord")" \
  "0|LEITUNG 1|1|0|1|5000|250000
1|Line-Nr    2|1|1|0|0|0
2|ISDN|0|0|0|0|0"
expect "cells" "$(query "SELECT kind, ord, cell, sessions_in, sessions_out FROM cell
  ORDER BY kind, ord, cell")" "0|0|47|0|1
0|1|44|1|0
1|0|47|0|1
1|1|44|1|0"
expect "mode" "$(stat -c %a "$node/zelto.db")" 640
expect "schema" "$(query "PRAGMA user_version")" 2

# The day as an import of logs that reach back before it would have stored
# it; a --date run from logs that begin on the day covers less of it, and
# the stored day stays.
name=kept
sqlite3 "$node/zelto.db" "UPDATE day SET from_start = 1, sessions = 7"
run_at '2026-12-16 09:00:00' --date 2026-12-14
expect "exit code" "$rc" 0
grep -q "^zelto: history '.*zelto.db': day 2026-12-14 kept: the stored figures cover more" \
  "$node/stderr.txt" || bad "no line on standard error: $(cat "$node/stderr.txt")"
grep -q "Die Historie enthaelt den 2026-12-14 vollstaendiger" "$node/console.txt" ||
  bad "the console does not say so"
expect "day" "$(query "SELECT sessions, online_seconds FROM day")" "7|395"

# --check shows the store without changing it.
name=check
(cd "$node" && faketime -f '2026-12-16 09:00:00' "$zelto" --check >check.txt 2>&1)
grep -q "^HISTORY: .*zelto.db, Schema 2, 1 Tage von 2026-12-14, ohne Luecken$" "$node/check.txt" ||
  bad "--check: $(grep HISTORY "$node/check.txt")"

# A file at the path that is no history: a warning, the file unchanged, the
# report written all the same, the exit code that of a run without history.
name=foreign
setup
printf 'Not a history, but the sysop'"'"'s notes.\n' >"$node/zelto.db"
cp "$node/zelto.db" "$work/notes"
run_at '2026-12-15 14:07:33' -Y
expect "exit code" "$rc" 0
same_report "$node/zelto.out" "$report/expected/bink-yesterday.txt"
cmp -s "$node/zelto.db" "$work/notes" || bad "the file was changed"
grep -q "^zelto: cannot open history '.*zelto.db': not a history store" "$node/stderr.txt" ||
  bad "no line on standard error: $(cat "$node/stderr.txt")"

# HISTORY NONE: no store.
name=none
setup
echo "HISTORY NONE" >>"$node/zelto.cfg"
run_at '2026-12-15 14:07:33' -Y
expect "exit code" "$rc" 0
[ ! -e "$node/zelto.db" ] || bad "a store was made"

finish
