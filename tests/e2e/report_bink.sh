#!/bin/bash
# The report end to end on a node with two BinkleyTerm lines and a third line
# whose log is missing: the report of today with and without the line tables,
# the report of yesterday (-Y), two runs in a row, and a day without sessions.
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

# The expected reports are kept as UTF-8 text with LF line ends, so that they
# read as the layout in review; the report file itself is code page 437 with
# CR LF line ends and no line end after the tearline.
for name in bink-today bink-today-nolines bink-yesterday; do
  iconv -f UTF-8 -t CP437 "$fixtures/expected/$name.txt" | sed 's/$/\r/' | head -c -2 \
    >"$work/$name.out"
done

node=$work/node
setup() {  # a fresh node directory with the given configuration
  rm -rf "$node" && mkdir "$node"
  cp -r "$fixtures/bink/logs" "$node/" && cp "$fixtures/bink/$1" "$node/zelto.cfg"
}
run_at() {  # instant, switches...
  (cd "$node" && faketime -f "$1" "$zelto" -OUT "${@:2}" >console.txt 2>&1)
  local rc=$?
  [ $rc -eq 0 ] || { echo "run at $1 $*: exit code $rc"; fail=1; }
}
same() {  # file in the node directory, expected report
  if ! cmp "$node/$1" "$work/$2.out"; then
    echo "$1 differs from $2:"
    diff <(iconv -f CP437 -t UTF-8 "$node/$1" | tr -d '\r'; echo) "$fixtures/expected/$2.txt"
    fail=1
  fi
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

exit $fail
