#!/bin/bash
# The HTML page of a day in a real browser: Debian's headless Chromium loads
# the page that --html wrote for the BinkleyTerm node of the report tests,
# whose logs here also hold two calls from remotes that name themselves
# "<script>" and "2:2474/1" with the code page 437 bytes 0x81 (u umlaut) and
# 0xFF (no-break space). The browser's picture of the page must not be blank,
# its document must hold the node rows and the totals, show the remote names
# as text (no script element), and every chart must be well-formed XML. The
# page needs nothing outside itself: no script, no link, no address. The
# page of those days from the history has a bar and a table row for each.
# Usage: html_page.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
plain_build_only
needs faketime python3
browser=$(command -v chromium || command -v chromium-browser) || skip "needs chromium"
make_work zelto-html
node=$work/node
mkdir "$node" && cp -r "$fixtures/report/bink/logs" "$node/" &&
  cp "$fixtures/report/bink/zelto.cfg" "$node/"
# Two calls after the fixture's last one, 13:20 and 13:30, on the second line.
printf '%s\r\n' \
  "  15 Dec 13:20:00.00 BINK 'RING'" \
  "  15 Dec 13:20:05.00 BINK 'CONNECT 33600/ARQ/V34/LAPM/V42BIS'" \
  "* 15 Dec 13:20:59.00 BINK End of WaZOO/EMSI Session." \
  "  15 Dec 13:21:00.00 BINK Received: 0/0K Sent: 0/0K Total: 0/0K CPS: 0" \
  "* 15 Dec 13:21:00.00 BINK Seconds: 60  Tariff: 0  Fee: 0  RFee: 0  System: <script>@fidonet" \
  "  15 Dec 13:30:00.00 BINK 'RING'" \
  "  15 Dec 13:30:05.00 BINK 'CONNECT 33600/ARQ/V34/LAPM/V42BIS'" \
  "* 15 Dec 13:30:59.00 BINK End of WaZOO/EMSI Session." \
  "  15 Dec 13:31:00.00 BINK Received: 1/4K Sent: 0/0K Total: 1/4K CPS: 70" \
  "* 15 Dec 13:31:00.00 BINK Seconds: 60  Tariff: 0  Fee: 0  RFee: 0  System: 2:2474/1"$'\x81\xff'"@fidonet" \
  >>"$node/logs/line2.log"

(cd "$node" && faketime -f '2026-12-15 14:07:33' "$zelto" -OUT --html "$work/page.html" \
  >console.txt 2>&1)
rc=$?
[ $rc -eq 0 ] || bad "zelto --html: exit code $rc"
[ -s "$work/page.html" ] || { bad "no page written"; finish; }

# The page of the two days from the history, after the logs are imported on
# the day after: 14 December holds the call at 23:52 and the BBS caller at
# 22:10, 15 December the nine calls above.
(cd "$node" && faketime -f '2026-12-16 10:00:00' "$zelto" --import >/dev/null 2>&1 &&
  faketime -f '2026-12-16 10:00:00' "$zelto" -OUT --from 2026-12-14 --to 2026-12-15 \
    --html "$work/period.html" >/dev/null 2>&1) || bad "the period page: exit code $?"

# The browser, as root without its sandbox, with a profile of its own and a
# time limit; a wide window, so that the tables need no sideways scrolling.
sandbox=
[ "$(id -u)" -eq 0 ] && sandbox=--no-sandbox
browse() {
  timeout 120 "$browser" --headless $sandbox --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update \
    --user-data-dir="$work/profile" --window-size=1280,2000 "$@" "file://$work/page.html" \
    2>>"$work/browser.log"
}
browse --dump-dom >"$work/dom.html" || bad "the browser could not load the page"
browse --screenshot="$work/page.png" >/dev/null || bad "the browser took no picture"

python3 - "$work" <<'EOF' || fail=1
import re, struct, sys, zlib
import xml.etree.ElementTree as ET

work = sys.argv[1]
page = open(f"{work}/page.html", encoding="utf-8").read()
dom = open(f"{work}/dom.html", encoding="utf-8").read()
failures = []

def check(ok, what):
    if not ok:
        failures.append(what)

# Self-contained: no script, nothing loaded from elsewhere.
check("<script" not in page.lower(), "the page holds a script element")
for outside in ("src=", "href=", "<link", "@import", "url("):
    check(outside not in page, f"the page refers outside itself ({outside})")
