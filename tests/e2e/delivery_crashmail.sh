#!/bin/bash
# Posting end to end, checked with a real tosser: zelto analyses a BINK log
# at a fixed instant and posts its report as an echomail packet and a stored
# netmail; crashmail then tosses a copy of the packet into the echo area and
# scans the netmail directory, and both messages must arrive as written.
# Usage: delivery_crashmail.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
node=$fixtures/delivery/node
needs faketime crashmail
# crashmail keeps paths in short buffers: a short temporary path.
make_work cm

# MSGIDs of the two messages of the node's first run: the Unix time of
# 15 Dec 2026 14:07:33 CET (1797340053) in hex, and the next serial.
echoId=6b213b95
netId=6b213b96

# --- zelto ------------------------------------------------------------------
mkdir "$work/z" "$work/z/in" "$work/z/net"
cp "$node/zelto.cfg" "$node/bink.log" "$work/z/"
(cd "$work/z" && faketime -f '2026-12-15 14:07:33' "$zelto" >console.txt 2>&1)
rc=$?
[ $rc -eq 13 ] || { echo "zelto exit code $rc, expected 13"; fail=1; }
[ "$(ls -A "$work/z/in")" = "$echoId.pkt" ] || { echo "inbound holds: $(ls -A "$work/z/in")"; fail=1; }
[ "$(ls -A "$work/z/net")" = "2.msg" ] || { echo "netmail holds: $(ls -A "$work/z/net")"; fail=1; }
[ "$(grep -c 'Stati an: ' "$work/z/zelto.log")" = 2 ] || { echo "run log lacks the posted entries"; fail=1; }
[ $fail -eq 0 ] || exit 1

# --- crashmail configuration --------------------------------------------------
cm=$work/c
mkdir "$cm" "$cm/in" "$cm/out" "$cm/tmp" "$cm/loc" "$cm/net" "$cm/bad" "$cm/stat"
cat >"$cm/cm.prefs" <<EOF
SYSOP "Hans Muster"
LOGFILE "$cm/cm.log"
LOGLEVEL 6
DUPEFILE "$cm/dupes" 200
DUPEMODE BAD
INBOUND "$cm/in"
OUTBOUND "$cm/out"
TEMPDIR "$cm/tmp"
CREATEPKTDIR "$cm/tmp"
PACKETDIR "$cm/out"
STATSFILE "$cm/stats"
DEFAULTZONE 2
AKA 2:2448/9999.0
DOMAIN "FidoNet"
NODE 2:2448/1.0 "" ""
ROUTE "*:*/*.*" "2:2448/1.0" 2:2448/9999.0
NETMAIL "NETMAIL" 2:2448/9999.0 MSG "$cm/net"
AREA "BAD" 2:2448/9999.0 MSG "$cm/bad"
AREA "STATISTIK" 2:2448/9999.0 MSG "$cm/stat"
EOF
crash() { (cd "$cm" && timeout 60 crashmail SETTINGS "$cm/cm.prefs" "$@" >>"$cm/console.txt" 2>&1); }

# A text field of a stored message header, up to its NUL (crashmail leaves
# whatever its buffer held behind the NUL).
field() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null | tr '\000' '\n' | head -n 1; }

# --- echomail: toss a copy of the packet from a directory of local packets ----
cp "$work/z/in/$echoId.pkt" "$cm/loc/"
crash TOSSDIR "$cm/loc" NOSECURITY
if grep -q '^!' "$cm/cm.log"; then echo "crashmail complained:"; grep '^!' "$cm/cm.log"; fail=1; fi
[ -z "$(ls -A "$cm/bad")" ] || { echo "a message went to BAD"; fail=1; }
[ -z "$(ls -A "$cm/loc")" ] || { echo "packet left untossed: $(ls -A "$cm/loc")"; fail=1; }
message=$cm/stat/2.msg
if [ ! -f "$message" ]; then
  echo "no message in the echo area: $(ls -A "$cm/stat")"; cat "$cm/cm.log"; exit 1
fi
[ "$(field "$message" 0 36)" = $'J\x81rgen M\x81ller' ] || { echo "sender differs"; fail=1; }
[ "$(field "$message" 36 36)" = "Alle" ] || { echo "receiver differs"; fail=1; }
[ "$(field "$message" 72 72)" = "MailerSession-Statistik vom 15.12.26 Uhr 14:07:33" ] ||
  { echo "subject differs"; fail=1; }
# The message text as crashmail filed it: our control lines, the report with
# CR line ends (box drawing and all) and the Origin line; the AREA line and
# SEEN-BY are the tosser's business and the PATH line behind is its own.
{
  printf '\001MSGID: 2:2448/9999.1 %s\r\001CHRS: IBMPC 2\r' "$echoId"
  tr -d '\n' <"$work/z/zelto.out"
  printf '\r * Origin: Testknoten K\x94ln (2:2448/9999.1)\r'
} >"$work/echo-text.expected"
tail -c +191 "$message" | head -c "$(stat -c %s "$work/echo-text.expected")" >"$work/echo-text.actual"
same_bytes "$work/echo-text.actual" "$work/echo-text.expected" "echomail text"

# --- netmail: crashmail scans the netmail directory and routes our message ----
cp "$work/z/net/2.msg" "$cm/net/"
: >"$cm/cm.log"
crash SCAN
grep -q 'Exporting message #2 from "J.rgen M.ller" to "Point Sysop" at 2:2448/1\.7$' "$cm/cm.log" ||
  { echo "crashmail did not read the netmail's addresses"; cat "$cm/cm.log"; fail=1; }
packet=$(ls "$cm"/out/*.out 2>/dev/null | head -n 1)
if [ -z "$packet" ]; then
  echo "no netmail packet in the outbound"; fail=1
else
  # Packed message header: type 2, origin node 9999, destination node 1,
  # origin net 2448, destination net 2448; the points travel in FMPT and TOPT.
  header=$(od -A n -t x1 -j 58 -N 10 "$packet" | tr -d ' \n')
  [ "$header" = "02000f27010090099009" ] || { echo "routed message header differs: $header"; fail=1; }
  for line in 'INTL 2:2448/1 2:2448/9999' "MSGID: 2:2448/9999 $netId" 'PID: Zelto/2 V0.03i' 'TOPT 7' 'FMPT 1'; do
    tr '\r\001' '\n\n' <"$packet" | grep -q -x -F "$line" || { echo "routed message lacks '$line'"; fail=1; }
  done
fi
finish
