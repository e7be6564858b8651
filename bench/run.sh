#!/bin/bash
# Benchmark of the log analysis on large generated mailer logs; run by hand:
#
#     bench/run.sh
#
# Builds zelto and zelto-loggen (RelWithDebInfo, -O2) in build-bench/,
# generates the logs once into $ZELTO_BENCH_DIR (default /var/tmp/zelto-bench;
# about 6.5 GB, reused by later runs) and measures with hyperfine, warm page
# cache:
#   1. a 1 GiB BINK log of 30 days: zelto -OUT against grep -F -c of the day
#      filter and against cat;
#   2. a 1 GiB BINK log of one day (every line analysed) against cat;
#   3. a 1 GiB binkd log of 30 days against cat;
#   4. the 30-day BINK log at 100 MiB and at 1 GiB: growth of the run time;
#   5. one day of 1,000,000 sessions over 10 nodes and over 100,000 nodes,
#      the analysis alone (HISTORY NONE in both runs);
#   5b. the day of 100,000 nodes of 5. with the history (its 100,000 node
#      rows recorded into a fresh store each run) against HISTORY NONE;
#   6. peak resident memory of zelto on the 1 GiB log (/usr/bin/time);
#   7. the binkd log against binkdlogstat, the log analyser of Debian's binkd
#      package (only when it is installed; no target);
#   8. the 1 GiB log of 1. gzip-compressed, as logrotate leaves it: zelto
#      against zcat of the same file;
#   9. the day of 100,000 nodes of 5. split into 1,000 files read through one
#      pattern, against the same lines in one file: the cost of a log grows
#      with its lines, not with files times lines;
#  10. the 1 GiB log of 1. with the history (the day recorded in zelto.db)
#      against HISTORY NONE;
#  11. --import of the 1 GiB log of 1. (all of its 30 days recorded, into a
#      fresh store each run) against the run of 2. (one day, every line
#      read);
#  12. the month report of a history of 31 days with 1,000 nodes (a month of
#      generated logs imported) against the run of 1.
# Prints the figures as ratios of wall-clock and of CPU time; the targets are
# judged on CPU time (user + system), which other load on the machine moves
# less, and the exit code is 1 when one is missed.
# ZELTO_BENCH_RUNS sets the number of timed runs per command (default 5);
# binkdlogstat takes a minute or more per run and gets ZELTO_BENCH_BINKD_RUNS
# (default 3).
set -euo pipefail
export LC_ALL=C

top=$(cd "$(dirname "$0")/.." && pwd)
work=${ZELTO_BENCH_DIR:-/var/tmp/zelto-bench}
runs=${ZELTO_BENCH_RUNS:-5}
build=$top/build-bench

for tool in cmake hyperfine /usr/bin/time awk sqlite3; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench: $tool is missing (Debian: apt-get install cmake g++ hyperfine time sqlite3)" >&2
    exit 2
  fi
done

echo "== build (RelWithDebInfo) in $build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zelto zelto-loggen >/dev/null
zelto=$build/zelto
loggen=$build/zelto-loggen

# The analysed day is a fixed past day, the last one of every log, given to
# zelto with --date; so the logs stay valid and are generated only once. Their
# directory is named after the generator's source, so a changed generator
# writes new logs (and the old ones are removed).
day=2025-11-30
filter=' 30 Nov '
version=$(cksum <"$top/tools/loggen.cpp" | awk '{print $1}')
logs=$work/logs-$version
mkdir -p "$work"
for old in "$work"/logs-*; do
  [ "$old" = "$logs" ] || [ ! -d "$old" ] || rm -rf "$old"
done
mkdir -p "$logs"

# generate NAME [--dialect D] OPTIONS...: writes $logs/NAME.log unless it is
# there already (dialect bink unless given).
generate() {
  local name=$1 dialect=bink
  shift
  if [ "${1:-}" = --dialect ]; then
    dialect=$2
    shift 2
  fi
  if [ ! -s "$logs/$name.log" ]; then
    echo "== generating $name.log"
    "$loggen" --dialect "$dialect" --last "$day" --seed 1 "$@" -o "$logs/$name.log.part"
    mv "$logs/$name.log.part" "$logs/$name.log"
  fi
  # The time stamps of a log carry no year: zelto takes the year of its last
  # lines from the file's modification time, which must be the last day's.
  touch -d "$day 23:59:59" "$logs/$name.log"
  mkdir -p "$logs/$name"
  printf 'MAILER %s\nMAILERLOG %s\n' "${dialect^^}" "$logs/$name.log" >"$logs/$name/zelto.cfg"
}

