#!/bin/sh
# Builds zelto and runs it on the example node directory: the mailer logs of
# today are made from the templates (the report covers today only), the
# report is written (-OUT: not posted) and shown, converted from code page
# 437 to UTF-8.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build-example" -DZELTO_TESTS=OFF >/dev/null
cmake --build "$top/build-example" -j"$(nproc)"
cd "$top/example"
mkdir -p logs
# The mailer stamps its lines with the day and the English month name.
day=$(LC_ALL=C date '+%d %b')
for template in templates/*.log; do
  sed "s/@DAY@/$day/" "$template" >"logs/$(basename "$template")"
done
"$top/build-example/zelto" -OUT
iconv -f CP437 -t UTF-8 zelto.out
echo
