#!/bin/bash
# Real binkd instances on 127.0.0.1 fail in three ways, and the failure
# section of zelto's report (BINKDSTATISTIK) names each node's reason as the
# logs say: a wrong password, a call to a port nobody listens at, a session
# cut off by a relay that closes the connection in the middle of a file. The
# counts agree with binkdlogstat where it counts; no password appears in any
# output of the run.
#
# The run: node A is 2:9999/1, node B 2:9999/2.
#  1. B serves; A polls B through a relay (python3) that passes about 20 kB
#     and then closes both connections, in the middle of A's 3 MB file: a
#     failed session on both sides ("recv: ..." or "send: ..." under "?"). A also has mail
#     for 2:9999/3, whose port nobody listens at: "connection to ... failed".
#  2. A serves; B polls A with a wrong password ("incorrect password" on A's
#     side, "rerror: Bad password" on B's).
# binkdlogstat differs where binkd 1.1 and the script disagree: it counts no
# call that reached nobody (binkd 1.1 writes "connection to ADDR failed", the
# script looks for binkd's older words), so 2:9999/3 has nothing in its
# columns there and one call that reached nobody in zelto's; and it names no
# reasons.
. "$(dirname "$0")/binkd_common.sh"
plain_build_only
needs python3

free_ports 4
portA=$base portB=$((base + 1)) portAbsent=$((base + 2)) portRelay=$((base + 3))

binkd_config A binkd.cfg 2:9999/1 $portA binkd.log \
  "node 2:9999/2@fidonet -4 127.0.0.1:$portRelay Geheim1 - -" \
  "node 2:9999/3@fidonet -4 127.0.0.1:$portAbsent - - -"
# B expects "Geheim1" from A but sends "Falsch2" when it calls A.
binkd_config B binkd.cfg 2:9999/2 $portB binkd.log "node 2:9999/1@fidonet -4 127.0.0.1:$portA Geheim1,,Falsch2 - -"

head -c 3000000 /dev/urandom >A/files/big.bin
printf '%s\n' "$work/A/files/big.bin" >A/outb/270f0002.flo
printf '%s\n' "$work/A/files/big.bin" >A/outb/270f0003.flo

# The relay: each connection to portRelay goes on to B, and both are closed
# once about 20 kB have passed.
cat >relay.py <<'PY'
import select, socket, sys
listen_port, target_port, limit = map(int, sys.argv[1:4])
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", listen_port))
server.listen(5)
while True:
    caller, _ = server.accept()
    try:
        callee = socket.create_connection(("127.0.0.1", target_port))
    except OSError:  # the test's probe, before B serves
        caller.close()
        continue
    passed = 0
    try:
        while passed < limit:
            ready, _, _ = select.select([caller, callee], [], [], 20)
            if not ready:
                break
            for side in ready:
                data = side.recv(4096)
                if not data:
                    raise EOFError
                (callee if side is caller else caller).sendall(data)
                passed += len(data)
    except (EOFError, OSError):
        pass
    caller.close()
    callee.close()
PY
python3 relay.py $portRelay $portB 20000 >relay.log 2>&1 &
relay=$!
trap 'kill $relay 2>/dev/null; stop_server; [ -n "${KEEP:-}${ZELTO_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
# Up once it takes a connection (which it closes: B does not serve yet).
for i in $(seq 100); do port_free $portRelay || break; sleep 0.1; done

poll() {  # node, fake start time, remote addresses...
  local node=$1 start=$2
  shift 2
  local polls=()
  for address; do polls+=(-P "$address"); done
  (binkd_at "$start" -p "${polls[@]}" "$node/binkd.cfg" >/dev/null 2>&1)
}

serve B 14:50:00
poll A 14:50:05 2:9999/2 2:9999/3
stop_server
serve A 14:52:00
poll B 14:52:05 2:9999/1
stop_server

# Which side notices the cut while reading and which while writing depends on
# the moment the relay closes: "recv: ..." or "send: ...", a cut-off either way.
grep -Eq '^\? .*\] (recv|send): ' A/binkd.log && grep -Eq '^\? .*\] (recv|send): ' B/binkd.log || {
  echo "the relay did not cut the session"; cat A/binkd.log B/binkd.log relay.log; exit 1
}
grep -q 'connection to 2:9999/3@fidonet failed' A/binkd.log || { echo "no refused call"; exit 1; }
grep -q 'incorrect password' A/binkd.log && grep -q 'rerror: Bad password' B/binkd.log || {
  echo "no wrong-password session"; cat A/binkd.log B/binkd.log; exit 1
}