# A hub with 3,000 sessions a day with 500 nodes, filled up with modem and
# queue chatter; the 100 MiB log has the same mix at a tenth of the sessions.
generate big --days 30 --sessions 3000 --nodes 500 --size 1G
generate small --days 30 --sessions 293 --nodes 500 --size 100M
# The same hub's day, filled up to 1 GiB: every line is of the analysed day.
generate oneday --days 1 --sessions 3000 --nodes 500 --size 1G
# One day, nothing but sessions.
generate nodes10 --days 1 --sessions 1000000 --nodes 10
generate nodes100k --days 1 --sessions 1000000 --nodes 100000
# A binkd node with the hub's traffic, its sessions overlapping, filled up
# with refused calls.
generate binkd --dialect binkd --days 30 --sessions 3000 --nodes 500 --size 1G
logstat=/usr/sbin/binkdlogstat
[ -x "$logstat" ] || logstat=

# The zelto command line for log NAME, as one shell-quoted text.
zelto_command() { printf '%q -OUT --config %q --date %q' "$zelto" "$logs/$1/zelto.cfg" "$day"; }

# Before timing anything: every run must book exactly what was generated.
check() {
  local name=$1 sessions=$2 nodes=$3
  bash -c "$(zelto_command "$name")" >/dev/null
  local report=$logs/$name/zelto.out
  local got_sessions got_nodes
  got_sessions=$(grep -a -o 'Gesamt Sessions: *[0-9]*' "$report" | grep -o '[0-9]*$' || true)
  got_nodes=$(grep -a -c -E '^[0-9]+:[0-9]+/[0-9]+ ' "$report" || true)
  if [ "$got_sessions" != "$sessions" ] || [ "$got_nodes" != "$nodes" ]; then
    echo "bench: $name: zelto booked ${got_sessions:-no} sessions of ${got_nodes:-no} nodes," \
      "expected $sessions of $nodes" >&2
    exit 1
  fi
}
# The 1 GiB log compressed, read through a pattern as a rotated log is.
if [ ! -s "$logs/big.log.gz" ]; then
  echo "== compressing big.log"
  gzip -c "$logs/big.log" >"$logs/big.log.gz.part"
  mv "$logs/big.log.gz.part" "$logs/big.log.gz"
fi
# The compressed file keeps the time of the log it was made from, as gzip
# does under logrotate: that time dates the log's newest year.
touch -r "$logs/big.log" "$logs/big.log.gz"
mkdir -p "$logs/gzip"
printf 'MAILER BINK\nMAILERLOG %s\n' "$logs/big.log.gz*" >"$logs/gzip/zelto.cfg"

# The one-day log of 100,000 nodes in 1,000 files, as a pattern over a log
# rotated many times reads it: oldest first by modification time.
if [ ! -s "$logs/many/part.0999" ]; then
  echo "== splitting nodes100k.log into 1,000 files"
  mkdir -p "$logs/many"
  split -d -a 4 -n l/1000 "$logs/nodes100k.log" "$logs/many/part."
fi
base=$(date -d "$day 12:00:00" +%s)
for i in $(seq 0 999); do touch -d "@$((base + i))" "$logs/many/$(printf 'part.%04d' "$i")"; done
printf 'MAILER BINK\nMAILERLOG %s\n' "$logs/many/part.*" >"$logs/many/zelto.cfg"
# The 1 GiB log without the history that big/zelto.cfg keeps beside its report.
mkdir -p "$logs/nohistory"
printf 'MAILER BINK\nMAILERLOG %s\nHISTORY NONE\n' "$logs/big.log" >"$logs/nohistory/zelto.cfg"
# The days of 10 and of 100,000 nodes without the history, whose records
# 5b. weighs apart from the analysis.
for name in nodes10 nodes100k; do
  mkdir -p "$logs/$name-none"
  printf 'MAILER BINK\nMAILERLOG %s\nHISTORY NONE\n' "$logs/$name.log" >"$logs/$name-none/zelto.cfg"
done
# The 1 GiB log imported into a store of its own, which keeps its days
# however long ago the bench's fixed day lies.
mkdir -p "$logs/import"
printf 'MAILER BINK\nMAILERLOG %s\nHISTORY %s\nHISTORYDAYS 36600\n' "$logs/big.log" \
  "$logs/import/zelto.db" >"$logs/import/zelto.cfg"
import_command=$(printf '%q --import --config %q' "$zelto" "$logs/import/zelto.cfg")
# A month of a hub of 1,000 nodes, 3,000 sessions a day, imported once into
# a history of its 31 days; the month report is built from that alone.
month=2025-10
if [ ! -s "$logs/month.log" ]; then
  echo "== generating month.log"
  "$loggen" --dialect bink --first "$month-01" --last "$month-31" --seed 1 --sessions 3000 \
    --nodes 1000 -o "$logs/month.log.part"
  mv "$logs/month.log.part" "$logs/month.log"
