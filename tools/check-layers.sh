#!/bin/sh
# Fails when a folder includes a header of a folder above it. The layers,
# from the bottom: frame/; analysis/, report/ and delivery/ beside each other
# (report may use the statistics of analysis, which it prints; delivery may
# use the report's fixed lines, by which it finds the sections of a report
# file, and nothing else of report/); history/ beside them (report/ and
# history/ share the statistics, a period's figures, analysis/period.h, and
# the link watch's types, analysis/links.h);
# run/ on top.
# main.cpp, tests/, fuzz/ and tools/ may include anything.
cd "$(dirname "$0")/.." || exit 2
status=0

# check FOLDER ALLOWED-PATTERN: every project include of FOLDER's files must
# match the extended regular expression.
check() {
  folder=$1
  allowed=$2
  bad=$(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder"/*.h "$folder"/*.cpp 2>/dev/null |
        grep -vE "#[[:space:]]*include[[:space:]]*\"($allowed)")
  if [ -n "$bad" ]; then
    echo "check-layers: $folder/ includes a header it may not use:" >&2
    echo "$bad" >&2
    status=1
  fi
}

# check_only_frame FILE: FILE includes no project header outside frame/.
check_only_frame() {
  bad=$(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" |
        grep -vE '#[[:space:]]*include[[:space:]]*"frame/')
  if [ -n "$bad" ]; then
    echo "check-layers: $1 includes a header above frame/:" >&2
    echo "$bad" >&2
    status=1
  fi
}

check frame 'frame/'
check analysis 'frame/|analysis/'
check report 'frame/|report/|analysis/(statistics|period|links)\.h"'
check delivery 'frame/|delivery/|report/layout\.h"'
# The fixed lines must not pull the rest of report/ into delivery/.
check_only_frame report/layout.h
check history 'frame/|history/|analysis/(statistics|period|links)\.h"'
check run 'frame/|analysis/|report/|delivery/|history/|run/'

[ $status -eq 0 ] && echo "check-layers: every include points down"
exit $status
