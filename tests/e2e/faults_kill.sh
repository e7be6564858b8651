#!/bin/bash
# The process killed (SIGKILL) at random moments of a run that writes a large
# report and many mail files into a node that already holds packets and
# messages of the same names: afterwards the inbound holds no partial *.pkt,
# the netmail directory no partial *.msg, no file that was there has changed,
# and the previous report survives as zelto.out or zelto.old. Every other run
# starts from the state a quiet day leaves (only zelto.old): there a complete
# report, the previous or the new one, is in place at every instant. The
# temporary files that the killed runs left behind, gathered in one node
# beside user files with similar names, are removed by a later normal run,
# which keeps the user files.
# Usage: faults_kill.sh <path-to-zelto> <fixtures-dir>
# ZELTO_KILLS sets the number of kills (220 by default).
. "$(dirname "$0")/lib.sh"
# Hundreds of runs: the plain build's are enough.
plain_build_only
kills=${ZELTO_KILLS:-220}
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$faketime_lib" ] || skip "needs libfaketime"
needs "$mailcheck" "$loggen"
make_work zelto-kill
bad() { echo "FAIL: kill $kill: $*"; fail=1; }

# 400 nodes make a report of some 35 kB; 40 echo areas and 20 netmail
# entries make the posting take a while.
"$loggen" --dialect bink --last 2026-12-16 --days 1 --sessions 1200 --nodes 400 --seed 5 --size 2M \
  -o "$work/bink.log" || exit 1
{
  printf 'SYSOP Hans Muster\nMAILER BINK\nMAILERLOG %s ! Modem\nLINEAUSWERTUNG\n' "$work/bink.log"
  printf 'INBOUNDDIR in\nNETMAILDIR net\nORIGIN Testknoten\n'
  for i in $(seq 40); do printf 'ECHOAREA STATISTIK.%d @ 2:2448/9999\n' "$i"; done
  for i in $(seq 20); do printf 'ANNAME 2:2448/9999 # Sysop %d @ 2:2448/%d\n' "$i" "$i"; done
} >"$work/zelto.cfg"

# run DIR: the program at the fixed instant, in the background; the clock
# library is preloaded directly, so that $! is the program itself.
run() {
  (cd "$1" && LD_PRELOAD=$faketime_lib FAKETIME='2026-12-16 14:07:33' exec "$zelto" >/dev/null 2>&1) &
}

