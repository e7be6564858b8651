#!/bin/bash
# A week of a binkd node in daily operation, with real binkd instances on
# 127.0.0.1 and the log rotated as Debian's logrotate does it (rotate 4,
# compress, delaycompress: binkd -> binkd.1 -> binkd.2.gz ...), here every
# second day so that one week spans every kind of file. zelto reads the whole
# set through one pattern (MAILERLOG A/log/binkd*), and for every day of the week
# its -Y report (run the morning after) and its --date report must show what
# was exchanged that day; its binkd section must agree with binkdlogstat.
#
# Node A 2:9999/1 is the node whose log is read. Every day at 10:00 A polls B
# (2:9999/2): one file each way. From day 1 at 10:10 on, A has mail for D
# (2:9999/4), whose port nobody listens on: one call in vain a day. At 11:00 A serves: on days 2, 4 and 6 C (2:9999/3)
# calls without the password A expects; on days 3 and 6 B calls with a file;
# on day 5 B calls with a wrong password.
. "$(dirname "$0")/binkd_common.sh"

free_ports 4
portA=$base portB=$((base + 1)) portC=$((base + 2)) portD=$((base + 3))

binkd_config A binkd.cfg 2:9999/1 $portA log/binkd "node 2:9999/2@fidonet -4 127.0.0.1:$portB testpw - -" \
  "node 2:9999/3@fidonet -4 127.0.0.1:$portC cpw - -" "node 2:9999/4@fidonet -4 127.0.0.1:$portD - - -"
binkd_config B binkd.cfg 2:9999/2 $portB log/binkd "node 2:9999/1@fidonet -4 127.0.0.1:$portA testpw - -"
binkd_config B wrong.cfg 2:9999/2 $portB log/binkd "node 2:9999/1@fidonet -4 127.0.0.1:$portA testpw,,wrongpw - -"
binkd_config C binkd.cfg 2:9999/3 $portC log/binkd "node 2:9999/1@fidonet -4 127.0.0.1:$portA - - -"

binkd_day=  # the fake start times carry their day
serve() {  # node, fake start
  local before i
  before=$(cat "$1/log/binkd" 2>/dev/null | grep -c 'servmgr listen on')
  binkd_at "$2" -s "$1/binkd.cfg" >/dev/null 2>&1 &
  server=$!
  server_log="$1/log/binkd"
  for i in $(seq 100); do
    [ "$(cat "$1/log/binkd" 2>/dev/null | grep -c 'servmgr listen on')" -gt "$before" ] && return 0
    sleep 0.1
  done
  echo "binkd server $1 did not start"
  exit 1
}
poll() {  # node, config, remote address, fake start
  (binkd_at "$4" -p -P "$3" "$1/$2" >/dev/null 2>&1)
}
file_of() {  # node, name, size: a file of random bytes, queued in a .flo
  head -c "$3" /dev/urandom >"$1/files/$2"
  echo "$work/$1/files/$2"
}
# logrotate with rotate 4, compress, delaycompress; gzip keeps the time
# stamp of the file it compresses.
rotate() {
  rm -f A/log/binkd.4.gz
  [ -e A/log/binkd.3.gz ] && mv A/log/binkd.3.gz A/log/binkd.4.gz
  [ -e A/log/binkd.2.gz ] && mv A/log/binkd.2.gz A/log/binkd.3.gz
  [ -e A/log/binkd.1 ] && gzip -9 A/log/binkd.1 && mv A/log/binkd.1.gz A/log/binkd.2.gz
  mv A/log/binkd A/log/binkd.1
}

# The sizes of the files of day i (all between 1,000 and 999,999 bytes).
sizeA() { echo $((1000 * $1 + 11)); }   # A to B at 10:00
sizeB() { echo $((2000 * $1 + 22)); }   # B to A at 10:00
sizeC() { echo $((3000 * $1 + 33)); }   # B to A at 11:00, days 3 and 6
odd() { [ $(($1 % 2)) -eq 1 ]; }
c_calls() { [ "$1" = 2 ] || [ "$1" = 4 ] || [ "$1" = 6 ]; }
b_calls() { [ "$1" = 3 ] || [ "$1" = 6 ]; }

