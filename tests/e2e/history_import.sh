#!/bin/bash
# --import end to end: every day of a log and of its gzip-rotated older file
# goes into the history in one run, each with the figures that a --date run
# for that day records; the first day of the oldest file is partial, the
# others complete; a session begun before midnight at the end of the rotated
# file and ended in the newer one belongs to the day it began; importing
# again changes nothing; no report is written and nothing is posted.
# Usage: history_import.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime sqlite3 gzip
make_work zelto-import
node=$work/node
mkdir -p "$node/logs"

# A BinkleyTerm session from hh:mm to hh:mm+1 on day "DD Dec" with node.
session() {
  printf '  %s %s:00.00 BINK '"'"'CONNECT 33600'"'"'\n' "$1" "$2"
  printf '  %s %s:05.00 BINK Received: 1/%sK Sent: 1/2K Total: 2/3K CPS: 10\n' "$1" "$2" "$4"
  printf '* %s %s:01.00 BINK Seconds: 61  Tariff: 0  Fee: 0  RFee: 0  System: %s@fidonet\n' \
    "$1" "$3" "$5"
}
{
  session "12 Dec" 10:00 10:01 1 1:1/1
  session "13 Dec" 11:00 11:01 2 1:1/2
  session "13 Dec" 18:30 18:31 3 1:1/3
  # Begun on the 13th at the end of the rotated file, ended in the newer one.
  printf "  13 Dec 23:59:00.00 BINK 'CONNECT 33600'\n"
} >"$work/old.log"
{
  printf '  14 Dec 00:02:00.00 BINK Received: 1/7K Sent: 0/0 Total: 1/7K CPS: 10\n'
  printf '* 14 Dec 00:02:30.00 BINK Seconds: 210  Tariff: 0  Fee: 0  RFee: 0  System: 1:1/4@fidonet\n'
  session "14 Dec" 09:00 09:01 4 1:1/3
  session "15 Dec" 10:00 10:01 5 1:1/2
  session "15 Dec" 12:00 12:01 6 1:1/5
  session "16 Dec" 08:00 08:01 7 1:1/1
} >"$node/logs/bink.log"
gzip -c "$work/old.log" >"$node/logs/bink.log.1.gz"
touch -d '2026-12-13 23:59:30' "$node/logs/bink.log.1.gz"
touch -d '2026-12-16 08:01:30' "$node/logs/bink.log"
printf 'MAILER BINK\nMAILERLOG logs/bink.log*\nLINEAUSWERTUNG\n' >"$node/zelto.cfg"

now='2026-12-17 10:00:00'
# The files of the pattern are read oldest first, by their modification
# times, which faketime would otherwise report as of its own clock.
export NO_FAKE_STAT=1
query() { sqlite3 -readonly "$1" "$2"; }
# The figures of one day in a store, row by row.
figures() {
  query "$1" "SELECT from_start, to_end, sessions, bytes_received, bytes_sent, online_seconds
    FROM day WHERE date = '$2';
    SELECT kind, ord, rtrim(name), sessions, sessions_in, sessions_out, received, sent
    FROM row WHERE date = '$2' ORDER BY kind, ord;
    SELECT kind, ord, c.value ->> 0, c.value ->> 1, c.value ->> 2
    FROM row, json_each(row.cells) AS c WHERE date = '$2' ORDER BY kind, ord, c.value ->> 0;"
}

name=import
(cd "$node" && faketime -f "$now" "$zelto" --import >console.txt 2>stderr.txt)
rc=$?
[ "$rc" = 0 ] || bad "exit code $rc: $(cat "$node/stderr.txt")"
[ ! -e "$node/zelto.out" ] || bad "a report was written"
days=$(query "$node/zelto.db" "SELECT date, from_start, to_end FROM day ORDER BY date")
[ "$days" = "2026-12-12|0|1
2026-12-13|1|1
2026-12-14|1|1
2026-12-15|1|1
2026-12-16|1|1" ] || bad "days: $days"
# The session across midnight belongs to the 13th: three sessions there,
# having received 2K, 3K and 7K (a K of BinkleyTerm's being 1000 bytes); the
# 14th has only its own.
got=$(query "$node/zelto.db" "SELECT date, sessions, bytes_received FROM day
  WHERE date IN ('2026-12-13', '2026-12-14') ORDER BY date")
[ "$got" = "2026-12-13|3|12000
2026-12-14|1|4000" ] || bad "the 13th and 14th: $got"
grep -q "5 Tage eingetragen" "$node/console.txt" || bad "console: $(cat "$node/console.txt")"

# Each day as a --date run for it records it, in a store of its own.
name=equal
for day in 2026-12-13 2026-12-14 2026-12-15 2026-12-16; do
  rm -f "$node/single.db"
  (cd "$node" && sed 's|^MAILER BINK$|MAILER BINK\nHISTORY single.db|' zelto.cfg >single.cfg &&
    faketime -f "$now" "$zelto" -OUT --config single.cfg --date "$day" >/dev/null 2>&1)
  a=$(figures "$node/zelto.db" "$day")
  b=$(figures "$node/single.db" "$day")
  [ -n "$a" ] && [ "$a" = "$b" ] || bad "$day: import '$a', --date run '$b'"
done

# Importing again changes nothing.
name=again
before=$(sqlite3 -readonly "$node/zelto.db" .dump)
(cd "$node" && faketime -f "$now" "$zelto" --import >/dev/null 2>&1) || bad "exit code $?"
after=$(sqlite3 -readonly "$node/zelto.db" .dump)
[ "$before" = "$after" ] || bad "the store changed"

# Without a history there is nothing to import into: exit 1, said why.
name=none
(cd "$node" && printf 'HISTORY NONE\n' >>zelto.cfg &&
  faketime -f "$now" "$zelto" --import >/dev/null 2>stderr.txt)
rc=$?
[ "$rc" = 1 ] || bad "exit code $rc"
grep -q '^zelto: --import: HISTORY NONE' "$node/stderr.txt" || bad "stderr: $(cat "$node/stderr.txt")"

finish