{
  printf 'MAILER BINKD\nBINKDSTATISTIK\nHISTORY NONE\nBINKDCONFIG A/binkd.cfg\n'
  printf 'MAILERLOG A/binkd.log ! Node A\nMAILERLOG B/binkd.log ! Node B\n'
  printf 'ZELTOLOGFILE zelto.log\nJSONFILE zelto.json\n'
} >zelto.cfg
faketime -f '2026-12-16 15:00:00' "$zelto" -out >console.txt 2>stderr.txt
rc=$?
[ $rc -eq 0 ] || { echo "zelto exit code $rc"; cat console.txt stderr.txt; fail=1; }
[ -f zelto.out ] || { echo "no report"; exit 1; }

# The failure section, written by hand: per node the failed sessions each
# way, the call that reached nobody, no file completed; below the box the
# reasons (a tie in the order wrong password, ..., cut off).
bar=$'\xB3'
rule() {  # left, join, right
  local line=$1 w i=0
  for w in 17 9 9 8 9 12 7; do
    [ $i -gt 0 ] && line+=$2
    line+=$(printf '%*s' $w '' | tr ' ' $'\xC4')
    i=$((i + 1))
  done
  printf '%s%s\r\n' "$line" "$3"
}
row() {  # name, in-failed, out-failed, unreached
  printf '%s %-15s %s   0%5d%s   0%5d%s%8d%s   0    0%s    0b    0b%s      0%s\r\n' \
    "$bar" "$1" "$bar" "$2" "$bar" "$3" "$bar" "$4" "$bar" "$bar" "$bar" "$bar"
}
{
  row 2:9999/1 1 1 0
  row 2:9999/2 1 1 0
  row 2:9999/3 0 0 1
  rule $'\xC3' $'\xC5' $'\xB4'
  row Gesamt 2 2 1
  rule $'\xC0' $'\xC1' $'\xD9'
  printf '  2:9999/1       falsches Passwort 1, abgebrochen 1\r\n'
  printf '  2:9999/2       falsches Passwort 1, abgebrochen 1\r\n'
  printf '  2:9999/3       keine Verbindung 1\r\n'
  printf '\r\n'
} >expected-section.txt
awk '/^\xB3 2:9999\/1 /{on=1} on{print} on && /^\r?$/{exit}' zelto.out >section.txt
same_bytes section.txt expected-section.txt "failure section"

# The JSON holds the same reasons by node.
python3 - zelto.json <<'PY' || fail=1
import json, sys
nodes = {n.get("address"): n["reasons"] for n in json.load(open(sys.argv[1]))["binkd"]["nodes"]}
want = {"2:9999/1": {"wrongPassword": 1, "cutOff": 1},
        "2:9999/2": {"wrongPassword": 1, "cutOff": 1},
        "2:9999/3": {"noConnect": 1}}
if nodes != want:
    print("JSON reasons", nodes, "expected", want)
    sys.exit(1)
PY

# binkdlogstat: "addr in-OK in-fail out-OK out-fail KB-sent KB-recv ...".
"$logstat" A/binkd.log B/binkd.log >logstat.txt 2>&1
check_logstat() {  # address, in-OK in-fail out-OK out-fail
  local got
  got=$(awk -v a="$1" '$1 == a { print $2, $3, $4, $5 }' logstat.txt)
  [ "$got" = "$2" ] || { echo "binkdlogstat $1: '$got', expected '$2'"; cat logstat.txt; fail=1; }
}
check_logstat 2:9999/1 "0 1 0 1"
check_logstat 2:9999/2 "0 1 0 1"
check_logstat 2:9999/3 "0 0 0 0"

# No password in any output: report, console, standard error, run log, JSON.
for f in zelto.out console.txt stderr.txt zelto.log zelto.json; do
  [ -f "$f" ] || continue
  if grep -aq -e Geheim1 -e Falsch2 "$f"; then
    echo "a password in $f"
    fail=1
  fi
done
finish
