# Shared by the tests that run real binkd instances on 127.0.0.1 (sourced,
# with the test's own arguments, after lib.sh): finds binkd, binkdlogstat and
# libfaketime (the test is skipped without them), makes the work directory and
# enters it, and stops the serving binkd only once every session it began is
# logged.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=UTC

binkd=$(command -v binkd || echo /usr/sbin/binkd)
logstat=/usr/sbin/binkdlogstat
needs "$binkd" "$logstat" faketime perl
# binkd runs under libfaketime itself (not under the faketime wrapper, which
# forks): timeout's child is then binkd, and stopping timeout stops binkd.
libfaketime=
for f in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -e "$f" ] && { libfaketime=$f; break; }
done
[ -n "$libfaketime" ] || skip "needs libfaketime"

make_work zb
server=
server_log=  # the log of the node that serves now
stop_server() {
  [ -n "$server" ] || return 0
  # The caller's binkd ends before the answering one has logged its session's
  # done line; on a loaded machine that line comes later still. Wait until
  # every session the server began has its done line, then stop it.
  local i opened closed
  for i in $(seq 100); do
    opened=$(grep -c 'session with' "$server_log" 2>/dev/null)
    closed=$(grep -c '] done (' "$server_log" 2>/dev/null)
    [ "${opened:-0}" -le "${closed:-0}" ] && break
    sleep 0.1
  done
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=
}
trap 'stop_server; [ -n "${KEEP:-}${ZELTO_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
cd "$work" || exit 1

# binkd_config NODE CONFIG ADDRESS PORT LOG NODE-LINE...: NODE/CONFIG, the
# configuration of a binkd node at ADDRESS that listens on 127.0.0.1:PORT and
# calls from there, logs into NODE/LOG, holds a node for an hour after one
# failed call, and knows the given node lines; with its outbound, its two
# inbounds and NODE/files for what it sends.
binkd_config() {
  local name=$1 cfg=$2 address=$3 port=$4 log=$5
  shift 5
  mkdir -p "$name/outb" "$name/inb" "$name/insecure" "$name/files" "$(dirname "$name/$log")"
  {
    echo "domain fidonet $work/$name/outb 2"
    echo "address $address@fidonet"
    echo "sysname \"Test node $name\""
    echo "sysop \"Sysop $name\""
    echo "location \"Loopback\""
    echo "nodeinfo TCP,BINKP"
    echo "listen 127.0.0.1:$port"
    echo "bindaddr 127.0.0.1"
    echo "log $work/$name/$log"
    echo "loglevel 4"
    echo "conlog 0"
    echo "try 1"
    echo "hold 1h"
    echo "inbound $work/$name/inb"
    echo "inbound-nonsecure $work/$name/insecure"
    printf '%s\n' "$@"
  } >"$name/$cfg"
}

# Sets base to the first of COUNT free ports in a row on 127.0.0.1.
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_ports() {  # count
  local try i
  for try in $(seq 20); do
    base=$((20000 + RANDOM % 40000))
    for i in $(seq 0 $(($1 - 1))); do port_free $((base + i)) || continue 2; done
    return 0
  done
  skip "no free ports"
}

# binkd_at START ARGS...: runs binkd with its clock started at START, a time
# of binkd_day ("HH:MM:SS"), or a whole "YYYY-MM-DD HH:MM:SS" when binkd_day
# is empty; meant for a background job or a subshell (it execs).
binkd_day=2026-12-16
binkd_at() {
  local start=$1
  shift
  exec timeout 60 env LD_PRELOAD="$libfaketime" FAKETIME="@${binkd_day:+$binkd_day }$start" \
    "$binkd" "$@"
}

# serve NODE START: NODE's binkd serves from START on (NODE/binkd.cfg, its log
# NODE/binkd.log); returns once it listens.
serve() {
  # The background job execs timeout, so $! is timeout's own pid.
  binkd_at "$2" -s "$1/binkd.cfg" >/dev/null 2>&1 &
  server=$!
  server_log="$1/binkd.log"
  for i in $(seq 100); do
    grep -q 'servmgr listen on' "$1/binkd.log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "binkd server $1 did not start"
  exit 1
}
