#!/bin/bash
# Two real binkd instances on 127.0.0.1 exchange files both ways, then zelto
# reads the logs they wrote (MAILER BINKD) and its report must show the nodes,
# sessions and volumes of that exchange; binkdlogstat, the log analyser that
# comes with binkd, must count the same sessions and bytes per node.
#
# The run: node A is 2:9999/1, node B 2:9999/2, each with its own port.
#  1. B serves; A polls B: A sends testA.bin and hello.txt, B sends testB.bin.
#     A also has mail for 2:9999/3, whose port nobody listens on: that call
#     is refused and is no session.
#  2. A serves; B polls A with a wrong password: a failed session on both sides.
# Nothing leaves 127.0.0.1: every node line names 127.0.0.1, the servers
# listen on it and the calls are bound to it (bindaddr).
. "$(dirname "$0")/binkd_common.sh"

# Three free ports in a row: the two servers and the one nobody listens on.
free_ports 3
portA=$base portB=$((base + 1)) portAbsent=$((base + 2))

# B expects "testpw" from A but sends "wrongpw" when it calls A.
binkd_config A binkd.cfg 2:9999/1 $portA binkd.log "node 2:9999/2@fidonet -4 127.0.0.1:$portB testpw - -" \
  "node 2:9999/3@fidonet -4 127.0.0.1:$portAbsent - - -"
binkd_config B binkd.cfg 2:9999/2 $portB binkd.log "node 2:9999/1@fidonet -4 127.0.0.1:$portA testpw,,wrongpw - -"

# Outbound: one .flo file per node (net 9999 = 270f hex).
head -c 1234567 /dev/urandom >A/files/testA.bin
printf 'hello from A\r\n' >A/files/hello.txt
head -c 54321 /dev/urandom >B/files/testB.bin
printf '%s\n' "$work/A/files/testA.bin" "$work/A/files/hello.txt" >A/outb/270f0002.flo
printf '%s\n' "$work/A/files/hello.txt" >A/outb/270f0003.flo
printf '%s\n' "$work/B/files/testB.bin" >B/outb/270f0001.flo
sentByA=$((1234567 + 14)) sentByB=54321

poll() {  # node, remote address, fake start time
  (binkd_at "$3" -p -P "$2" "$1/binkd.cfg" >/dev/null 2>&1)
}

serve B 14:50:00
poll A 2:9999/2 14:50:05
stop_server
serve A 14:52:00
poll B 2:9999/1 14:52:05
stop_server

cmp -s A/files/testA.bin B/inb/testA.bin && cmp -s A/files/hello.txt B/inb/hello.txt &&
  cmp -s B/files/testB.bin A/inb/testB.bin || {
  echo "binkd did not exchange the files"; cat A/binkd.log B/binkd.log; exit 1
}
grep -q 'incorrect password' A/binkd.log || { echo "no wrong-password session"; cat A/binkd.log; exit 1; }
grep -q 'connection to 2:9999/3@fidonet failed' A/binkd.log || { echo "no refused call"; exit 1; }

printf 'MAILER BINKD\nLINEAUSWERTUNG\nMAILERLOG A/binkd.log ! Node A\nMAILERLOG B/binkd.log ! Node B\n' >zelto.cfg
faketime -f '2026-12-16 15:00:00' "$zelto" -out >console.txt 2>&1
rc=$?
[ $rc -eq 0 ] || { echo "zelto exit code $rc"; cat console.txt; fail=1; }
[ -f zelto.out ] || { echo "no report"; exit 1; }

# Every session began between 14:45 and 15:14: grid cell 46 of the row.
row() {  # name, mark in cell 46, count, received text, sent text
  local cells='' pos
  for pos in $(seq 16 63); do
    if [ $pos -eq 46 ]; then cells+=$2
    elif [ $(((pos - 16) % 4)) -eq 0 ]; then cells+=$'\xB3'
    else cells+=' '
    fi
  done
  printf '%-15s%s\xB3%3d%s%s\r\n' "$1" "$cells" "$3" "$4" "$5"
}
full=$'\xDB'
# Per node: the OK session with the files, and the failed-password session.
# 1,234,581 bytes show as 1.2M, 54,321 as 54k.
{
  row 2:9999/1 "$full" 2 '  1.2M' '   54k'
  row 2:9999/2 "$full" 2 '   54k' '  1.2M'
} >expected-nodes.txt
grep -a '^2:9999/' zelto.out >nodes.txt
same_bytes nodes.txt expected-nodes.txt "node rows"
{
  row 'NODE A' "$full" 2 '   54k' '  1.2M'
  row 'NODE B' "$full" 2 '  1.2M' '   54k'
  row 'NODE A' x 2 '   54k' '  1.2M'  # out, then in
  row 'NODE B' x 2 '  1.2M' '   54k'  # in, then out
} >expected-lines.txt
grep -a '^NODE ' zelto.out >lines.txt
same_bytes lines.txt expected-lines.txt "line rows"

# The online time: from each opening line to the done line of its pid.
online=$(cat A/binkd.log B/binkd.log | awk '
  function sec(t) { split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
  / session with / { open[$5] = sec($4) }
  / done \(/ { total += sec($4) - open[$5] }
  END { print total + 0 }')
hms=$(printf '%02d:%02d:%02d' $((online / 3600)) $((online % 3600 / 60)) $((online % 60)))
load=$(awk -v s="$online" 'BEGIN { printf "%3.2f%%", s * 100 / (2 * 86400) }')
# Both totals are 1,288,902 bytes.
{
  printf '\xB3 Gesamt erhalten:     1.3M \xB3  Gesamt Sessions:    4  \xB3 Zeit online: %s \xB3\r\n' "$hms"
  printf '\xB3 Gesamt gesendet:     1.3M \xB3                         \xB3 Auslastung :%9s \xB3\r\n' "$load"
} >expected-summary.txt
grep -a 'Gesamt ge\|Gesamt erh' zelto.out >summary.txt
same_bytes summary.txt expected-summary.txt "summary"
grep -aq '2:9999/3' zelto.out && { echo "the refused call was booked"; fail=1; }

# binkdlogstat: "addr  in-OK in-fail out-OK out-fail KB-sent KB-recv ...";
# its KBytes are bytes / 1024, cut. A refused call ("connection to ...
# failed") is no session for either program; binkdlogstat still lists the
# called node, with nothing in its columns.
"$logstat" A/binkd.log B/binkd.log >logstat.txt 2>&1
check_logstat() {  # address, sessions, bytes sent, bytes received
  local got want
  got=$(awk -v a="$1" '$1 == a { print $2 + $3 + $4 + $5, $6, $7 }' logstat.txt)
  want="$2 $(($3 / 1024)) $(($4 / 1024))"
  [ "$got" = "$want" ] || { echo "binkdlogstat $1: '$got', expected '$want'"; cat logstat.txt; fail=1; }
}
check_logstat 2:9999/1 2 $sentByB $sentByA
check_logstat 2:9999/2 2 $sentByA $sentByB
check_logstat 2:9999/3 0 0 0
total=$(awk '$1 == "Total" { print $2 + $3 + $4 + $5 }' logstat.txt)
[ "$total" = 4 ] || { echo "binkdlogstat total sessions '$total'"; fail=1; }
finish