for i in 1 2 3 4 5 6 7; do
  day=2026-12-$(printf %02d $((6 + i)))
  file_of A "a$i.bin" "$(sizeA $i)" >A/outb/270f0002.flo
  file_of B "b$i.bin" "$(sizeB $i)" >B/outb/270f0001.flo
  serve B "$day 10:00:00"
  poll A binkd.cfg 2:9999/2 "$day 10:00:05"
  stop_server
  if odd $i; then
    printf 'hello\r\n' >A/files/hello.txt
    echo "$work/A/files/hello.txt" >A/outb/270f0004.flo
    poll A binkd.cfg 2:9999/4 "$day 10:10:00"
  fi
  serve A "$day 11:00:00"
  c_calls $i && poll C binkd.cfg 2:9999/1 "$day 11:00:05"
  if b_calls $i; then
    file_of B "c$i.bin" "$(sizeC $i)" >B/outb/270f0001.flo
    poll B binkd.cfg 2:9999/1 "$day 11:00:10"
  fi
  [ $i = 5 ] && poll B wrong.cfg 2:9999/1 "$day 11:00:15"
  stop_server
  cmp -s "A/files/a$i.bin" "B/inb/a$i.bin" && cmp -s "B/files/b$i.bin" "A/inb/b$i.bin" ||
    { echo "day $i: binkd did not exchange the files"; exit 1; }
  if b_calls $i; then cmp -s "B/files/c$i.bin" "A/inb/c$i.bin" || { echo "day $i: no file c"; exit 1; }; fi
  case $i in 2|4|6) rotate ;; esac
done
# After the week: binkd.3.gz (days 1-2), binkd.2.gz (3-4), binkd.1 (5-6) and
# binkd (7). A second name of binkd.1 must not make it count twice.
ln A/log/binkd.1 A/log/binkd.1.link
ls A/log/binkd.3.gz A/log/binkd.2.gz A/log/binkd.1 A/log/binkd >/dev/null || { echo "rotation went wrong"; ls -l A; exit 1; }
grep -q 'connection to 2:9999/4@fidonet failed' A/log/binkd || { echo "no refused call in the log"; exit 1; }
zcat A/log/binkd.2.gz | grep -q 'incorrect password' || { echo "no failed password in the log"; exit 1; }
if [ -n "${ZELTO_KEEP_LOGS:-}" ]; then  # for the fixtures: the week's logs as written
  mkdir -p "$ZELTO_KEEP_LOGS"
  { zcat A/log/binkd.3.gz A/log/binkd.2.gz; cat A/log/binkd.1 A/log/binkd; } >"$ZELTO_KEEP_LOGS/week-A.log"
  cp B/log/binkd "$ZELTO_KEEP_LOGS/week-B.log"
  cp C/log/binkd "$ZELTO_KEEP_LOGS/week-C.log"
fi

# zelto must see the files' real modification times: they give the order.
export NO_FAKE_STAT=1
printf 'MAILER BINKD\nBINKDSTATISTIK\nMAILERLOG A/log/binkd*\n' >zelto.cfg

vt() {  # the width-5 volume text of a byte count below 1,000,000
  if [ "$1" -lt 1000 ]; then printf '%5db' "$1"; else printf '%5dk' $(($1 / 1000)); fi
}
section_row() {  # name, in OK, in failed, out OK, out failed, unreached, files in, out, bytes in, out, cps
  printf '\xB3 %-15s \xB3%4d%5d\xB3%4d%5d\xB3%8d\xB3%4d%5d\xB3%s%s\xB3%7d\xB3\r\n' \
    "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8" "$(vt "$9")" "$(vt "${10}")" "${11}"
}