fi
touch -d "$month-31 23:59:59" "$logs/month.log"
mkdir -p "$logs/month"
printf 'MAILER BINK\nMAILERLOG %s\nHISTORY %s\nHISTORYDAYS 36600\n' "$logs/month.log" \
  "$logs/month/zelto.db" >"$logs/month/zelto.cfg"
month_command=$(printf '%q --month %q -OUT --config %q' "$zelto" "$month" "$logs/month/zelto.cfg")

echo "== checking the reports"
check big 3000 500
check gzip 3000 500
check small 293 293
check oneday 3000 500
check nodes10 1000000 10
check nodes100k 1000000 100000
check nodes10-none 1000000 10
check nodes100k-none 1000000 100000
check binkd 3000 500
check many 1000000 100000
# The import records every day of the log, each with the day's sessions (the
# first and the last day too: the log begins and ends with whole days).
rm -f "$logs/import/zelto.db"
bash -c "$import_command" >/dev/null
recorded=$(sqlite3 -readonly "$logs/import/zelto.db" \
  "SELECT count(*), min(sessions), max(sessions) FROM day" 2>/dev/null || true)
if [ "$recorded" != "30|3000|3000" ]; then
  echo "bench: --import recorded days|fewest|most sessions '${recorded:-nothing}'," \
    "expected 30|3000|3000" >&2
  exit 1
