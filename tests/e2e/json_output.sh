#!/bin/bash
# The JSON beside the report, end to end, read by another program (Python's
# json): a binkd day whose totals equal the report's figures and the bytes
# that the log holds; JSONFILE on a day without sessions; a JSONFILE that
# cannot be written; --json - alone on standard output; a node name with code
# page 437 bytes.
# Usage: json_output.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime python3
make_work zelto-json

node=$work/node
setup() {  # a fresh node directory with the configuration lines given
  rm -rf "$node" && mkdir "$node"
  printf '%s\n' "$@" >"$node/zelto.cfg"
}
run_at() {  # instant, arguments...: exit code in $rc, stdout and stderr kept
  (cd "$node" && faketime -f "$1" "$zelto" "${@:2}" >stdout.txt 2>stderr.txt)
  rc=$?
}
# check PYTHON-CODE: runs the code with `day` the parsed JSON of $node/day.json
# and `report` the report's text; each failed assert is one failure.
check() {
  python3 - "$node" <<EOF || bad "JSON check failed"
import json, re, sys
node = sys.argv[1]
day = json.load(open(node + "/day.json", encoding="utf-8"))
report = open(node + "/zelto.out", encoding="cp437").read() if "${2:-}" == "report" else ""
$1
EOF
}

# --- A binkd day (16 Dec, the real log binkd-A.log): one outgoing session
# with 2:9999/2 that received testB.bin (54321 bytes) and sent testA.bin
# (12345) and hello.txt (14), "S/R: 2/1 (12359/54321 bytes)"; one incoming
# session of 2:9999/2 with a wrong password (failed, 0/0 bytes); one call to
# 2:9999/3 that reached nobody. The report rounds the bytes to 54k and 12k.
name="binkd day"
setup 'MAILER BINKD' 'MAILERLOG binkd.log ! Leitung' 'LINEAUSWERTUNG' 'BINKDSTATISTIK' \
  'SYSOP Test Sysop' 'ECHOAREA STATS @ 2:9999/1'
grep -v '^;;' "$fixtures/binkd/binkd-A.log" >"$node/binkd.log"
touch -d '2026-12-16 15:00' "$node/binkd.log"
run_at '2026-12-17 09:00:00' -OUT -Y --json day.json
[ "$rc" -eq 0 ] || bad "exit code $rc"
check '
s = day["summary"]
# The exact bytes of the log.
assert s["bytesReceived"] == 54321 and s["bytesSent"] == 12345 + 14, s
assert s["sessions"] == 2 and s["onlineSeconds"] == 0 and s["lines"] == 1, s
assert day["span"] == {"kind": "day", "key": "2026-12-16", "firstDate": "2026-12-16",
    "lastDate": "2026-12-16", "start": "2026-12-16T00:00:00+01:00",
    "end": "2026-12-17T00:00:00+01:00", "complete": False}, day["span"]
assert day["node"] == {"address": "2:9999/1", "sysop": "Test Sysop", "origin": ""}, day["node"]
assert day["sections"] == ["nodes", "lines", "inOut", "binkd", "summary"], day["sections"]
# Both sessions began at 14:45:10 and 14:45:14, in the cell around 15:00.
assert day["nodes"] == [{"name": "2:9999/2", "sessions": 2, "bytesReceived": 54321,
    "bytesSent": 12359, "halfHours": [{"slot": "15:00", "in": 1, "out": 1}]}], day["nodes"]