check('<meta name="viewport"' in page, "no viewport for phones")
check("@media print" in page, "no print stylesheet")

# Every chart is XML, with a text alternative where it is an image.
charts = re.findall(r"<svg\b.*?</svg>", page, re.S)
check(len(charts) >= 8, f"only {len(charts)} charts")
for chart in charts:
    try:
        svg = ET.fromstring(chart)
    except ET.ParseError as error:
        failures.append(f"a chart is no XML: {error}: {chart[:120]}")
        continue
    if svg.get("role") == "img":
        check(svg.get("aria-label") and svg.find("{http://www.w3.org/2000/svg}title") is not None,
              "a chart without its label or title")

# The node rows as the browser holds them: name, sessions, bytes received
# and sent (BinkleyTerm counts kilobytes of 1,000 bytes).
rows = {
    "1:234/5": (1, "150.000", "0"),
    "2:2474/400": (3, "1.284.000", "15.000"),
    "2:2474/77": (1, "0", "0"),
    "2:2474/88": (1, "3.000", "12.000"),
    "&lt;SCRIPT&gt;": (1, "0", "0"),
    "2:2474/1\u00dc&nbsp;": (1, "4.000", "0"),
    "User BBS": (1, "0", "0"),
}
for name, (sessions, received, sent) in rows.items():
    row = (f'<th scope="row">{name}</th><td class="n">{sessions}</td>'
           f'<td class="n">{received}</td><td class="n">{sent}</td>')
    check(row in dom, f"no node row {name} {sessions} {received} {sent}")
# The totals of the summary: 9 sessions, 1,441 kB received, 27 kB sent.
for label, value in (("Sessions", "9"), ("Empfangen", "1.441.000 Bytes"),
                     ("Gesendet", "27.000 Bytes")):
    check(f'<th scope="row">{label}</th><td class="n">{value}</td>' in dom,
          f"no total {label} {value}")
# The remote's "<script>" is text in the browser, never an element.
check("<script" not in dom.lower(), "the browser made a script element")
check("&lt;SCRIPT&gt;" in dom, "the name <SCRIPT> is not shown")

# The period page: a bar and a table row per day, its charts XML too.
period = open(f"{work}/period.html", encoding="utf-8").read()
for chart in re.findall(r"<svg\b.*?</svg>", period, re.S):
    try:
        ET.fromstring(chart)
    except ET.ParseError as error:
        failures.append(f"a chart of the period is no XML: {error}")
for day, sessions, received, sent in (("14.12.26", 2, "5.000", "250.000"),
                                      ("15.12.26", 9, "1.441.000", "27.000")):
    check(f'<tr><th scope="row">{day}</th><td class="n">{sessions}</td><td class="n">{received}'
          f'</td><td class="n">{sent}</td></tr>' in period, f"no row of {day} on the period page")
    check(f"<title>{day} Sessions: {sessions}</title>" in period, f"no bar of {day}")

# The picture: a PNG of many colours, the bars' blue among them.
data = open(f"{work}/page.png", "rb").read()
check(data[:8] == b"\x89PNG\r\n\x1a\n", "the picture is no PNG")
pos, idat, header = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        header = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
width, height, depth, colour, _, _, interlace = header
check(depth == 8 and colour in (2, 6) and interlace == 0, f"unexpected PNG form {header}")
size = 3 if colour == 2 else 4
raw, stride = zlib.decompress(idat), width * size
previous, colours = bytearray(stride), set()
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for x in range(stride):
        a = line[x - size] if x >= size else 0
        b = previous[x]
        c = previous[x - size] if x >= size else 0
        if kind == 1:
            line[x] = (line[x] + a) & 255
        elif kind == 2:
            line[x] = (line[x] + b) & 255
        elif kind == 3:
            line[x] = (line[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    colours.update(bytes(line[x:x + 3]) for x in range(0, stride, size))
    previous = line
check(len(colours) >= 16, f"the picture has {len(colours)} colours: blank?")
check(any(abs(r - 0x21) <= 8 and abs(g - 0x71) <= 8 and abs(b - 0xb5) <= 8
          for r, g, b in colours), "no bar in the picture")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
EOF
[ $fail -eq 0 ] || { echo "--- browser:"; tail -5 "$work/browser.log"; }
finish
