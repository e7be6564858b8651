#!/bin/bash
# Week reports from the history end to end: three days of logs imported, the
# last complete week reported from the store into a file named after the
# week, its totals the sums of the three day reports (sessions, time online)
# and of the stored bytes, the days it lacks named; the week of the spring
# clock change has 167 hours; the -Y run on a Monday posts the week that
# Sunday ended to the entry that takes weeks, the day to the one that takes
# days, and the week, asked for again, goes nowhere twice; without a store a
# week report fails and writes nothing.
# Usage: history_period.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime sqlite3 iconv "$mailcheck"
make_work zelto-period
node=$work/node
mkdir -p "$node/logs" "$node/in" "$work/days"

# A BinkleyTerm session on day "DD Mon" from hh:mm to hh:mm+1 (61 seconds
# online) with node, having received the given kilobytes.
session() {
  printf '  %s %s:00.00 BINK '"'"'CONNECT 33600'"'"'\n' "$1" "$2"
  printf '  %s %s:05.00 BINK Received: 1/%sK Sent: 1/2K Total: 2/3K CPS: 10\n' "$1" "$2" "$4"
  printf '* %s %s:01.00 BINK Seconds: 61  Tariff: 0  Fee: 0  RFee: 0  System: %s@fidonet\n' \
    "$1" "$3" "$5"
}
# Tuesday to Thursday of the week 50 of 2026 (7 to 13 December): the log
# begins on the Tuesday, which is so recorded only in part.
{
  session "08 Dec" 10:00 10:01 11 1:1/1
  session "08 Dec" 20:00 20:01 3 1:1/2
  session "09 Dec" 11:00 11:01 250 1:1/1
  session "10 Dec" 09:30 09:31 7 1:1/3
  session "10 Dec" 23:00 23:01 40 1:1/2
} >"$node/logs/bink.log"
touch -d '2026-12-10 23:01:30' "$node/logs/bink.log"
printf 'MAILER BINK\nMAILERLOG logs/bink.log\nLINEAUSWERTUNG\n' >"$node/zelto.cfg"
# The file of the log is dated by its modification time, which faketime
# would otherwise report as of its own clock.
export NO_FAKE_STAT=1
query() { sqlite3 -readonly "$node/zelto.db" "$1"; }

# The figures of a report's summary: sessions, time online in seconds, and
# the received and sent volume texts.
summary() {
  local text
  text=$(iconv -f CP437 -t UTF-8 "$1")
  grep -o 'Gesamt Sessions: *[0-9]*' <<<"$text" | grep -o '[0-9]*$'
  grep -o 'Zeit online: [0-9:]*' <<<"$text" | cut -d' ' -f3 |
    awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }'
  grep -o 'Gesamt erhalten: *[0-9.]*[bkM]' <<<"$text" | grep -o '[0-9.]*[bkM]$'
  grep -o 'Gesamt gesendet: *[0-9.]*[bkM]' <<<"$text" | grep -o '[0-9.]*[bkM]$'
}
# A volume as the report writes it: bytes below 1000, then whole kilobytes,
# then megabytes with one decimal.
volume() {
  awk -v n="$1" 'BEGIN { if (n < 1000) printf "%db\n", n;
    else if (n < 1000000) printf "%dk\n", int(n / 1000); else printf "%.1fM\n", n / 1000000 }'
}

name=import
(cd "$node" && faketime -f '2026-12-17 10:00:00' "$zelto" --import >/dev/null 2>stderr.txt) ||
  bad "exit code $?: $(cat "$node/stderr.txt")"
