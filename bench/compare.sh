#!/bin/bash
# Compares two builds of zelto on the benchmark's logs, for a change that must
# not make the analysis slower; run by hand after bench/run.sh has generated
# the logs:
#
#     bench/compare.sh BEFORE-BINARY AFTER-BINARY [ROUNDS]
#
# On a machine that other work shares, separate measurements drift more than
# the differences looked for, so the runs are interleaved: each round runs
# cat, BEFORE and AFTER on the same log one after the other (the order of the
# two builds alternating), and the CPU time (user + system, from the shell's
# `times`) of each zelto run is divided by that of cat in the same round.
# Prints the median of those ratios over ROUNDS rounds (default 7) for the
# 30-day BINK log, the one-day BINK log and the 30-day binkd log (the first
# three rows of bench/run.sh), and the median of AFTER / BEFORE.
set -euo pipefail
export LC_ALL=C

if [ $# -lt 2 ]; then
  echo "usage: bench/compare.sh BEFORE-BINARY AFTER-BINARY [ROUNDS]" >&2
  exit 2
fi
before=$1
after=$2
rounds=${3:-7}
work=${ZELTO_BENCH_DIR:-/var/tmp/zelto-bench}
logs=$(ls -d "$work"/logs-* 2>/dev/null | head -n 1)
if [ -z "$logs" ] || [ ! -s "$logs/big.log" ]; then
  echo "bench: no logs in $work; run bench/run.sh first" >&2
  exit 2
fi
day=2025-11-30

# cpu COMMAND: the CPU seconds (user + system) of the command.
cpu() {
  (
    eval "$1" >/dev/null 2>&1
    times
  ) | tail -n 1 | awk '{
    total = 0
    for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
    printf "%.4f", total
  }'
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for name in big oneday binkd; do
  log=$logs/$name.log
  cfg=$logs/$name/zelto.cfg
  [ -s "$log" ] && [ -s "$cfg" ] || continue
  : >"$work/compare-$name.txt"
  for round in $(seq 1 "$rounds"); do
    c=$(cpu "cat '$log'")
    if [ $((round % 2)) -eq 1 ]; then
      b=$(cpu "'$before' -OUT --config '$cfg' --date $day")
      a=$(cpu "'$after' -OUT --config '$cfg' --date $day")
    else
      a=$(cpu "'$after' -OUT --config '$cfg' --date $day")
      b=$(cpu "'$before' -OUT --config '$cfg' --date $day")
    fi
    echo "$c $b $a" >>"$work/compare-$name.txt"
  done
  mb=$(awk '{print $2 / $1}' "$work/compare-$name.txt" | median)
  ma=$(awk '{print $3 / $1}' "$work/compare-$name.txt" | median)
  mr=$(awk '{print $3 / $2}' "$work/compare-$name.txt" | median)
  printf '%-7s CPU / cat: before %.3f, after %.3f; after / before %.3f (%d rounds)\n' \
    "$name" "$mb" "$ma" "$mr" "$rounds"
done
