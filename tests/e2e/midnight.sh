#!/bin/bash
# A session belongs to the day it began: a BINK session from 23:59 on 15 Dec
# to 00:01 and a binkd session from 23:50 to 00:10 count whole on the 15th, in
# the node and line tables, the summary and the binkd section, and nothing of
# them on the 16th, which counts only its own session of 00:05 (00:20).
# Expected rows written out by hand from the row layout.
# Usage: midnight.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime iconv
make_work zelto-midnight

cat >"$work/bink.log" <<'LOG'
  15 Dec 10:00:00.00 BINK 'CONNECT 33600'
  15 Dec 10:00:50.00 BINK Received: 1/2K Sent: 1/1K Total: 2/3K CPS: 60
* 15 Dec 10:01:00.00 BINK Seconds: 60  Tariff: 0  Fee: 0  RFee: 0  System: 1:1/2@fidonet
  15 Dec 23:59:00.00 BINK 'CONNECT 33600'
  16 Dec 00:00:50.00 BINK Received: 1/3K Sent: 1/4K Total: 2/7K CPS: 60
* 16 Dec 00:01:00.00 BINK Seconds: 120  Tariff: 0  Fee: 0  RFee: 0  System: 1:1/3@fidonet
  16 Dec 00:05:00.00 BINK 'CONNECT 33600'
  16 Dec 00:05:50.00 BINK Received: 1/5K Sent: 0/0 Total: 1/5K CPS: 60
* 16 Dec 00:06:00.00 BINK Seconds: 60  Tariff: 0  Fee: 0  RFee: 0  System: 1:1/4@fidonet
LOG
cat >"$work/binkd.log" <<'LOG'
+ 15 Dec 23:50:00 [77] outgoing session with 127.0.0.1:24554
+ 15 Dec 23:50:01 [77] addr: 2:1/1@fidonet
+ 16 Dec 00:05:00 [77] sent: out.pkt (500, 50.00 CPS, 2:1/1@fidonet)
+ 16 Dec 00:10:00 [77] done (to 2:1/1@fidonet, OK, S/R: 1/0 (500/0 bytes))
+ 16 Dec 00:20:00 [79] incoming session with 127.0.0.1
+ 16 Dec 00:20:01 [79] addr: 2:1/3@fidonet
+ 16 Dec 00:20:30 [79] done (from 2:1/3@fidonet, OK, S/R: 0/0 (0/0 bytes))
LOG
touch -d '2026-12-16 00:20:30' "$work/bink.log" "$work/binkd.log"
printf 'MAILER BINK\nMAILERLOG bink.log ! LEITUNG 1\nLINEAUSWERTUNG\n' >"$work/bink.cfg"
printf 'MAILER BINKD\nMAILERLOG binkd.log ! BINKD\nBINKDSTATISTIK\n' >"$work/binkd.cfg"

# report CONFIG DAY: the report of DAY as UTF-8 text without CR, in $report.
report() {
  rm -f "$work/$1.out"
  (cd "$work" && faketime -f '2026-12-17 09:00:00' "$zelto" --config "$1.cfg" -OUT --date "$2" \
    >/dev/null 2>"$work/err.txt" </dev/null)
  rc=$?
  report=$(iconv -f CP437 -t UTF-8 "$work/$1.out" 2>/dev/null | tr -d '\r')
}
has() { grep -qxF -- "$1" <<<"$report" || bad "no line '$1'"; }
hasnt() { ! grep -qF -- "$1" <<<"$report" || bad "'$1' found"; }
#            16  20  24  28  32  36  40  44  48  52  56  60  64
at36='│   │   │   │   │   ▐   │   │   │   │   │   │   │'
at63='│   │   │   │   │   │   │   │   │   │   │   │  ▐│'
at16='▐   │   │   │   │   │   │   │   │   │   │   │   │'
at17='│▐  │   │   │   │   │   │   │   │   │   │   │   │'

name="BINK, 15 Dec"
report bink 2026-12-15
[ "$rc" = 0 ] || bad "exit code $rc: $(cat "$work/err.txt")"
has "1:1/2          $at36  1    2k    1k"
has "1:1/3          $at63  1    3k    4k"
hasnt "1:1/4"
has "LEITUNG 1      ${at36:0:48}${at63:48}  2    5k    5k"
grep -qE '│ Gesamt erhalten: +5k │  Gesamt Sessions: +2  │ Zeit online: 00:03:00 │' <<<"$report" ||
  bad "summary: $(grep Gesamt <<<"$report")"

name="BINK, 16 Dec"
report bink 2026-12-16
[ "$rc" = 0 ] || bad "exit code $rc: $(cat "$work/err.txt")"
has "1:1/4          $at16  1    5k    0b"
hasnt "1:1/3"
grep -qE 'Gesamt Sessions: +1  │ Zeit online: 00:01:00 │' <<<"$report" || bad "summary"

name="binkd, 15 Dec"
report binkd 2026-12-15
[ "$rc" = 0 ] || bad "exit code $rc: $(cat "$work/err.txt")"
has "2:1/1          $at63  1    0b  500b"
hasnt "2:1/3"
grep -qE 'Gesamt Sessions: +1  │ Zeit online: 00:20:00 │' <<<"$report" || bad "summary"
# The binkd section: the node's outgoing session and the file it sent after
# midnight, 500 bytes at 50 CPS.
has "│ 2:1/1           │   0    0│   1    0│       0│   0    1│    0b  500b│     50│"

name="binkd, 16 Dec"
report binkd 2026-12-16
[ "$rc" = 0 ] || bad "exit code $rc: $(cat "$work/err.txt")"
has "2:1/3          $at17  1    0b    0b"
hasnt "2:1/1"
grep -qE 'Gesamt Sessions: +1  │ Zeit online: 00:00:30 │' <<<"$report" || bad "summary"
finish
