#!/bin/bash
# The history end to end: a -Y run records the day it reports, read back with
# the sqlite3 tool as exact figures; a later run whose logs cover less of the
# day leaves the stored day and says so; a file at the HISTORY path that is
# no history is refused and kept, the report still written, as is a store of
# a newer schema, which --import refuses with exit 1; a run killed at any
# statement of its recording leaves the old day or the new one, never a mix;
# HISTORY NONE keeps none; --check shows the store.
# Usage: history_store.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime sqlite3 cc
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
# Each row's cells with sessions, packed into the row as JSON triples of
# cell, in and out, read back one cell at a time with json_each.
expect "cells" "$(query "SELECT kind, ord, c.value ->> 0, c.value ->> 1, c.value ->> 2
  FROM row, json_each(row.cells) AS c ORDER BY kind, ord, c.value ->> 0")" "0|0|47|0|1
0|1|44|1|0
1|0|47|0|1
1|1|44|1|0"
expect "packed cells" "$(query "SELECT cells FROM row WHERE kind = 1 ORDER BY ord")" \
  "[[47,0,1]]
[[44,1,0]]
[]"
expect "mode" "$(stat -c %a "$node/zelto.db")" 640
expect "schema" "$(query "PRAGMA user_version")" 5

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
grep -q "^HISTORY: .*zelto.db, Schema 5, 1 Tage von 2026-12-14, ohne Luecken$" "$node/check.txt" ||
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

# A store of a newer schema (a later zelto's): refused and never changed; the
# day run still reports, --import fails.
name=newer
setup
run_at '2026-12-15 14:07:33' -Y
sqlite3 "$node/zelto.db" "PRAGMA user_version = 99"
cp "$node/zelto.db" "$work/newer.db"
run_at '2026-12-15 14:07:33' -Y
expect "exit code" "$rc" 0
same_report "$node/zelto.out" "$report/expected/bink-yesterday.txt"
grep -q "^zelto: cannot open history '.*zelto.db': history store of a newer schema" \
  "$node/stderr.txt" || bad "no line on standard error: $(cat "$node/stderr.txt")"
run_at '2026-12-16 09:00:00' --import
expect "--import exit code" "$rc" 1
grep -q "^zelto: cannot open history '.*zelto.db': history store of a newer schema" \
  "$node/stderr.txt" || bad "--import: no line on standard error: $(cat "$node/stderr.txt")"
cmp -s "$node/zelto.db" "$work/newer.db" || bad "the store was changed"

# A run killed at each statement that it sends to the store, in turn: a
# preloaded shim ends the process (no rollback, as a kill would) at call
# number KILL_AT of sqlite3_step and sqlite3_exec. The store then holds the
# day as it was before the run or as the whole run records it.
cat >"$work/kill.c" <<'C'
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

static long calls;

static void Count(void) {
  const char* at = getenv("KILL_AT");
  if (at && calls++ == atol(at)) _exit(9);
}

int sqlite3_step(void* statement) {
  Count();
  int (*real)(void*) = (int (*)(void*))dlsym(RTLD_NEXT, "sqlite3_step");
  return real(statement);
}

int sqlite3_exec(void* db, const char* sql, void* callback, void* argument, char** error) {
  Count();
  int (*real)(void*, const char*, void*, void*, char**) =
      (int (*)(void*, const char*, void*, void*, char**))dlsym(RTLD_NEXT, "sqlite3_exec");
  return real(db, sql, callback, argument, error);
}
C
if cc -shared -fPIC -o "$work/kill.so" "$work/kill.c" -ldl; then
  name=killed
  setup
  run_at '2026-12-15 14:07:33' -Y
  # The stored day made to differ from what the run records, at the same
  # coverage, so that the run replaces it.
  sqlite3 "$node/zelto.db" "UPDATE day SET sessions = 9, bytes_sent = 1;
    UPDATE lines SET received = 1; UPDATE lines SET cells = '[]' WHERE cells LIKE '[[44,%';
    UPDATE nodes SET rows = replace(rows, '[[44,1,0]]', '[]')"
  cp "$node/zelto.db" "$work/old.db"
  old=$(sqlite3 "$node/zelto.db" .dump)
  run_at '2026-12-16 09:00:00' --date 2026-12-14
  new=$(sqlite3 "$node/zelto.db" .dump)
  [ "$old" != "$new" ] || bad "the run did not change the day"
  kills=0
  for k in $(seq 0 200); do
    cp "$work/old.db" "$node/zelto.db"
    (cd "$node" && KILL_AT=$k LD_PRELOAD="$work/kill.so" faketime -f '2026-12-16 09:00:00' \
      "$zelto" -OUT --date 2026-12-14 >console.txt 2>stderr.txt)
    rc=$?
    # sqlite3 rolls back what a killed run left in the journal.
    got=$(sqlite3 "$node/zelto.db" .dump)
    if [ "$rc" != 9 ]; then
      expect "exit code of the whole run" "$rc" 0
      [ "$got" = "$new" ] || bad "the whole run left another day"
      break
    fi
    kills=$((kills + 1))
    [ "$got" = "$old" ] || [ "$got" = "$new" ] || bad "killed at statement $k: a mixed day"
  done
  [ "$kills" -gt 10 ] || bad "only $kills statements before the run ended"
else
  echo "the kill shim does not build: its case is left out"
fi

# HISTORY NONE: no store.
name=none
setup
echo "HISTORY NONE" >>"$node/zelto.cfg"
run_at '2026-12-15 14:07:33' -Y
expect "exit code" "$rc" 0
[ ! -e "$node/zelto.db" ] || bad "a store was made"

finish
