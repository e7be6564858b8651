#!/bin/bash
# The report end to end on a node with one Xenia line: file transfers add up
# per session, a failed session is dropped at the next begin line, and a
# caller without a usable address is booked as "Unbekannt".
# Usage: report_xenia.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime iconv
make_work zelto-report
report=$fixtures/report

node=$work/node
mkdir "$node" && cp -r "$report/xenia/logs" "$report/xenia/zelto.cfg" "$node/"
(cd "$node" && faketime -f '2026-12-15 14:07:33' "$zelto" -OUT >console.txt 2>&1)
rc=$?
[ $rc -eq 0 ] || { echo "exit code $rc"; fail=1; }
same_report "$node/zelto.out" "$report/expected/xenia-today.txt"
finish
