#!/bin/bash
# Each complete day goes to each target once: a -Y run posts and the history
# records one posting per target with its MSGID; a second -Y run for the same
# day posts nothing, says why on the console and standard error and exits 0;
# --repost posts again under new MSGIDs; a store that cannot be used means
# posting to every target, with a warning, and the file found there is kept.
# Usage: history_posted_once.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime sqlite3
make_work zelto-posted
mkdir "$work/in" "$work/net"

# A BinkleyTerm session from hh:mm to hh:mm+1 on day "DD Dec" with node.
session() {
  printf '  %s %s:00.00 BINK '"'"'CONNECT 33600'"'"'\n' "$1" "$2"
  printf '  %s %s:05.00 BINK Received: 1/3K Sent: 1/2K Total: 2/5K CPS: 10\n' "$1" "$2"
  printf '* %s %s:01.00 BINK Seconds: 61  Tariff: 0  Fee: 0  RFee: 0  System: %s@fidonet\n' \
    "$1" "$3" "$4"
}
# The 14th is covered completely: the log begins the day before and goes on
# after it.
{
  session "13 Dec" 22:00 22:01 1:1/1
  session "14 Dec" 10:00 10:01 1:1/2
  session "14 Dec" 18:30 18:31 1:1/3
  session "15 Dec" 08:00 08:01 1:1/1
} >"$work/bink.log"
cat >"$work/zelto.cfg" <<'CFG'
MAILER BINK
MAILERLOG bink.log
INBOUNDDIR in
NETMAILDIR net
ECHOAREA SYSOP.STAT @ 2:2448/9999 !-D
ANNAME 2:2448/9999 # Sysop @ 2:2448/1
CFG

now='2026-12-15 10:00:00'
# run ARGS...: one run at $now; sets rc.
run() {
  (cd "$work" && faketime -f "$now" "$zelto" "$@" >out.txt 2>err.txt </dev/null)
  rc=$?
}
postings() {
  sqlite3 -readonly "$work/zelto.db" "SELECT report, period, target, msgid FROM posting
    ORDER BY target"
}
# The MSGID serials of the messages in in/ and net/, in name order.
msgids() {
  cat "$work"/in/*.pkt "$work"/net/*.msg | grep -a -o $'\x01MSGID: [^\r]*' | cut -d' ' -f3
}

name=first
run -Y
[ "$rc" = 13 ] || bad "exit code $rc: $(cat "$work/err.txt")"
[ "$(ls "$work/in" | wc -l) $(ls "$work/net")" = "1 2.msg" ] || bad "mail: $(ls "$work"/in "$work"/net)"
read -r -d '' first_ids < <(msgids)
echo_id=$(echo "$first_ids" | sed -n 1p)
net_id=$(echo "$first_ids" | sed -n 2p)
[ "$(postings)" = "day|2026-12-14|echo SYSOP.STAT@2:2448/9999|$echo_id
day|2026-12-14|netmail Sysop@2:2448/1|$net_id" ] || bad "posting table: $(postings)"
[ "$(sqlite3 -readonly "$work/zelto.db" "SELECT printf('%08x', value) FROM serial")" = "$net_id" ] ||
  bad "the store's serial is not the last MSGID $net_id"

name=second
run -Y
[ "$rc" = 0 ] || bad "exit code $rc: $(cat "$work/err.txt")"
[ "$(ls "$work/in" | wc -l) $(ls "$work/net")" = "1 2.msg" ] || bad "posted again: $(ls "$work"/in "$work"/net)"
[ "$(cat "$work/err.txt")" = "zelto: ECHOAREA SYSOP.STAT @ 2:2448/9999: day 2026-12-14 already posted; --repost posts it again
zelto: ANNAME 2:2448/9999 # Sysop @ 2:2448/1: day 2026-12-14 already posted; --repost posts it again" ] ||
  bad "standard error: $(cat "$work/err.txt")"
grep -q "Schon gepostet: Tag 2026-12-14 an ECHOAREA SYSOP.STAT @ 2:2448/9999 (--repost postet erneut)" \
  "$work/out.txt" || bad "console: $(cat "$work/out.txt")"

name=repost
run -Y --repost
[ "$rc" = 13 ] || bad "exit code $rc: $(cat "$work/err.txt")"
[ "$(ls "$work/in" | wc -l) $(ls "$work/net" | tr '\n' ' ')" = "2 2.msg 3.msg " ] ||
  bad "mail: $(ls "$work"/in "$work"/net)"
new_net=$(grep -a -o $'\x01MSGID: [^\r]*' "$work/net/3.msg" | cut -d' ' -f3)
[ "$(postings | wc -l)" = 2 ] || bad "posting table: $(postings)"
[ "$(postings | sed -n 2p)" = "day|2026-12-14|netmail Sysop@2:2448/1|$new_net" ] ||
  bad "the repost is not recorded: $(postings)"
echo "$first_ids" | grep -qx "$new_net" && bad "the repost reused MSGID $new_net"

name=today
run
[ "$rc" = 13 ] || bad "a run for today is limited: exit code $rc: $(cat "$work/err.txt")"

# A store that cannot be opened: every target, one warning, the file kept.
name=unreadable
if [ "$(id -u)" != 0 ]; then
  chmod 000 "$work/zelto.db"
  run -Y
  [ "$rc" = 13 ] || bad "exit code $rc: $(cat "$work/err.txt")"
  grep -qx "zelto: history 'zelto.db': earlier postings unknown; posting to every target" \
    "$work/err.txt" || bad "standard error: $(cat "$work/err.txt")"
  chmod 640 "$work/zelto.db"
fi
name=planted
mv "$work/zelto.db" "$work/kept.db"
echo 'no store of ours' >"$work/zelto.db"
run -Y
[ "$rc" = 13 ] || bad "exit code $rc: $(cat "$work/err.txt")"
[ "$(grep -c 'earlier postings unknown; posting to every target' "$work/err.txt")" = 1 ] ||
  bad "standard error: $(cat "$work/err.txt")"
[ "$(cat "$work/zelto.db")" = 'no store of ours' ] || bad "the planted file was changed"
finish
