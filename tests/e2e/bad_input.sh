#!/bin/bash
# Bad input end to end: logs and configurations with NUL and binary bytes,
# megabyte lines, 40-digit numbers, truncated lines, control characters in
# system fields and addresses, names and subjects far beyond their fields
# (tests/fixtures/bad-input/<case>/, plus megabyte lines made here). Every
# run ends normally (a sanitizer build aborts on any memory or undefined-
# behaviour error), books the sessions its "expect" file names, and leaves a
# well-formed report and complete packets and messages. Hostile logs: what a
# remote system writes into the log (its name, location, free text, over-long
# lines) books no session ("absent": text that stands nowhere in the report),
# and node names holding table-foot bytes let no row of a left-out node table
# into a posted message ("unposted": text in no packet or message).
# Usage: bad_input.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
cases=$fixtures/bad-input
needs faketime "$mailcheck"
make_work zelto-bad

# The megabyte case: a BINK log whose lines of several megabytes hold the
# day and the keywords many times over, or nothing but NULs, between two
# whole sessions; and a configuration with a megabyte line.
mega=$work/cases/bink-megabyte
mkdir -p "$mega"
session() {
  printf "  16 Dec %s:00:10.00 BINK 'CONNECT 33600/ARQ/V34'\n" "$1"
  printf '  16 Dec %s:00:50.00 BINK Received: 2/34K Sent: 1/1K Total: 3/35K CPS: 372\n' "$1"
  printf '* 16 Dec %s:00:51.00 BINK Seconds: 95  Tariff: 1  Fee: 48  RFee: 0  System: %s@fidonet\n' "$1" "$2"
}
{
  session 01 2:2474/1
  printf '  16 Dec 02:00:00.00 BINK '
  for ((i = 0; i < 40000; i++)); do printf " 16 Dec 'CONNECT Received: 2/1K Sent: "; done
  printf '\n'
  head -c 3000000 /dev/zero
  printf '\n'
  head -c 2000000 /dev/zero | tr '\0' 'x'
  printf ' 16 Dec Seconds: 5 Tariff: 1 Fee: 1 System: 9:9/9@x\n'
  session 03 2:2474/2
} >"$mega/bink.log"
{
  printf 'SYSOP Hans Muster\nMAILER BINK\nMAILERLOG bink.log\nINBOUNDDIR in\nNETMAILDIR net\n'
  printf 'ORIGIN '; head -c 1500000 /dev/zero | tr '\0' 'o'; printf '\n'
  printf 'ECHOAREA STATISTIK @ 2:2448/9999.1\nECHOAREA KURZ @ 2:2448/9999 !-13\n'
  printf 'ANNAME 2:2448/9999.1 # Point Sysop @ 2:2448/1.7 !-2\n'
} >"$mega/zelto.cfg"
printf 'exit 13\nreport 2:2474/1       \nreport 2:2474/2       \n' >"$mega/expect"

for case in "$cases"/*/ "$mega"/; do
  name=$(basename "$case")
  dir="$work/run/$name"
  mkdir -p "$dir/in" "$dir/net"
  cp "$case"/* "$dir/"
  (cd "$dir" && faketime -f '2026-12-16 14:07:33' "$zelto" >console.txt 2>&1)
  rc=$?
  code=13 packets=2 messages=1
  while read -r key value; do
    case $key in
      exit) code=$value ;;
      packets) packets=$value ;;
      messages) messages=$value ;;
    esac
  done <"$case/expect"
  [ "$rc" = "$code" ] || { bad "exit code $rc, expected $code"; tail -n 20 "$dir/console.txt"; }
  [ -e "$dir/zelto.out" ] && { "$mailcheck" "$dir/zelto.out" || bad "malformed report"; }
  # Each expected row name stands at the start of a line of the report.
  while IFS= read -r line; do
    [ "${line%% *}" = report ] || continue
    cut -c 1-15 "$dir/zelto.out" 2>/dev/null | grep -a -q -x -F -- "${line#report }" || bad "no row '${line#report }'"
  done <"$case/expect"
  while IFS= read -r line; do
    value=${line#* }
    case ${line%% *} in
      absent) ! grep -a -q -F -- "$value" "$dir/zelto.out" 2>/dev/null || bad "the report holds '$value'" ;;
      unposted) ! cat "$dir"/in/* "$dir"/net/* 2>/dev/null | grep -a -q -F -- "$value" || bad "a posted message holds '$value'" ;;
    esac
  done <"$case/expect"
  [ "$(ls "$dir/in" | grep -c '\.pkt$')" = "$packets" ] || bad "inbound holds $(ls -A "$dir/in")"
  [ "$(ls "$dir/net" | grep -c '\.msg$')" = "$messages" ] || bad "netmail holds $(ls -A "$dir/net")"
  [ -z "$(find "$dir" -name '*.tmp')" ] || bad "temporary files left"
  for f in "$dir"/in/* "$dir"/net/*; do
    [ -e "$f" ] && { "$mailcheck" "$f" || bad "malformed $(basename "$f")"; }
  done
done
finish