for i in 1 2 3 4 5 6 7; do
  dd=$(printf %02d $((6 + i)))
  day=2026-12-$dd
  # What was exchanged with B that day, as A sees it.
  inOkB=0 inFailB=0 filesInB=1 bytesInB=$(sizeB $i)
  b_calls $i && { inOkB=1; filesInB=2; bytesInB=$((bytesInB + $(sizeC $i))); }
  [ $i = 5 ] && inFailB=1
  sessionsB=$((1 + inOkB + inFailB))
  # binkdlogstat on the lines of that day of the whole rotated set.
  for f in A/log/binkd.3.gz A/log/binkd.2.gz A/log/binkd.1 A/log/binkd; do zcat -f "$f"; done |
    grep "^. $dd Dec " | "$logstat" >logstat-$i.txt 2>&1
  stat_cps() { awk -v a="$1" '$1 == a { printf "%d", $10 }' logstat-$i.txt; }
  stat_row() { awk -v a="$1" '$1 == a { print $2, $3, $4, $5, $6, $7, $8, $9 }' logstat-$i.txt; }
  want="$inOkB $inFailB 1 0 $(($(sizeA $i) / 1024)) $((bytesInB / 1024)) 1 $filesInB"
  [ "$(stat_row 2:9999/2)" = "$want" ] || { echo "day $i: binkdlogstat 2:9999/2 '$(stat_row 2:9999/2)', exchanged '$want'"; fail=1; }

  {
    section_row 2:9999/2 $inOkB $inFailB 1 0 0 $filesInB 1 $bytesInB "$(sizeA $i)" "$(stat_cps 2:9999/2)"
    c_calls $i && section_row 2:9999/3 0 1 0 0 0 0 0 0 0 0
    # Once A has mail for D, every run of A's client calls D in vain (on odd
    # days the explicit poll finds D held after the failed call at 10:00).
    section_row 2:9999/4 0 0 0 0 1 0 0 0 0 0
  } >expected-section-$i.txt
  for run in Y date; do
    if [ $run = Y ]; then
      faketime -f "2026-12-$(printf %02d $((7 + i))) 06:00:00" "$zelto" -Y -out >console.txt 2>&1
    else
      faketime -f '2026-12-15 12:00:00' "$zelto" --date "$day" -out >console.txt 2>&1
    fi
    rc=$?
    [ $rc = 0 ] || { echo "day $i -$run: exit code $rc"; cat console.txt; fail=1; }
    [ -f zelto.out ] || { echo "day $i -$run: no report"; fail=1; continue; }
    # Node rows: sessions and volumes (positions 65-79) per node.
    got=$(grep -a '^2:9999/' zelto.out | cut -b 1-15,65-79)
    want=$(printf '%-15s%3d%s%s' 2:9999/2 $sessionsB "$(vt $bytesInB)" "$(vt "$(sizeA $i)")"
           c_calls $i && printf '\n%-15s%3d%s%s' 2:9999/3 1 "$(vt 0)" "$(vt 0)")
    [ "$got" = "$want" ] || { echo "day $i -$run: node rows"; echo "$got" | cat -A; echo "$want" | cat -A; fail=1; }
    total=$((sessionsB + $(c_calls $i && echo 1 || echo 0)))
    grep -aq "Gesamt Sessions: $(printf %4d $total) " zelto.out ||
      { echo "day $i -$run: not $total sessions"; grep -a 'Gesamt Sessions' zelto.out; fail=1; }
    grep -a $'^\xB3 2:9999/' zelto.out >section.txt
    same_bytes section.txt expected-section-$i.txt "day $i -$run: binkd section"
    # The files were read oldest first, each once.
    [ "$(grep -a 'Lese Mailer-Logdatei' console.txt | sed 's/.*Logdatei: //' | tr -d '\033' | tr '\n' ' ')" = \
      "A/log/binkd.3.gz A/log/binkd.2.gz A/log/binkd.1 A/log/binkd " ] ||
      { echo "day $i -$run: files read"; cat console.txt; fail=1; }
  done
done
finish
