#!/bin/bash
# The report file disappears between its writing and the posting (another
# process removes it): a preloaded shim deletes zelto.out just before the
# Nth time a message writer opens it. The message in the making is removed
# and logged, with the report's name; the messages written before it stay
# complete; no temporary file is left; the exit code counts only those.
# Usage: faults_report_vanishes.sh <path-to-zelto> <fixtures-dir>
set -u
zelto=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mailcheck=$(dirname "$zelto")/zelto-mailcheck
fixtures=$2/delivery/node
command -v faketime >/dev/null || exit 77
command -v cc >/dev/null || { echo "skipped: needs cc for the shim"; exit 77; }
[ -x "$mailcheck" ] || { echo "skipped: needs zelto-mailcheck"; exit 77; }
export TZ=Europe/Berlin LC_ALL=C
work=$(mktemp -d /tmp/zelto-vanish.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The writers open the report for reading (the checks that it exists only
# look at it); the shim counts those opens.
cat >"$work/shim.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int opens;

static void Count(const char* path, int flags) {
  const char* base = strrchr(path, '/');
  base = base ? base + 1 : path;
  const char* at = getenv("VANISH_AT");
  if (at && strcmp(base, "zelto.out") == 0 && (flags & O_ACCMODE) == O_RDONLY && ++opens == atoi(at)) {
    unlink(path);
  }
}

#define SHIM(name)                                                              \
  int name(const char* path, int flags, ...) {                                  \
    va_list ap;                                                                 \
    va_start(ap, flags);                                                        \
    int mode = va_arg(ap, int);                                                 \
    va_end(ap);                                                                 \
    Count(path, flags);                                                         \
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name); \
    return real(path, flags, mode);                                             \
  }
SHIM(open)
SHIM(open64)
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
C
cc -shared -fPIC -o "$work/shim.so" "$work/shim.c" -ldl || { echo "skipped: shim does not build"; exit 77; }

# vanish_at | packets | messages | exit code
cases='1|0|0|1
2|1|0|13
3|2|0|13
4|2|1|13'

while IFS='|' read -r at packets messages code; do
  dir="$work/$at"
  mkdir -p "$dir/in" "$dir/net"
  cp "$fixtures/bink.log" "$dir/"
  sed -e 's/^ECHOAREA .*/ECHOAREA STATISTIK @ 2:2448\/9999\nECHOAREA STATS.MORE @ 2:2448\/9999/' \
      -e 's/ !-1$//' "$fixtures/zelto.cfg" >"$dir/zelto.cfg"
  (cd "$dir" && VANISH_AT=$at LD_PRELOAD="$work/shim.so" \
    faketime -f '2026-12-15 14:07:33' "$zelto" >console.txt 2>err.txt)
  rc=$?
  name="report gone at open $at"
  [ "$rc" = "$code" ] || bad "$name: exit code $rc, expected $code"
  [ "$(ls -A "$dir/in" | grep -c '\.pkt$')" = "$packets" ] || bad "$name: inbound holds $(ls -A "$dir/in")"
  [ "$(ls -A "$dir/net" | grep -c '\.msg$')" = "$messages" ] || bad "$name: netmail holds $(ls -A "$dir/net")"
  [ -z "$(ls -A "$dir/in" "$dir/net" | grep '\.tmp$')" ] || bad "$name: temporary files left"
  for f in "$dir"/in/* "$dir"/net/*; do
    [ -e "$f" ] && { "$mailcheck" "$f" || bad "$name: malformed $f"; }
  done
  missing=$((2 - packets + 1 - messages))
  [ "$(tr -d '\r' <"$dir/zelto.log" | grep -c 'Dateifehler: zelto.out$')" = "$missing" ] ||
    bad "$name: run log: $(cat "$dir/zelto.log")"
  [ "$(grep -c 'Datei zelto.out fehlt' "$dir/console.txt")" = "$missing" ] || bad "$name: console: $(cat "$dir/console.txt")"
done <<<"$cases"
exit $fail
