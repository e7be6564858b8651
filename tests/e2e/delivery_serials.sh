#!/bin/bash
# MSGID serials never repeat on a node: two runs within the same second and a
# run one second later each draw serials of their own, and the packets are
# named after them. Each serial is the later of the clock (the Unix time in
# hex) and the node's last serial plus one, kept beside the report.
# Usage: delivery_serials.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
node=$fixtures/delivery/node
needs faketime
make_work zelto-serials
mkdir "$work/in" "$work/net"
cp "$node/zelto.cfg" "$node/bink.log" "$work/"

# run TIME: one run at 15 Dec 2026 TIME; prints the MSGIDs of the packet and
# the message it posted.
run() {
  (cd "$work" && rm -f in/* net/* && faketime -f "2026-12-15 $1" "$zelto" >out.txt 2>err.txt </dev/null)
  local rc=$?
  [ "$rc" = 13 ] || bad "run at $1: exit code $rc: $(cat "$work/err.txt")"
  local packet=$(ls "$work/in")
  local echo=$(grep -a -o $'\x01MSGID: [^\r]*' "$work/in/$packet" | cut -d' ' -f3)
  [ "$packet" = "$echo.pkt" ] || bad "run at $1: packet $packet carries MSGID $echo"
  echo "$echo $(grep -a -o $'\x01MSGID: [^\r]*' "$work/net/2.msg" | cut -d' ' -f3)"
}

# 14:07:33 CET is 1797340053 = 0x6b213b95.
[ "$(run 14:07:33)" = "6b213b95 6b213b96" ] || bad "first run"
[ "$(run 14:07:33)" = "6b213b97 6b213b98" ] || bad "second run in the same second"
[ "$(run 14:07:34)" = "6b213b99 6b213b9a" ] || bad "a run one second later reused a serial"
[ "$(cat "$work/.zelto.serial")" = 6b213b9a ] || bad "state: $(cat "$work/.zelto.serial")"
# Ten minutes on the clock is ahead again.
[ "$(run 14:17:33)" = "6b213ded 6b213dee" ] || bad "a later run does not follow the clock"

# A damaged state is a warning: serials follow the clock, the run posts.
echo 'not a serial' >"$work/.zelto.serial"
[ "$(run 14:27:33)" = "6b214045 6b214046" ] || bad "damaged state"
grep -qx "zelto: cannot read the last MSGID serial from './.zelto.serial': holds no serial (eight hex digits); serials follow the clock" "$work/err.txt" ||
  bad "no warning: $(cat "$work/err.txt")"
finish
