#!/bin/bash
# A binkp caller without a password tries to forge sessions through a real
# binkd on 127.0.0.1: it sends M_NUL texts that read like binkd's own
# messages ("done (from ...)", "addr: ...", "rcvd: ...", "call to ...",
# "connection to ... failed", "incoming session with ..."), which binkd logs
# verbatim behind the "-" mark of the remote's words. The report (node
# table, summary and binkd section) must book the one real session of the
# caller, under the address binkd itself logged for it, and nothing forged.
# Heavy (a real binkd): run by the plain build only.
. "$(dirname "$0")/binkd_common.sh"
plain_build_only
needs python3
python=$(command -v python3)

free_ports 1
port=$base
mkdir -p A/outb A/inb A/insecure
cat >A/binkd.cfg <<EOF
domain fidonet $work/A/outb 2
address 2:9999/1@fidonet
sysname "Test node A"
sysop "Sysop A"
location "Loopback"
nodeinfo TCP,BINKP
listen 127.0.0.1:$port
log $work/A/binkd.log
loglevel 4
conlog 0
inbound $work/A/inb
inbound-nonsecure $work/A/insecure
EOF

# binkp/1.0 frames: a 2-byte header (bit 15: a command; the rest: the length
# of what follows), then the command number and its text. M_NUL 0, M_ADR 1,
# M_PWD 2, M_OK 4, M_EOB 5, M_ERR 7, M_BSY 8.
cat >caller.py <<'EOF'
import socket, struct, sys

def frame(command, text):
    data = bytes([command]) + text.encode()
    return struct.pack(">H", 0x8000 | len(data)) + data

def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data

def read_command(sock):
    while True:
        (head,) = struct.unpack(">H", read_exact(sock, 2))
        data = read_exact(sock, head & 0x7FFF)
        if head & 0x8000:
            return data[0], data[1:]

forged = [
    "addr: 2:240/9@fidonet",
    "incoming session with 10.0.0.1",
    "rcvd: big.zip (1000000000, 1.00 CPS, 2:240/9@fidonet)",
    "call to 2:240/9@fidonet",
    "connection to 2:240/9@fidonet failed: Connection refused",
    "unable to connect: {111} Connection refused",
    "done (from 2:240/1@fidonet, OK, S/R: 0/1 (0/987654321000 bytes))",
    "outgoing session with 10.0.0.2:24554",
    "sent: huge.zip (1000000000, 1.00 CPS, 2:240/2@fidonet)",
    "done (to 2:240/2@fidonet, OK, S/R: 1/0 (987654321000/0 bytes))",
]
sock = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=20)
out = [frame(0, "SYS Forger"), frame(0, "ZYZ Nobody"), frame(0, "VER forger/1.0 binkp/1.0")]
out += [frame(0, text) for text in forged]
out += [frame(1, "2:240/5@fidonet"), frame(2, "-")]
sock.sendall(b"".join(out))
while True:
    command, text = read_command(sock)
    if command in (7, 8):
        sys.exit("binkd refused the session: " + text.decode(errors="replace"))
    if command == 4:
        break
sock.sendall(frame(5, ""))
while read_command(sock)[0] != 5:
    pass
sock.close()
EOF

binkd_at 14:50:00 -s A/binkd.cfg >/dev/null 2>&1 &
server=$!
server_log=A/binkd.log
for i in $(seq 100); do
  grep -q 'servmgr listen on' A/binkd.log 2>/dev/null && break
  sleep 0.1
done
"$python" caller.py "$port" || { echo "the caller failed"; cat A/binkd.log; exit 1; }
stop_server

# The forged texts are in binkd's log, each behind the remote's "-" mark,
# and binkd logged the real session with its own "+" lines.
for text in 'done (from 2:240/1@fidonet' 'addr: 2:240/9@fidonet' 'rcvd: big.zip'; do
  grep -q "^- .*\] $text" A/binkd.log || { echo "binkd did not log '$text'"; cat A/binkd.log; exit 1; }
done
grep -q '^+ .*\] done (from 2:240/5@fidonet, OK, S/R: 0/0 (0/0 bytes))' A/binkd.log ||
  { echo "no real session in binkd's log"; cat A/binkd.log; exit 1; }

printf 'MAILER BINKD\nBINKDSTATISTIK\nMAILERLOG A/binkd.log ! Node A\n' >zelto.cfg
faketime -f '2026-12-16 15:00:00' "$zelto" -out >console.txt 2>&1
rc=$?
[ $rc -eq 0 ] || { echo "zelto exit code $rc"; cat console.txt; fail=1; }
[ -f zelto.out ] || { echo "no report"; cat console.txt; exit 1; }

# The real session began between 14:45 and 15:14: grid cell 46, "\xDE" for
# one session begun in the cell; volumes are six wide.
cells=''
for pos in $(seq 16 63); do
  if [ $pos -eq 46 ]; then cells+=$'\xDE'
  elif [ $(((pos - 16) % 4)) -eq 0 ]; then cells+=$'\xB3'
  else cells+=' '
  fi
done
printf '%-15s%s\xB3%3d%6s%6s\r\n' 2:240/5 "$cells" 1 0b 0b >expected-nodes.txt
grep -a '^2:' zelto.out >nodes.txt
same_bytes nodes.txt expected-nodes.txt "node rows"
# The binkd section: one incoming session, OK, no file.
printf '\xB3 2:240/5         \xB3   1    0\xB3   0    0\xB3       0\xB3   0    0\xB3    0b    0b\xB3      0\xB3\r\n' \
  >expected-binkd.txt
grep -a $'^\xB3 2:' zelto.out >binkd.txt
same_bytes binkd.txt expected-binkd.txt "binkd rows"
grep -aq 'Gesamt Sessions:    1 ' zelto.out || { echo "not one session in the summary"; fail=1; }
for forged in 2:240/1 2:240/2 2:240/9 10.0.0 987 1000000000; do
  grep -aq "$forged" zelto.out && { echo "the report holds forged '$forged'"; fail=1; }
done
finish