# A reference run gives the files that a node already holds: two of its
# packets (their names are the ones the next run draws first) and messages.
mkdir -p "$work/ref/in" "$work/ref/net"
cp "$work/zelto.cfg" "$work/ref/"
run "$work/ref"
wait $!
# The time of a whole run, measured on a second one, with warm caches.
rm -rf "$work/ref2" && cp -r "$work/ref" "$work/ref2" && rm -f "$work"/ref2/in/* "$work"/ref2/net/*
start=$(date +%s%N)
run "$work/ref2"
wait $!
duration=$((($(date +%s%N) - start) / 1000000))
"$mailcheck" "$work/ref/zelto.out" "$work"/ref/in/* "$work"/ref/net/* || exit 1
mkdir -p "$work/seed/in" "$work/seed/net"
cp $(ls "$work"/ref/in/*.pkt | head -n 2) "$work/seed/in/"
cp "$work/ref/net/2.msg" "$work/seed/net/1.msg"
cp "$work/ref/net/2.msg" "$work/ref/net/3.msg" "$work/seed/net/"
printf 'previous report\r\n' >"$work/seed/zelto.out"
seeded=$(cd "$work/seed" && find . -type f | sort | xargs sha256sum)
# After a quiet day the last report was moved aside: only zelto.old is there.
cp -r "$work/seed" "$work/quiet"
mv "$work/quiet/zelto.out" "$work/quiet/zelto.old"
echo "a whole run takes ${duration} ms; $kills kills at random moments of a run"

# Where the left-overs of all killed runs are gathered, by directory.
after=$work/after
mkdir -p "$after/in" "$after/net"
leftovers=0

# The node in $dir after a kill, started from $seed: mail files complete, the
# seeded ones untouched, the previous report kept, a new one only complete;
# the killed run's temporary files are kept for the clean-up run at the end.
check_node() {
  # Mail files: every one complete; the seeded ones untouched.
  for f in "$dir"/in/*.pkt "$dir"/net/*.msg; do
    [ -e "$f" ] && { "$mailcheck" "$f" || bad "partial $(basename "$f")"; }
  done
  while read -r sum file; do
    [ -e "$dir/$file" ] || { bad "$file is gone"; continue; }
    [ "$(sha256sum <"$dir/$file" | cut -d' ' -f1)" = "$sum" ] || bad "$file was overwritten"
  done < <(grep -v ' ./zelto.out$' <<<"$seeded")
  # The previous report, and a new one only when complete. After a quiet
  # day the previous report may go once the new one is in place.
  previous=$(printf 'previous report\r\n')
  if [ "$(cat "$dir/zelto.out" 2>/dev/null)" != "$previous" ]; then
    if [ "$(cat "$dir/zelto.old" 2>/dev/null)" != "$previous" ]; then
      [ $seed = quiet ] && [ -e "$dir/zelto.out" ] || bad "the previous report is lost ($seed)"
    fi
    [ ! -e "$dir/zelto.out" ] || "$mailcheck" "$dir/zelto.out" || bad "partial report"
  fi
  for sub in . in net; do
    for f in "$dir/$sub"/.zelto-*.tmp; do
      [ -e "$f" ] && mv "$f" "$after/$sub/" && leftovers=$((leftovers + 1))
    done
  done
}

# Kills at each step of the report's rotation, from both starting states: a
# preloaded shim ends the process (SIGKILL) just before or just after the
# first rename or removal whose target is KILL_NAME.
cat >"$work/shim.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void Step(const char* op, const char* path, const char* when) {
  const char* wantOp = getenv("KILL_OP");
  const char* name = getenv("KILL_NAME");
  const char* wantWhen = getenv("KILL_WHEN");
  if (!wantOp || !name || !wantWhen || strcmp(op, wantOp) || strcmp(when, wantWhen)) return;
  size_t n = strlen(name), length = strlen(path);
  if (length >= n && strcmp(path + length - n, name) == 0) kill(getpid(), SIGKILL);
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))
int rename(const char* from, const char* to) {
  Step("rename", to, "before");
  int result = REAL("rename", int (*)(const char*, const char*))(from, to);
  Step("rename", to, "after");
  return result;
}
int remove(const char* path) {
  Step("remove", path, "before");
  int result = REAL("remove", int (*)(const char*))(path);
  Step("remove", path, "after");
  return result;
}
int unlink(const char* path) {
  Step("remove", path, "before");
  int result = REAL("unlink", int (*)(const char*))(path);
  Step("remove", path, "after");
  return result;
}
C
command -v cc >/dev/null && cc -shared -fPIC -o "$work/shim.so" "$work/shim.c" -ldl ||
  { echo "FAIL: the kill shim does not build"; exit 1; }
steps=0
for seed in seed quiet; do
  for step in "rename zelto.old" "rename zelto.out" "remove zelto.old"; do
    for when in before after; do
      dir="$work/node"
      rm -rf "$dir"
      cp -r "$work/$seed" "$dir"
      cp "$work/zelto.cfg" "$dir/"
      (cd "$dir" && KILL_OP=${step% *} KILL_NAME=${step#* } KILL_WHEN=$when \
        LD_PRELOAD="$faketime_lib $work/shim.so" FAKETIME='2026-12-16 14:07:33' exec "$zelto" >/dev/null 2>&1) &
      pid=$!
      wait "$pid" 2>/dev/null
      rc=$?
      rm -f "/dev/shm/faketime_shm_$pid" "/dev/shm/sem.faketime_sem_$pid"
      kill="$seed, $when $step"
      [ $rc = 137 ] && steps=$((steps + 1))
      check_node
    done
  done
done
echo "$steps runs killed at a step of the report's rotation"
[ "$steps" -ge 6 ] || { echo "FAIL: only $steps runs reached a rotation step"; fail=1; }

posting=0
quiet_new=0
finished=0
killed_runs=0
# Until the wanted number of runs was killed; a run that ends before its
# kill is checked too, and shortens the window the kills are drawn from.
for ((kill = 1; killed_runs < kills && kill <= 4 * kills; kill++)); do
  dir="$work/node"
  rm -rf "$dir"
  seed=seed
  [ $((kill % 2)) = 0 ] && seed=quiet
  cp -r "$work/$seed" "$dir"
  cp "$work/zelto.cfg" "$dir/"
  run "$dir"
  pid=$!
  sleep "$(awk -v ms=$((RANDOM * 32768 + RANDOM)) -v d="$duration" 'BEGIN { printf "%.3f", (ms % (d + 1)) / 1000 }')"
  # A run that ended before its kill is checked all the same.
  killed=1
  if kill -KILL "$pid" 2>/dev/null; then
    killed_runs=$((killed_runs + 1))
  else
    killed=0
    finished=$((finished + 1))
    duration=$((duration * 4 / 5 + 1))
  fi
  wait "$pid" 2>/dev/null
  # The clock library keeps a shared-memory segment and a semaphore named
  # after the process; a killed process cannot remove them, and a later
  # faketime process that gets the same pid would find them taken.
  rm -f "/dev/shm/faketime_shm_$pid" "/dev/shm/sem.faketime_sem_$pid"
  check_node
  [ $seed = quiet ] && [ $killed = 1 ] && [ -e "$dir/zelto.out" ] && quiet_new=$((quiet_new + 1))
  [ $killed = 1 ] && [ "$(ls "$dir/in" "$dir/net" | grep -c '\.\(pkt\|msg\)$')" -gt 5 ] && posting=$((posting + 1))
  [ $fail -eq 0 ] || break
done
echo "$killed_runs kills checked ($posting of them while mail was being posted, $quiet_new after a quiet day's rotation with the new report in place); $finished runs had ended before their kill"
# A normal run removes the left-overs of the killed runs (their processes are
# gone) and keeps user files whose names merely look temporary.
cp "$work/zelto.cfg" "$after/"
printf 'user\n' | tee "$after/zelto.out.tmp" "$after/in/1.tmp" "$after/net/2.msg.tmp" "$after/.zelto-notes.tmp" >/dev/null
run "$after"
wait $!
rm -f "/dev/shm/faketime_shm_$!" "/dev/shm/sem.faketime_sem_$!"
left=$(find "$after" -name '.zelto-*-*-*.tmp' | wc -l)
echo "$leftovers temporary files of killed runs gathered; $left remain after a normal run"
[ "$left" = 0 ] || { echo "FAIL: left-overs of killed runs remain: $(find "$after" -name '.zelto-*-*-*.tmp' | head -n 3)"; fail=1; }
for f in zelto.out.tmp in/1.tmp net/2.msg.tmp .zelto-notes.tmp; do
  [ "$(cat "$after/$f" 2>/dev/null)" = user ] || { echo "FAIL: user file $f was removed or changed"; fail=1; }
done
"$mailcheck" "$after/zelto.out" || { echo "FAIL: the clean-up run wrote no good report"; fail=1; }
[ $fail -ne 0 ] || [ "$killed_runs" -ge "$kills" ] || { echo "FAIL: only $killed_runs of $kills runs were killed"; fail=1; }
finish
