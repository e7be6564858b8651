# What every whole-program test needs, sourced with the test's own arguments
# (<path-to-zelto> <fixtures-dir>, as ctest passes them):
#   zelto, build, fixtures, source_dir   absolute paths of the binary, its build
#                                        directory, the fixtures and the tree;
#   mailcheck, loggen                    the test tools built beside zelto;
#   TZ=Europe/Berlin, LC_ALL=C           a test may set its own after sourcing;
#   fail=0                               the verdict, which `finish` exits with.
# The helpers: skip, needs, plain_build_only, make_work, bad, same_bytes,
# same_report, find_as_nobody, finish.
set -u
zelto=$(realpath "$1")
build=$(dirname "$zelto")
fixtures=$(realpath "${2:-.}")
source_dir=$(dirname "$(dirname "$fixtures")")
mailcheck=$build/zelto-mailcheck
loggen=$build/zelto-loggen
export TZ=Europe/Berlin LC_ALL=C
# faketime preloads its library ahead of a sanitizer build's runtime, which
# that runtime refuses unless told that the order is harmless.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fail=0

# skip REASON: the test cannot run here (ctest counts exit code 77 as skipped).
skip() {
  echo "skipped: $*"
  exit 77
}

# needs TOOL...: skips the test unless every tool is there; a name with a "/"
# is an executable file (zelto-mailcheck, zelto-loggen), any other a command.
needs() {
  local tool
  for tool; do
    if [[ $tool == */* ]]; then
      [ -x "$tool" ] || skip "needs $(basename "$tool")"
    else
      command -v "$tool" >/dev/null || skip "needs $tool"
    fi
  done
}

# plain_build_only: the heavy tests run in the plain build; the sanitizer
# build, which shares the source tree, skips them.
plain_build_only() {
  if grep -q '^ZELTO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    skip "run by the plain build"
  fi
}

# make_work [PREFIX]: a fresh directory $work under /tmp, named PREFIX.XXXXXX
# (a short prefix where a tool keeps paths in short buffers), removed when the
# test ends unless KEEP is set.
make_work() {
  work=$(mktemp -d "/tmp/${1:-zelto}.XXXXXX") || exit 1
  trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
}

# bad MESSAGE: one failure, named after the case in $name when there is one.
bad() {
  echo "FAIL: ${name:+$name: }$*"
  fail=1
}

# same_bytes GOT EXPECTED WHAT: GOT must hold EXPECTED's bytes; otherwise both
# are shown with their control bytes made visible.
same_bytes() {
  cmp -s "$1" "$2" && return 0
  bad "$3 differs"
  echo "--- got ($1):"
  cat -A "$1"
  echo "--- expected ($2):"
  cat -A "$2"
  return 1
}

# same_report GOT EXPECTED: the report file GOT must hold the bytes of the
# expected report EXPECTED. Expected reports are kept as UTF-8 text with LF
# line ends, so that they read as the layout in review; the report file is
# code page 437 with CR LF line ends and no line end after the tearline. A
# difference is shown as the difference of the two texts.
same_report() {
  cmp -s "$1" <(iconv -f UTF-8 -t CP437 "$2" | sed 's/$/\r/' | head -c -2) && return 0
  bad "$1 differs from $(basename "$2")"
  diff <(iconv -f CP437 -t UTF-8 "$1" | tr -d '\r'; echo) "$2"
  return 1
}

# find_as_nobody: as_nobody becomes the command prefix that runs a command as
# the user nobody (for permission checks, which root passes), or stays empty
# where that is not possible (no such user, no setpriv, not root).
find_as_nobody() {
  as_nobody=
  if id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null &&
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups true 2>/dev/null; then
    as_nobody="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
  fi
}

# finish: ends the test with its verdict.
finish() {
  exit "$fail"
}
