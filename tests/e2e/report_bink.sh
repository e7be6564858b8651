#!/bin/bash
# The report end to end on a node with two BinkleyTerm lines and a third line
# whose log is missing: the report of today with and without the line tables,
# the report of yesterday (-Y), two runs in a row, and a day without sessions.
# Usage: report_bink.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime iconv
make_work zelto-report
report=$fixtures/report

node=$work/node
setup() {  # a fresh node directory with the given configuration
  rm -rf "$node" && mkdir "$node"
  cp -r "$report/bink/logs" "$node/" && cp "$report/bink/$1" "$node/zelto.cfg"
}
run_at() {  # instant, switches...
  (cd "$node" && faketime -f "$1" "$zelto" -OUT "${@:2}" >console.txt 2>&1)
  local rc=$?
  [ $rc -eq 0 ] || { echo "run at $1 $*: exit code $rc"; fail=1; }
}
same() {  # file in the node directory, expected report
  same_report "$node/$1" "$report/expected/$2.txt"
}
absent() {
  [ ! -e "$node/$1" ] || { echo "$1 should not exist"; fail=1; }
}

# Today with the line tables; a first run has nothing to rotate.
setup zelto.cfg
run_at '2026-12-15 14:07:33'
same zelto.out bink-today
absent zelto.old
absent zelto.out.tmp

# A second run: the first run's report becomes the previous report.
run_at '2026-12-15 14:07:33'
same zelto.out bink-today
same zelto.old bink-today

# A day without sessions: no report, the last one is the previous report.
setup zelto.cfg
run_at '2026-12-15 14:07:33'
run_at '2026-12-20 10:00:00'
absent zelto.out
same zelto.old bink-today

# Today without the line tables.
setup zelto-nolines.cfg
run_at '2026-12-15 14:07:33'
same zelto.out bink-today-nolines

# Yesterday: the whole of 14 December, closed with the moment of the run.
setup zelto.cfg
run_at '2026-12-15 14:07:33' -Y
same zelto.out bink-yesterday

finish
