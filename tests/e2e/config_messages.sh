#!/bin/bash
# What the sysop reads about the configuration: each message names the real
# cause (a directory that may not be read, a report directory that is
# missing or read-only), -h is help, and --check shows the report's optional
# sections.
# Usage: config_messages.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
node=$fixtures/delivery/node
needs faketime
make_work zelto-messages
chmod 755 "$work"

# Permission checks need a user other than root.
find_as_nobody
unprivileged() { [ "$(id -u)" -ne 0 ] || [ -n "$as_nobody" ]; }

# A fresh copy of the fixture node (log of 15 Dec 2026, one echo area, one
# netmail recipient) in $dir.
fresh() {
  dir=$work/$1
  mkdir -p "$dir/in" "$dir/net"
  cp "$node/zelto.cfg" "$node/bink.log" "$dir/"
  chmod -R a+rwX "$dir"
}
# zelto [args...]: one run on 15 Dec 2026 at 14:07:33 in $dir, no terminal;
# as nobody when root runs the test.
zelto() {
  (cd "$dir" && ${as_nobody:-} faketime -f '2026-12-15 14:07:33' "$zelto" "$@" \
    >out.txt 2>err.txt </dev/null)
  rc=$?
}
expect_rc() { [ "$rc" = "$1" ] || bad "exit code $rc, expected $1"; }
expect_err() {  # the exact standard error, one argument per line
  local want
  want=$(printf '%s\n' "$@")
  [ "$(cat "$dir/err.txt")" = "$want" ] || bad "standard error: '$(cat "$dir/err.txt")', expected '$want'"
}
has_line() {  # file, exact line
  grep -qxF -- "$2" "$1" || bad "no line '$2' in $(basename "$1"): $(cat "$1")"
}

# A pattern in a directory that the user may not read: the directory and
# "Permission denied", not "No such file or directory".
name=pattern-permission
if unprivileged; then
  fresh "$name"
  mkdir "$dir/logs" && mv "$dir/bink.log" "$dir/logs/" && chmod 0300 "$dir/logs"
  sed -i 's|^MAILERLOG bink.log|MAILERLOG logs/bink*|' "$dir/zelto.cfg"
  zelto
  expect_rc 1
  expect_err "zelto: cannot read mailer log 'logs': Permission denied" "zelto: no mailer log could be read"
  grep -aq 'Logfile: logs nicht gefunden!' "$dir/zelto.log" || bad "run log: $(cat "$dir/zelto.log")"
  zelto --check
  expect_rc 1
  grep -q '^MAILERLOG 1: logs/bink\* (Leitung MODEM): nicht lesbar: Permission denied$' "$dir/out.txt" ||
    bad "--check: $(cat "$dir/out.txt")"
else
  echo "skipped: $name (needs a user other than root)"
fi

# A report directory that is missing, or that the user may not write to: it
# is named, not its lock file; nothing is posted.
while IFS='|' read -r name prepare reason; do
  if [ "$name" = readonly ] && ! unprivileged; then
    echo "skipped: $name (needs a user other than root)"; continue
  fi
  fresh "$name"
  (cd "$dir" && eval "$prepare")
  echo "REPORTDIR $dir/reports" >>"$dir/zelto.cfg"
  zelto
  expect_rc 1
  expect_err "zelto: cannot write into report directory '$dir/reports': $reason"
  grep -q "Ich kann im Reportverzeichnis '$dir/reports' nichts anlegen !?!" "$dir/out.txt" ||
    bad "console: $(cat "$dir/out.txt")"
  grep -q "Sperrdatei" "$dir/out.txt" && bad "the lock file is blamed"
  grep -aq "Dateifehler: $dir/reports" "$dir/zelto.log" || bad "run log: $(cat "$dir/zelto.log")"
  [ "$(ls -A "$dir/in" "$dir/net" | grep -c '\.\(pkt\|msg\)$')" = 0 ] || bad "something was posted"
done <<'CASES'
missing|:|No such file or directory
readonly|mkdir reports && chmod 0555 reports|Permission denied
CASES

# -h is help, as --help is: the usage on standard output, exit 0, no run.
name=short-help; fresh "$name"
zelto -h
expect_rc 0
expect_err
head -n 1 "$dir/out.txt" | grep -q '^Aufruf: zelto ' || bad "no usage: $(cat "$dir/out.txt")"
grep -q -- '-h, --help' "$dir/out.txt" || bad "the usage does not list -h"
[ ! -e "$dir/zelto.out" ] && [ ! -e "$dir/zelto.log" ] || bad "the run started"

# --check shows which optional sections are on, and what the report holds.
name=check-sections; fresh "$name"
zelto --check
expect_rc 0
has_line "$dir/out.txt" "LINEAUSWERTUNG: ja"
has_line "$dir/out.txt" "BINKDSTATISTIK: nein"
has_line "$dir/out.txt" \
  "Abschnitte des Reports: Node-Statistik, Line-Statistik, ein- und ausgehende Rufe, Zusammenfassung"
sed -i '/^LINEAUSWERTUNG/d' "$dir/zelto.cfg" && echo BINKDSTATISTIK >>"$dir/zelto.cfg"
zelto --check
has_line "$dir/out.txt" "LINEAUSWERTUNG: nein"
has_line "$dir/out.txt" "BINKDSTATISTIK: nein (nur mit MAILER BINKD)"
has_line "$dir/out.txt" "Abschnitte des Reports: Node-Statistik, Zusammenfassung"
sed -i 's/^MAILER .*/MAILER BINKD/' "$dir/zelto.cfg"
zelto --check
has_line "$dir/out.txt" "BINKDSTATISTIK: ja"
has_line "$dir/out.txt" "Abschnitte des Reports: Node-Statistik, Binkd-Statistik, Zusammenfassung"

# A configuration saved as UTF-8: the names arrive in the posted mail as code
# page 437 bytes, a character that code page 437 lacks as "?" with a warning
# naming its line, and --check says which character set it read.
name=utf8; fresh "$name"
iconv -f CP437 -t UTF-8 "$node/zelto.cfg" | tr -d '\r' |
  sed -e '/^ABSENDERNAME/d' -e 's/^SYSOP .*/SYSOP Jürgen Müller/' -e 's/^ORIGIN .*/& €/' >"$dir/zelto.cfg"
origin_line=$(grep -n '^ORIGIN' "$dir/zelto.cfg" | cut -d: -f1)
zelto
expect_rc 13
expect_err "zelto: zelto.cfg:$origin_line: a character without a code page 437 form is written as '?'"
msg=$dir/net/2.msg
# The header's sender field: "J\x81rgen M\x81ller" and its NUL.
[ "$(head -c 14 "$msg" 2>/dev/null | od -A n -t x1 | tr -d ' \n')" = 4a817267656e204d816c6c657200 ] ||
  bad "sender of the netmail: $(head -c 36 "$msg" | od -c)"
packet=$(ls "$dir"/in/*.pkt 2>/dev/null | head -n 1)
LC_ALL=C grep -aq $' \\* Origin: Testknoten K\x94ln ? (2:2448/9999.1)\r' "$packet" ||
  bad "origin line of the echomail: $(tr '\r' '\n' <"$packet" | grep -a Origin | od -c)"
LC_ALL=C grep -aq $'J\x81rgen M\x81ller\0' "$packet" || bad "sender of the echomail"
zelto --check
has_line "$dir/out.txt" "Zeichensatz der Konfiguration: UTF-8 (Texte in Codepage 437 gewandelt)"
name=cp437; fresh "$name"
zelto --check
has_line "$dir/out.txt" "Zeichensatz der Konfiguration: Codepage 437"

finish