fi
rm -f "$logs/month/zelto.db"
"$zelto" --import --config "$logs/month/zelto.cfg" >/dev/null
recorded=$(sqlite3 -readonly "$logs/month/zelto.db" "SELECT count(*), sum(sessions) FROM day;
  SELECT count(DISTINCT name) FROM row WHERE kind = 0" 2>/dev/null | paste -sd'|' || true)
if [ "$recorded" != "31|93000|1000" ]; then
  echo "bench: the month's history holds days|sessions|nodes '${recorded:-nothing}'," \
    "expected 31|93000|1000" >&2
  exit 1
fi
bash -c "$month_command" >/dev/null
grep -a -q 'Gesamt Sessions: *93000' "$logs/month/"*"$month"* ||
  { echo "bench: the month report does not book 93000 sessions" >&2; exit 1; }

# measure NAME COMMAND...: one hyperfine run over the commands; the medians
# and the mean CPU times land in $work/NAME.csv.
measure() {
  local name=$1 previous= arg
  shift
  # The readers below split the CSV at every comma: a command name holding
  # one (hyperfine quotes it) would shift its row's columns.
  for arg in "$@"; do
    if [ "$previous" = -n ] && [[ $arg == *,* ]]; then
      echo "bench: the command name '$arg' holds a comma" >&2
      exit 2
    fi
    previous=$arg
  done
  echo "== $name"
  hyperfine --style basic --warmup 2 --runs "$runs" --export-csv "$work/$name.csv" "$@"
}
# median COMMAND-INDEX of the last measurement (0-based), in seconds.
median() { awk -F, -v row=$(($2 + 2)) 'NR == row {print $4}' "$work/$1.csv"; }
cpu() { awk -F, -v row=$(($2 + 2)) 'NR == row {print $5 + $6}' "$work/$1.csv"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
measure day \
  -n zelto "$(zelto_command big)" \
  -n grep "grep -F -c '$filter' $(printf %q "$logs/big.log")" \
  -n cat "cat $(printf %q "$logs/big.log") >/dev/null"
measure oneday -n zelto "$(zelto_command oneday)" -n cat "cat $(printf %q "$logs/oneday.log") >/dev/null"
measure binkdcat -n zelto "$(zelto_command binkd)" -n cat "cat $(printf %q "$logs/binkd.log") >/dev/null"
measure size -n "zelto 100 MiB" "$(zelto_command small)" -n "zelto 1 GiB" "$(zelto_command big)"
measure gzip -n "zelto gzip" "$(zelto_command gzip)" \
  -n zcat "zcat $(printf %q "$logs/big.log.gz") >/dev/null"
measure nodes -n "zelto 10 nodes" "$(zelto_command nodes10-none)" \
  -n "zelto 100000 nodes" "$(zelto_command nodes100k-none)"
# A fresh store before each run of either, as the nightly run records a day
# it has not recorded before.
measure record --prepare "rm -f $(printf %q "$logs/nodes100k/zelto.db")" \
  -n "zelto 100000 nodes HISTORY NONE" "$(zelto_command nodes100k-none)" \
  -n "zelto 100000 nodes with history" "$(zelto_command nodes100k)"
measure files -n "zelto 1 file" "$(zelto_command nodes100k)" \
  -n "zelto 1000 files" "$(zelto_command many)"
measure history -n "zelto HISTORY NONE" "$(zelto_command nohistory)" \
  -n "zelto with history" "$(zelto_command big)"
# A fresh store before each run of either command, so that the two take turns.
measure import --prepare "rm -f $(printf %q "$logs/import/zelto.db")" \
  -n "zelto one day" "$(zelto_command oneday)" -n "zelto --import" "$import_command"
measure month -n "zelto 30 days" "$(zelto_command big)" -n "zelto --month" "$month_command"

# binkdlogstat reads the whole log and counts all of its 30 days; zelto reads
# the whole log too and counts the analysed day.
if [ -n "$logstat" ]; then
  echo "== binkd"
  hyperfine --style basic --warmup 0 --runs "${ZELTO_BENCH_BINKD_RUNS:-3}" \
    --export-csv "$work/binkd.csv" -n zelto "$(zelto_command binkd)" \
    -n binkdlogstat "$logstat $(printf %q "$logs/binkd.log") >/dev/null"
fi

echo "== peak resident memory"
/usr/bin/time -f %M -o "$work/rss.txt" bash -c "exec $(zelto_command big)" >/dev/null
rss_kib=$(tail -n 1 "$work/rss.txt")

# ratios NAME A B: the wall-clock and the CPU-time ratio of command A to
# command B of measurement NAME.
ratios() {
  echo "$(ratio "$(median "$1" "$2")" "$(median "$1" "$3")") $(ratio "$(cpu "$1" "$2")" "$(cpu "$1" "$3")")"
}
rss_mib=$(awk -v k="$rss_kib" 'BEGIN {printf "%.1f", k / 1024}')

# judge VALUE LIMIT: sets verdict, and status 1 when VALUE exceeds LIMIT.
status=0
judge() {
  if awk -v v="$1" -v l="$2" 'BEGIN {exit !(v <= l)}'; then
    verdict=met
  else
    verdict=MISSED
    status=1
  fi
}
# row TEXT NAME A B LIMIT: one line of the table, judged on CPU time.
row() {
  local wall cpu_ratio
  read -r wall cpu_ratio <<<"$(ratios "$2" "$3" "$4")"
  judge "$cpu_ratio" "$5"
  printf '%-40s %6s %6s   target <= %s: %s\n' "$1" "$wall" "$cpu_ratio" "$5" "$verdict"
}
echo
echo "zelto benchmark, $(date +%Y-%m-%d), $(nproc) cores, load $load_before -> $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wall: medians of $runs runs after 2 warm-up runs; CPU: mean user + system time"
echo "                                           wall    CPU"
row "1. 1 GiB BINK, 30 days: zelto / cat" day 0 2 1.6
row "   the same: zelto / grep -F -c" day 0 1 0.35
row "2. 1 GiB BINK, one day: zelto / cat" oneday 0 1 6
row "3. 1 GiB binkd, 30 days: zelto / cat" binkdcat 0 1 2
row "4. zelto 1 GiB / zelto 100 MiB" size 1 0 11
row "5. 100,000 nodes / 10 nodes" nodes 1 0 1.5
row "5b. 100,000 nodes: history / NONE" record 1 0 1.1
judge "$rss_mib" 32
printf '6. peak RSS of zelto on 1 GiB            %6s MiB      target <= 32 MiB: %s\n' \
  "$rss_mib" "$verdict"
printf '   seconds (wall): zelto %.3f, grep -F -c %.3f, cat %.3f; one day %.3f; binkd %.3f;' \
  "$(median day 0)" "$(median day 1)" "$(median day 2)" "$(median oneday 0)" "$(median binkdcat 0)"
printf ' 100 MiB %.3f; 10 nodes %.3f, 100,000 nodes %.3f\n' \
  "$(median size 0)" "$(median nodes 0)" "$(median nodes 1)"
if [ -n "$logstat" ]; then
  printf '7. 1 GiB binkd: zelto / binkdlogstat   %6s %6s   (%.3f s against %.3f s)\n' \
    "$(ratio "$(median binkd 0)" "$(median binkd 1)")" "$(ratio "$(cpu binkd 0)" "$(cpu binkd 1)")" \
    "$(median binkd 0)" "$(median binkd 1)"
else
  echo "7. 1 GiB binkd: zelto / binkdlogstat skipped, binkdlogstat is not installed (Debian package binkd)"
fi
row "8. 1 GiB gzip: zelto / zcat" gzip 0 1 1.2
row "9. one day in 1,000 files / in 1 file" files 1 0 1.5
row "10. with history / HISTORY NONE" history 1 0 1.1
row "11. --import 30 days / one day" import 1 0 1.3
row "12. month report / 1 GiB of 30 days" month 1 0 0.1
exit $status
