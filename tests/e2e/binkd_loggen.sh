#!/bin/bash
# Generated binkd logs, whose sessions overlap and whose lines interleave by
# pid: zelto books exactly the generated sessions of the analysed day, and
# binkdlogstat, the log analyser that comes with binkd, counts the same
# sessions per node.
# Usage: binkd_loggen.sh <path-to-zelto> <fixtures-dir>
set -u
zelto=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
loggen=$(dirname "$zelto")/zelto-loggen
logstat=/usr/sbin/binkdlogstat
[ -x "$loggen" ] && [ -x "$logstat" ] && command -v faketime >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TZ=UTC LC_ALL=C
# faketime preloads its library; a sanitizer build must accept that.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# Three days of 1000 sessions over 40 nodes, filled with refused calls up to
# 6 MiB; sessions of up to a few minutes overlap their neighbours.
"$loggen" --dialect binkd --last 2026-12-15 --days 3 --sessions 1000 --nodes 40 --seed 3 \
  --size 6M -o binkd.log || fail "generator failed"
printf 'MAILER BINKD\nMAILERLOG binkd.log\n' >zelto.cfg
faketime -f '2026-12-15 23:59:59' "$zelto" -OUT >/dev/null
sessions=$(grep -a -o 'Gesamt Sessions: *[0-9]*' zelto.out | grep -o '[0-9]*$')
[ "$sessions" = 1000 ] || fail "report counts '$sessions' sessions, not 1000"
nodes=$(grep -a -c -E '^[0-9]+:[0-9]+/[0-9]+ ' zelto.out)
[ "$nodes" = 40 ] || fail "report has '$nodes' node rows, not 40"
awk '/\] (incoming|outgoing) session with/ { open[$5]++ } END { for (p in open) if (open[p] > 1) exit 1 }' \
  binkd.log || fail "a pid opens two sessions"
overlapping=$(awk '
  / 15 Dec / && /\] (incoming|outgoing) session with/ { open++; if (open > 1) n++ }
  / 15 Dec / && /\] done \(/ { open-- }
  END { print n + 0 }' binkd.log)
[ "$overlapping" -gt 0 ] || fail "no session of the day overlaps another"

# binkdlogstat reads every line of a log, so it gets the analysed day alone.
# Its rows: address, in OK, in failed, out OK, out failed, ...; a node that
# was only called in vain has a row of zeros, and zelto none.
grep -a ' 15 Dec ' binkd.log >day.log
"$logstat" day.log | awk '$1 ~ /^[0-9]+:[0-9]+\/[0-9]+$/ && $2 + $3 + $4 + $5 > 0 {
  print $1, $2 + $3 + $4 + $5 }' | sort >logstat-counts.txt
grep -a -E '^[0-9]+:[0-9]+/[0-9]+ ' zelto.out |
  awk '{ print $1, substr($0, 65, 3) + 0 }' | sort >zelto-counts.txt
[ "$(wc -l <zelto-counts.txt)" = 40 ] || fail "zelto lists $(wc -l <zelto-counts.txt) nodes"
cmp -s logstat-counts.txt zelto-counts.txt ||
  { fail "per-node sessions differ from binkdlogstat"; diff logstat-counts.txt zelto-counts.txt; }
exit $status