assert day["lines"][0]["name"] == "LEITUNG" and day["lines"][0]["sessions"] == 2
t = day["binkd"]["total"]
assert (t["inOk"], t["inFailed"], t["outOk"], t["outFailed"], t["unreached"]) == (0, 1, 1, 0, 1), t
assert (t["filesReceived"], t["filesSent"], t["bytesReceived"], t["bytesSent"]) == (1, 2, 54321, 12359), t
assert [n["address"] for n in day["binkd"]["nodes"]] == ["2:9999/2", "2:9999/3"]
# The report shows the same figures, rounded as its volumes are.
def volume(n):
    return "%db" % n if n < 1000 else "%dk" % (n // 1000) if n < 1000000 else "%.1fM" % (n / 1e6)
def shown(label):
    return re.search(label + r"\s+(\S+)", report).group(1)
assert shown("Gesamt erhalten:") == volume(s["bytesReceived"]) == "54k"
assert shown("Gesamt gesendet:") == volume(s["bytesSent"]) == "12k"
assert int(shown("Gesamt Sessions:")) == s["sessions"]
h, m, sec = map(int, re.search(r"Zeit online: (\d+):(\d\d):(\d\d)", report).groups())
assert h * 3600 + m * 60 + sec == s["onlineSeconds"]
row = re.search(r"^2:9999/2 .*\u2502\s*(\d+)\s+(\S+)\s+(\S+)$", report, re.M).groups()
assert row == (str(day["nodes"][0]["sessions"]), volume(54321), volume(12359)), row
' report
[ "$(stat -c %a "$node/day.json")" = 644 ] || bad "mode $(stat -c %a "$node/day.json")"

# --- The week of that day from the history the -Y run recorded: the same
# exact figures, with the week's days.
name="week"
run_at '2026-12-17 09:00:00' -OUT --week 2026-12-16 --json day.json
[ "$rc" -eq 0 ] || bad "exit code $rc"
check '
assert day["span"]["kind"] == "week" and day["span"]["key"] == "2026-W51", day["span"]
assert day["span"]["start"] == "2026-12-14T00:00:00+01:00", day["span"]
assert day["span"]["end"] == "2026-12-21T00:00:00+01:00", day["span"]
assert day["sections"][-1] == "comparison", day["sections"]
p = day["period"]
assert p["recordedDays"] == [{"date": "2026-12-16", "sessions": 2, "bytesReceived": 54321,
    "bytesSent": 12359}], p["recordedDays"]
assert p["missingDays"] == ["2026-12-14", "2026-12-15", "2026-12-17", "2026-12-18",
    "2026-12-19", "2026-12-20"], p["missingDays"]
assert p["comparison"]["total"]["now"] == {"sessions": 2, "bytesReceived": 54321,
    "bytesSent": 12359}, p["comparison"]
assert day["summary"]["bytesReceived"] == 54321 and day["summary"]["bytesSent"] == 12359
'

# --- JSONFILE on a day without sessions: written with zeros, the report
# rotated aside as on every quiet day.
name="quiet day"
setup 'MAILER BINKD' 'MAILERLOG binkd.log' 'SYSOP Test Sysop' 'JSONFILE day.json'
: >"$node/binkd.log"
umask 077
run_at '2026-12-20 10:00:00' -OUT
umask 022
[ "$rc" -eq 0 ] || bad "exit code $rc"
[ "$(stat -c %a "$node/day.json")" = 644 ] || bad "mode $(stat -c %a "$node/day.json")"
check '
assert day["span"]["key"] == "2026-12-20", day["span"]
assert day["nodes"] == [] and "lines" not in day, day
assert day["summary"] == {"sessions": 0, "bytesReceived": 0, "bytesSent": 0,
    "onlineSeconds": 0, "lines": 1, "utilisationPercent": 0.0}, day["summary"]
'

# --- A JSONFILE that cannot be written: exit 1 and the reason on standard
# error; the report is still written and posted.
name="unwritable"
setup 'MAILER BINKD' 'MAILERLOG binkd.log' 'SYSOP Test Sysop' 'JSONFILE missing/day.json' \
  'INBOUNDDIR in' 'ECHOAREA STATS @ 2:9999/1'
mkdir "$node/in"
grep -v '^;;' "$fixtures/binkd/binkd-A.log" >"$node/binkd.log"
touch -d '2026-12-16 15:00' "$node/binkd.log"
run_at '2026-12-17 09:00:00' -Y
[ "$rc" -eq 1 ] || bad "exit code $rc, not 1"
grep -qxF "zelto: cannot write JSON file 'missing/day.json': No such file or directory" \
  "$node/stderr.txt" || bad "no reason on standard error: $(cat "$node/stderr.txt")"
[ -s "$node/zelto.out" ] || bad "no report"
ls "$node"/in/*.pkt >/dev/null 2>&1 || bad "nothing posted"

# --- --json -: standard output holds the JSON and nothing else.
name="standard output"
setup 'MAILER BINKD' 'MAILERLOG binkd.log' 'SYSOP Test Sysop'
grep -v '^;;' "$fixtures/binkd/binkd-A.log" >"$node/binkd.log"
touch -d '2026-12-16 15:00' "$node/binkd.log"
run_at '2026-12-17 09:00:00' -OUT -Y --json -
[ "$rc" -eq 0 ] || bad "exit code $rc"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); assert d["summary"]["bytesReceived"] == 54321' \
  "$node/stdout.txt" || bad "standard output is not the JSON alone: $(head -c 300 "$node/stdout.txt")"
[ -s "$node/zelto.out" ] || bad "no report"

# --- A node name with code page 437 bytes: the BINK reader upper-cases the
# log line (0x81, u umlaut, becomes 0x9A, U umlaut); 0xFF is the no-break
# space. The JSON holds them as UTF-8, and the line name of the
# configuration too (0x84, a umlaut, upper-cased to 0x8E).
name="code page 437"
setup 'MAILER BINK' "$(printf 'MAILERLOG line.log ! K\x84fer')" 'SYSOP Test'
printf '%s\n' '+ 14 Dec 10:00:00.00 BINK begin, BT/2 2.60XE' \
  "  14 Dec 10:01:00.00 BINK 'CONNECT 33600/ARQ'" \
  '* 14 Dec 10:01:05.00 BINK System: Test (2:1/2@fidonet)' \
  '  14 Dec 10:02:00.00 BINK Received: 1/7K Sent: 0/0K Total: 1/7K CPS: 100' \
  "$(printf '* 14 Dec 10:02:00.00 BINK Seconds: 55  Tariff: 0  Fee: 0  RFee: 0  System: M\x81LLER\xff@fidonet')" \
  >"$node/line.log"
touch -d '2026-12-14 12:00' "$node/line.log"
run_at '2026-12-15 09:00:00' -OUT -Y --json day.json
[ "$rc" -eq 0 ] || bad "exit code $rc"
python3 -c 'open(__import__("sys").argv[1], "rb").read().decode("utf-8")' "$node/day.json" ||
  bad "not UTF-8"
check '
assert [n["name"] for n in day["nodes"]] == ["M\u00dcLLER\u00a0"], day["nodes"]
assert day["summary"]["onlineSeconds"] == 55, day["summary"]
'
setup 'MAILER BINK' "$(printf 'MAILERLOG line.log ! K\x84fer')" 'LINEAUSWERTUNG' 'SYSOP Test'
printf '%s\n' '+ 14 Dec 10:00:00.00 BINK begin, BT/2 2.60XE' >"$node/line.log"
touch -d '2026-12-14 12:00' "$node/line.log"
run_at '2026-12-15 09:00:00' -OUT -Y --json day.json
check 'assert day["lines"][0]["name"] == "K\u00c4FER", day["lines"]'

finish
