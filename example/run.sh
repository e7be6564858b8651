#!/bin/sh
# Builds zelto and runs it on the example node directory.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DZELTO_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)"
cd "$top/example"
"$top/build/zelto" -OUT
