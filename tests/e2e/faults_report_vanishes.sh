#!/bin/bash
# The report file disappears between its writing and the posting, or another
# user (who owns the report directory) puts a link to a secret file in its
# place: a preloaded shim does so just as the first mail file is created in
# the inbound or netmail directory. Posting sends the report this run wrote,
# held in memory: every message is complete and carries that report, never
# the secret; no temporary file is left.
# Usage: faults_report_vanishes.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
node=$fixtures/delivery/node
needs faketime cc "$mailcheck"
make_work zelto-vanish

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

static int done;

// At the first file created in the directory SWAP_IN: zelto.out goes, and
// with SWAP_TO set, a link to that file takes its place.
static void Count(const char* path, int flags) {
  const char* in = getenv("SWAP_IN");
  if (done || !in || !(flags & O_CREAT) || strncmp(path, in, strlen(in)) != 0) return;
  done = 1;
  unlink("zelto.out");
  if (getenv("SWAP_TO")) symlink(getenv("SWAP_TO"), "zelto.out");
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
cc -shared -fPIC -o "$work/shim.so" "$work/shim.c" -ldl || skip "the shim does not build"

printf 'SECRET of root\r\n' >"$work/secret"
# directory of the first mail file | link target ("" removes the report)
cases="in/|
in/|$work/secret
net/|$work/secret"

while IFS='|' read -r swapIn swapTo; do
  name="report swapped at $swapIn for '$swapTo'"
  dir="$work/$RANDOM"
  mkdir -p "$dir/in" "$dir/net"
  cp "$node/bink.log" "$dir/"
  sed -e 's/^ECHOAREA .*/ECHOAREA STATISTIK @ 2:2448\/9999\nECHOAREA STATS.MORE @ 2:2448\/9999/' \
      -e 's/ !-1$//' "$node/zelto.cfg" >"$dir/zelto.cfg"
  (cd "$dir" && SWAP_IN=$swapIn SWAP_TO=$swapTo LD_PRELOAD="$work/shim.so" \
    faketime -f '2026-12-15 14:07:33' "$zelto" >console.txt 2>err.txt)
  rc=$?
  if [ -n "$swapTo" ]; then [ -L "$dir/zelto.out" ]; else [ ! -e "$dir/zelto.out" ]; fi ||
    bad "the shim did not swap the report"
  [ "$rc" = 13 ] || bad "exit code $rc, expected 13: $(cat "$dir/err.txt")"
  [ "$(ls -A "$dir/in" | grep -c '\.pkt$')" = 2 ] || bad "inbound holds $(ls -A "$dir/in")"
  [ "$(ls -A "$dir/net" | grep -c '\.msg$')" = 1 ] || bad "netmail holds $(ls -A "$dir/net")"
  [ -z "$(ls -A "$dir/in" "$dir/net" | grep '\.tmp$')" ] || bad "temporary files left"
  for f in "$dir"/in/* "$dir"/net/*; do
    "$mailcheck" "$f" || bad "malformed $f"
    grep -q -a 'SECRET' "$f" && bad "$f carries the secret"
    grep -q -a 'MailerSessions ermittelt am Dienstag, den 15 Dezember 2026, 14:07:33' "$f" ||
      bad "$f lacks the report"
  done
  ! grep -q 'Dateifehler' "$dir/zelto.log" || bad "run log: $(cat "$dir/zelto.log")"
done <<<"$cases"
finish
