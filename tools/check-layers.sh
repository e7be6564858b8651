#!/bin/sh
# Fails when a folder includes a header of a folder above it. The layers,
# from the bottom: frame/; analysis/, report/ and delivery/ beside each other
# (report may use the statistics of analysis, which it prints); run/ on top.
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

check frame 'frame/'
check analysis 'frame/|analysis/'
check report 'frame/|report/|analysis/statistics\.h"'
check delivery 'frame/|delivery/'
check run 'frame/|analysis/|report/|delivery/|run/'

[ $status -eq 0 ] && echo "check-layers: every include points down"
exit $status
