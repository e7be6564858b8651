#!/bin/bash
# A log in another dialect than MAILER names is a configuration fault, not a
# quiet day: a binkd log read with MAILER BINK (one letter short) makes the
# run exit 1 and name the log, its lines of the day and the dialect they are
# written in (BINKD), and --check says the same; a tosser's log is of no known
# dialect; a MAILER value that names no dialect fails the run at once.
# Usage: wrong_dialect.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime
make_work zelto-dialect

cp "$fixtures/binkd/binkd-A.log" "$work/binkd.log"
printf '%s\n' '+ 16 Dec 03:00:00 Tossing files in /var/spool/ftn/inb' \
  '  16 Dec 03:00:01 Area NET.TALK: 3 messages' >"$work/toss.log"
# The lines of 16 Dec in the binkd log, as a reader of the day counts them.
daylines=$(grep -c ' 16 Dec ' "$work/binkd.log")

# run MAILER-VALUE LOG [options...]: a report-only run on 17 Dec for 16 Dec.
run() {
  printf 'MAILER %s\nMAILERLOG %s\n' "$1" "$work/$2" >"$work/zelto.cfg"
  shift 2
  (cd "$work" && faketime -f '2026-12-17 09:00:00' "$zelto" --config zelto.cfg -OUT \
    --date 2026-12-16 "$@" >out.txt 2>err.txt </dev/null)
  rc=$?
}

name="binkd log under MAILER BINK"
run BINK binkd.log
[ "$rc" = 1 ] || bad "exit code $rc, not 1"
want="zelto: mailer log '$work/binkd.log': $daylines lines of the day, none in the layout of MAILER BINK; they are in the layout of BINKD"
grep -qxF "$want" "$work/err.txt" || bad "standard error: $(cat "$work/err.txt")"

name="--check on it"
run BINK binkd.log --check
[ "$rc" = 1 ] || bad "exit code $rc, not 1"
grep -qF "keine im Format von MAILER BINK (sondern BINKD)" "$work/out.txt" || bad "$(cat "$work/out.txt")"
grep -qxF "Ein Lauf wuerde scheitern." "$work/out.txt" || bad "no failure said"

name="tosser log under MAILER BINKD"
run BINKD toss.log
[ "$rc" = 1 ] || bad "exit code $rc, not 1"
grep -qxF "zelto: mailer log '$work/toss.log': 2 lines of the day, none in the layout of MAILER BINKD; they are of no known dialect" \
  "$work/err.txt" || bad "standard error: $(cat "$work/err.txt")"

name="MAILER BINDK"
run BINDK binkd.log
[ "$rc" = 1 ] || bad "exit code $rc, not 1"
grep -qF "unknown MAILER value 'BINDK'" "$work/err.txt" || bad "standard error: $(cat "$work/err.txt")"
[ ! -e "$work/zelto.out" ] || bad "a report was written"
run BINDK binkd.log --check
[ "$rc" = 1 ] || bad "--check: exit code $rc, not 1"

name="the right dialect"
run BINKD binkd.log
[ "$rc" = 0 ] || bad "exit code $rc, not 0: $(cat "$work/err.txt")"
[ ! -s "$work/err.txt" ] || bad "standard error: $(cat "$work/err.txt")"
[ -s "$work/zelto.out" ] || bad "no report"
finish
