#!/bin/bash
# Generated binkd logs, whose sessions overlap and whose lines interleave by
# pid: zelto books exactly the generated sessions of the analysed day, and
# binkdlogstat, the log analyser that comes with binkd, counts the same
# sessions per node.
# Usage: binkd_loggen.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
logstat=/usr/sbin/binkdlogstat
needs "$loggen" "$logstat" faketime
export TZ=UTC
make_work zelto-binkd-loggen
cd "$work" || exit 1

# Three days of 1000 sessions over 40 nodes, filled with refused calls up to
# 6 MiB; sessions of up to a few minutes overlap their neighbours.
"$loggen" --dialect binkd --last 2026-12-15 --days 3 --sessions 1000 --nodes 40 --seed 3 \
  --size 6M -o binkd.log || bad "generator failed"
printf 'MAILER BINKD\nMAILERLOG binkd.log\n' >zelto.cfg
faketime -f '2026-12-15 23:59:59' "$zelto" -OUT >/dev/null
sessions=$(grep -a -o 'Gesamt Sessions: *[0-9]*' zelto.out | grep -o '[0-9]*$')
[ "$sessions" = 1000 ] || bad "report counts '$sessions' sessions, not 1000"
nodes=$(grep -a -c -E '^[0-9]+:[0-9]+/[0-9]+ ' zelto.out)
[ "$nodes" = 40 ] || bad "report has '$nodes' node rows, not 40"
awk '/\] (incoming|outgoing) session with/ { open[$5]++ } END { for (p in open) if (open[p] > 1) exit 1 }' \
  binkd.log || bad "a pid opens two sessions"
overlapping=$(awk '
  / 15 Dec / && /\] (incoming|outgoing) session with/ { open++; if (open > 1) n++ }
  / 15 Dec / && /\] done \(/ { open-- }
  END { print n + 0 }' binkd.log)
[ "$overlapping" -gt 0 ] || bad "no session of the day overlaps another"

# binkdlogstat reads every line of a log, so it gets the analysed day alone.
# Its rows: address, in OK, in failed, out OK, out failed, ...; a node that
# was only called in vain has a row of zeros, and zelto none.
grep -a ' 15 Dec ' binkd.log >day.log
"$logstat" day.log | awk '$1 ~ /^[0-9]+:[0-9]+\/[0-9]+$/ && $2 + $3 + $4 + $5 > 0 {
  print $1, $2 + $3 + $4 + $5 }' | sort >logstat-counts.txt
grep -a -E '^[0-9]+:[0-9]+/[0-9]+ ' zelto.out |
  awk '{ print $1, substr($0, 65, 3) + 0 }' | sort >zelto-counts.txt
[ "$(wc -l <zelto-counts.txt)" = 40 ] || bad "zelto lists $(wc -l <zelto-counts.txt) nodes"
cmp -s logstat-counts.txt zelto-counts.txt ||
  { bad "per-node sessions differ from binkdlogstat"; diff logstat-counts.txt zelto-counts.txt; }
finish
