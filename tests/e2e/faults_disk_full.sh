#!/bin/bash
# A full disk while the report, a packet or a netmail message is written
# (a file size limit: the kernel refuses the write that would pass it, with
# SIGXFSZ ignored, as a full disk refuses it). Whatever fails is removed and
# logged, the previous report survives as zelto.old, the mail that fits is
# posted whole, and the exit code is 1 when any mail could not be written.
# Usage: faults_disk_full.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime "$mailcheck"
make_work zelto-full

# A BINK log of the analysed day with one session to each of n nodes.
bink_log() {
  local i
  for ((i = 1; i <= $1; i++)); do
    printf "  16 Dec %02d:%02d:10.00 BINK 'CONNECT 33600/ARQ/V34'\n" $((i / 6)) $((i % 6 * 10))
    printf '  16 Dec %02d:%02d:50.00 BINK Received: 2/%dK Sent: 1/1K Total: 3/35K CPS: 372\n' \
      $((i / 6)) $((i % 6 * 10)) "$i"
    printf '* 16 Dec %02d:%02d:51.00 BINK Seconds: 95  Tariff: 1  Fee: 48  RFee: 0  System: 2:2474/%d@fidonet\n' \
      $((i / 6)) $((i % 6 * 10)) "$i"
  done
}

# node DIR NODES ECHO-OPTIONS NET-OPTIONS: a node directory with a previous report.
node() {
  mkdir -p "$1/in" "$1/net"
  bink_log "$2" >"$1/bink.log"
  cat >"$1/zelto.cfg" <<CFG
SYSOP Hans Muster
MAILER BINK
MAILERLOG bink.log ! Modem
INBOUNDDIR in
NETMAILDIR net
ORIGIN Ein Knoten mit einer recht langen Origin-Zeile, damit das Paket waechst
ZELTOLOGFILE zelto.log
ECHOAREA STATISTIK @ 2:2448/9999 $3
ANNAME 2:2448/9999 # Hans Muster @ 2:2448/1 $4
CFG
  printf 'previous report\r\n' >"$1/zelto.out"
}

# run DIR [KILOBYTES]: one run at the fixed instant, under a file size limit.
run() {
  (cd "$1" && {
    [ -n "${2:-}" ] && ulimit -f "$2"
    trap '' XFSZ
    exec faketime -f '2026-12-16 14:07:33' "$zelto"
  } >console.txt 2>&1)
}

# Find a node count whose report ends a little below a KiB boundary that
# both whole mail files cross: the limit at that boundary lets the report
# through and stops the unfiltered packet and message.
limit=
for ((nodes = 20; nodes < 40; nodes++)); do
  rm -rf "$work/ref"
  node "$work/ref" $nodes "" ""
  run "$work/ref"
  report=$(stat -c %s "$work/ref/zelto.out")
  packet=$(stat -c %s "$work/ref"/in/*.pkt)
  message=$(stat -c %s "$work/ref/net/2.msg")
  kib=$(((report + 1023) / 1024))
  if [ $((kib * 1024)) -lt "$packet" ] && [ $((kib * 1024)) -lt "$message" ]; then
    limit=$kib
    break
  fi
done
[ -n "$limit" ] || { echo "FAIL: no node count gives a usable limit"; exit 1; }
echo "nodes $nodes: report $report, packet $packet, message $message bytes; limit $limit KiB"

# The same run, after it, for a given limit: what must hold in every case.
check_common() {
  local dir=$1
  [ -z "$(find "$dir" -name '*.tmp')" ] || bad "$dir: temporary files left: $(find "$dir" -name '*.tmp')"
  # The previous report moves aside only for a new one that is complete.
  cmp -s "$dir/${2:-zelto.old}" <(printf 'previous report\r\n') || bad "$dir: previous report lost"
  for f in "$dir"/in/* "$dir"/net/*; do
    [ -e "$f" ] && { "$mailcheck" "$f" || bad "$dir: malformed mail file"; }
  done
}

# 1. The report does not fit: no report, nothing posted, the old one kept.
node "$work/report" $nodes "" ""
run "$work/report" $((limit - 1))
rc=$?
[ $rc -eq 1 ] || bad "report full: exit code $rc, expected 1"
[ ! -e "$work/report/zelto.old" ] || bad "report full: the old report was moved aside"
[ -z "$(ls -A "$work/report/in" "$work/report/net" | grep -v : | grep .)" ] || bad "report full: mail was posted"
grep -q "Ich kann die Datei 'zelto.out' nicht schreiben !?!" "$work/report/console.txt" ||
  bad "report full: no message on the console"
grep -q 'Dateifehler: zelto.out' "$work/report/zelto.log" || bad "report full: not in the run log"
check_common "$work/report" zelto.out

# 2. The report fits, the unfiltered packet does not; the netmail without
#    its node table does: it is posted, and the exit code is 1 for the
#    packet that is missing.
node "$work/packet" $nodes "" "!-1"
run "$work/packet" $limit
rc=$?
[ $rc -eq 1 ] || bad "packet full: exit code $rc, expected 1"
cmp -s "$work/packet/zelto.out" "$work/ref/zelto.out" || bad "packet full: report differs"
[ -z "$(ls -A "$work/packet/in")" ] || bad "packet full: inbound holds $(ls -A "$work/packet/in")"
[ "$(ls -A "$work/packet/net")" = 2.msg ] || bad "packet full: netmail holds $(ls -A "$work/packet/net")"
[ "$(grep -c 'Dateifehler: in/' "$work/packet/zelto.log")" = 1 ] || bad "packet full: not in the run log"
check_common "$work/packet"

# 3. The other way round: the filtered packet is posted, the message is not.
node "$work/netmail" $nodes "!-1" ""
run "$work/netmail" $limit
rc=$?
[ $rc -eq 1 ] || bad "netmail full: exit code $rc, expected 1"
[ "$(ls "$work/netmail/in" | grep -c '\.pkt$')" = 1 ] || bad "netmail full: no packet"
[ -z "$(ls -A "$work/netmail/net")" ] || bad "netmail full: netmail holds $(ls -A "$work/netmail/net")"
[ "$(grep -c 'Dateifehler: net/' "$work/netmail/zelto.log")" = 1 ] || bad "netmail full: not in the run log"
check_common "$work/netmail"

# 4. Neither fits: nothing posted, exit code 0.
node "$work/both" $nodes "" ""
run "$work/both" $limit
rc=$?
[ $rc -eq 1 ] || bad "both full: exit code $rc, expected 1"
[ -z "$(ls -A "$work/both/in" "$work/both/net" | grep -v : | grep .)" ] || bad "both full: mail was posted"
[ "$(grep -c 'Dateifehler: ' "$work/both/zelto.log")" = 2 ] || bad "both full: failures not logged"
check_common "$work/both"
finish
