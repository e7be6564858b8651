#!/bin/bash
# The report end to end on a node with one Xenia line: file transfers add up
# per session, a failed session is dropped at the next begin line, and a
# caller without a usable address is booked as "Unbekannt".
set -u
zelto=$1
fixtures=$2/report
command -v faketime >/dev/null || exit 77
command -v iconv >/dev/null || exit 77
work=$(mktemp -d /tmp/zelto-report.XXXXXX)
trap 'rm -rf "$work"' EXIT
export TZ=Europe/Berlin LC_ALL=C
# faketime preloads its library; a sanitizer build must accept that.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fail=0

# Expected report: UTF-8 with LF in the fixture, code page 437 with CR LF and
# no line end after the tearline in the file.
iconv -f UTF-8 -t CP437 "$fixtures/expected/xenia-today.txt" | sed 's/$/\r/' | head -c -2 \
  >"$work/expected.out"
node=$work/node
mkdir "$node" && cp -r "$fixtures/xenia/logs" "$fixtures/xenia/zelto.cfg" "$node/"
(cd "$node" && faketime -f '2026-12-15 14:07:33' "$zelto" -OUT >console.txt 2>&1)
rc=$?
[ $rc -eq 0 ] || { echo "exit code $rc"; fail=1; }
if ! cmp "$node/zelto.out" "$work/expected.out"; then
  diff <(iconv -f CP437 -t UTF-8 "$node/zelto.out" | tr -d '\r'; echo) "$fixtures/expected/xenia-today.txt"
  fail=1
fi
exit $fail
