#!/bin/bash
# Two runs started at the same moment on the same node directory, at the
# same instant of the clock (so they draw the same netmail numbers and would
# draw the same MSGIDs but for the node's serial state): no packet or message replaces another, both runs post all of
# their mail complete, and the report left behind is whole.
# Usage: faults_concurrent.sh <path-to-zelto> <fixtures-dir> [rounds]
. "$(dirname "$0")/lib.sh"
rounds=${3:-${ZELTO_CONCURRENT_ROUNDS:-20}}
needs faketime "$mailcheck" "$loggen"
make_work zelto-twice
bad() { echo "FAIL: round $round: $*"; fail=1; }

# Logs of some size, so that the two runs overlap from start to end.
"$loggen" --dialect bink --last 2026-12-16 --days 2 --sessions 400 --nodes 60 --seed 11 --size 2M \
  -o "$work/bink.log" || exit 1

for ((round = 1; round <= rounds; round++)); do
  dir="$work/node$round"
  mkdir -p "$dir/in" "$dir/net"
  cat >"$dir/zelto.cfg" <<CFG
SYSOP Hans Muster
MAILER BINK
MAILERLOG $work/bink.log ! Modem
LINEAUSWERTUNG
INBOUNDDIR in
NETMAILDIR net
ORIGIN Testknoten
ZELTOLOGFILE zelto.log
ECHOAREA STATISTIK @ 2:2448/9999
ECHOAREA STATS.KURZ @ 2:2448/9999 !-13
ANNAME 2:2448/9999 # Hans Muster @ 2:2448/1
ANNAME 2:2448/9999 # Point Sysop @ 2:2448/1.7 !-2
CFG
  printf 'previous report\r\n' >"$dir/zelto.out"
  (cd "$dir" && faketime -f '2026-12-16 14:07:33' "$zelto" >one.txt 2>&1; echo $? >one.rc) &
  (cd "$dir" && faketime -f '2026-12-16 14:07:33' "$zelto" >two.txt 2>&1; echo $? >two.rc) &
  wait
  [ "$(cat "$dir/one.rc") $(cat "$dir/two.rc")" = "13 13" ] ||
    bad "exit codes $(cat "$dir/one.rc") and $(cat "$dir/two.rc")"
  [ "$(ls "$dir/in" | grep -c '\.pkt$')" = 4 ] || bad "inbound holds $(ls -A "$dir/in")"
  [ "$(ls "$dir/net" | grep -c '\.msg$')" = 4 ] || bad "netmail holds $(ls -A "$dir/net")"
  # Eight messages of one second, eight MSGIDs: the runs take turns at the
  # node's serial state.
  msgids=$(grep -a -o $'\x01MSGID: [^\r]*' "$dir"/in/*.pkt "$dir"/net/*.msg | cut -d' ' -f3 | sort -u | wc -l)
  [ "$msgids" = 8 ] || bad "$msgids distinct MSGIDs among 8 messages"
  [ -z "$(find "$dir" -name '*.tmp')" ] || bad "temporary files left: $(find "$dir" -name '*.tmp')"
  ! grep -q Dateifehler "$dir/zelto.log" || bad "$(grep Dateifehler "$dir/zelto.log")"
  "$mailcheck" "$dir/zelto.out" "$dir"/in/* "$dir"/net/* || bad "malformed files"
  # Each echo area got one packet from each run, each complete.
  for area in STATISTIK STATS.KURZ; do
    [ "$(grep -l -a "AREA:$area" "$dir"/in/*.pkt | wc -l)" = 2 ] || bad "area $area lacks a packet"
  done
  [ "$fail" = 0 ] || break
  rm -rf "$dir"
done
finish