days=$(query "SELECT date, from_start, to_end FROM day ORDER BY date")
[ "$days" = "2026-12-08|0|1
2026-12-09|1|1
2026-12-10|1|1" ] || bad "days: $days"

# The last complete week on Thursday 17 December is the week 50.
name=week
(cd "$node" && faketime -f '2026-12-17 10:00:00' "$zelto" --week -OUT >console.txt 2>stderr.txt)
rc=$?
[ "$rc" = 0 ] || bad "exit code $rc: $(cat "$node/stderr.txt")"
week=$node/zelto-2026-W50.out
[ -f "$week" ] || bad "no zelto-2026-W50.out: $(ls "$node")"
grep -qF "zelto-2026-W50.out" "$node/console.txt" || bad "console: $(cat "$node/console.txt")"
[ ! -e "$node/zelto.out" ] || bad "a day report was written"

# Each day's report, from the logs, in a directory of its own without a
# history.
sessions=0 online=0
for day in 08 09 10; do
  printf 'MAILER BINK\nMAILERLOG %s\nLINEAUSWERTUNG\nHISTORY NONE\n' "$node/logs/bink.log" \
    >"$work/days/day$day.cfg"
  (cd "$work/days" && faketime -f '2026-12-17 10:00:00' "$zelto" -OUT --date "2026-12-$day" \
    --config "day$day.cfg" >/dev/null 2>&1) || bad "day report of the $day.: exit code $?"
  read -r -d '' s o _ < <(summary "$work/days/day$day.out")
  sessions=$((sessions + s)) online=$((online + o))
done
[ "$sessions" = 5 ] && [ "$online" = 305 ] || bad "the day reports: $sessions sessions, $online s"
received=$(query "SELECT sum(bytes_received) FROM day WHERE date BETWEEN '2026-12-07' AND '2026-12-13'")
sent=$(query "SELECT sum(bytes_sent) FROM day WHERE date BETWEEN '2026-12-07' AND '2026-12-13'")
got=$(summary "$week" | tr '\n' ' ')
expected="$sessions $online $(volume "$received") $(volume "$sent") "
[ "$got" = "$expected" ] || bad "week summary '$got', expected '$expected'"
text=$(iconv -f CP437 -t UTF-8 "$week" | tr -d '\r')
grep -qx ' *Nicht erfasst: 07\.12\.26, 11\.12\.26-13\.12\.26' <<<"$text" ||
  bad "the missing days are not named"
grep -qx ' *Nur teilweise erfasst: 08\.12\.26' <<<"$text" || bad "the partial day is not named"

# The week of the spring clock change lost an hour at 2:00 on its Sunday.
name=spring
spring=$work/spring
mkdir -p "$spring/logs"
{
  session "24 Mar" 10:00 10:01 5 1:1/1
  session "25 Mar" 10:00 10:01 5 1:1/2
} >"$spring/logs/bink.log"
touch -d '2026-03-25 10:01:30' "$spring/logs/bink.log"
cp "$node/zelto.cfg" "$spring/"
(cd "$spring" && faketime -f '2026-04-01 10:00:00' "$zelto" --import >/dev/null 2>&1 &&
  faketime -f '2026-04-01 10:00:00' "$zelto" --week 2026-03-25 -OUT >/dev/null 2>stderr.txt) ||
  bad "exit code $?: $(cat "$spring/stderr.txt")"
grep -qax ' *Woche 13/2026, 7 Tage, 167 Stunden'$'\r' "$spring/zelto-2026-W13.out" ||
  bad "no 167 hours: $(head -c 2000 "$spring/zelto-2026-W13.out" | iconv -f CP437 -t UTF-8)"

# The -Y run on Monday 14 December reports Sunday and, since Sunday ended
# the week 50, the week: each to the entry whose letters take it.
name=completed
session "13 Dec" 15:00 15:01 9 1:1/4 >>"$node/logs/bink.log"
touch -d '2026-12-13 15:01:30' "$node/logs/bink.log"
printf 'INBOUNDDIR in\nECHOAREA WEEK.STAT @ 2:240/1 !-W\nECHOAREA DAY.STAT @ 2:240/1 !-D\n' \
  >>"$node/zelto.cfg"
rm -f "$week"
(cd "$node" && faketime -f '2026-12-14 04:00:00' "$zelto" -Y >console.txt 2>stderr.txt)
rc=$?
[ "$rc" = 13 ] || bad "exit code $rc: $(cat "$node/stderr.txt")"
[ -f "$week" ] || bad "the week's report was not written"
packets=("$node"/in/*.pkt)
[ "${#packets[@]}" = 2 ] || bad "packets: ${packets[*]}"
"$mailcheck" "${packets[@]}" || bad "malformed packets"
weekly=$(grep -la 'AREA:WEEK.STAT' "${packets[@]}")
daily=$(grep -la 'AREA:DAY.STAT' "${packets[@]}")
[ -n "$weekly" ] && [ -n "$daily" ] && [ "$weekly" != "$daily" ] ||
  bad "week packet '$weekly', day packet '$daily'"
[ -n "$weekly" ] && { grep -qa 'MailerSession-Statistik Woche 50/2026' "$weekly" ||
  bad "the week packet carries no week report"; }
[ -n "$daily" ] && { ! grep -qa 'Woche' "$daily" || bad "the day packet carries a week report"; }

# The week is over: asked for again, it goes to no target a second time.
name=again
(cd "$node" && faketime -f '2026-12-14 05:00:00' "$zelto" --week >/dev/null 2>stderr.txt)
rc=$?
[ "$rc" = 0 ] || bad "exit code $rc: $(cat "$node/stderr.txt")"
grep -q 'WEEK.STAT.*week 2026-W50 already posted' "$node/stderr.txt" ||
  bad "stderr: $(cat "$node/stderr.txt")"
[ "$(ls "$node/in" | wc -l)" = 2 ] || bad "packets: $(ls "$node/in")"

# Without a store there is no week to report: an error, and nothing written.
name=nostore
bare=$work/bare
mkdir -p "$bare"
cp -r "$spring/logs" "$bare/" && printf 'MAILER BINK\nMAILERLOG logs/bink.log\n' >"$bare/zelto.cfg"
before=$(ls -A "$bare")
(cd "$bare" && faketime -f '2026-04-01 10:00:00' "$zelto" --week >/dev/null 2>stderr.txt)
rc=$?
[ "$rc" = 1 ] || bad "exit code $rc"
grep -q "^zelto: cannot open history '\(\./\)\?zelto\.db'" "$bare/stderr.txt" ||
  bad "stderr: $(cat "$bare/stderr.txt")"
rm "$bare/stderr.txt"
[ "$(ls -A "$bare")" = "$before" ] || bad "files written: $(ls -A "$bare")"

finish
