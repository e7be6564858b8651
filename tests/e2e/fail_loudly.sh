#!/bin/bash
# Every mistake a sysop can make in the configuration, and every failure of a
# file, shows up where cron looks: the exit code (13 posted, 1 the run could
# not do its job, 0 otherwise) and one line "zelto: WHAT: REASON" on standard
# error per error or warning, beside the console text and run-log entries the
# run has always written.
# Usage: fail_loudly.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
node=$fixtures/delivery/node
needs faketime
make_work zelto-loud
chmod 755 "$work"
logsize=$(wc -c <"$node/bink.log")
find_as_nobody

# A fresh copy of the fixture node (one echo area, one netmail recipient,
# the log of 15 Dec 2026 with sessions) in $dir.
fresh() {
  dir=$work/$1
  mkdir -p "$dir/in" "$dir/net"
  cp "$node/zelto.cfg" "$node/bink.log" "$dir/"
  # Open to nobody for the runs as nobody: as its owner, since root writes
  # nothing into a directory that every user may change.
  if [ -n "$as_nobody" ]; then chown -R nobody:"$(id -g nobody)" "$dir"; else chmod -R a+rwX "$dir"; fi
}

# zelto [args...]: one run on 15 Dec 2026 at 14:07:33 (DAY and TIME override)
# in $dir, no terminal.
zelto() {
  (cd "$dir" && ${RUNAS:-} faketime -f "${DAY:-2026-12-15} ${TIME:-14:07:33}" "$zelto" "$@" \
    >out.txt 2>err.txt </dev/null)
  rc=$?
}

# expect_err LINE...: standard error is exactly these lines ("*" matches any text).
expect_err() {
  local got=() line i=0
  mapfile -t got <"$dir/err.txt"
  [ "${#got[@]}" = "$#" ] || bad "standard error has ${#got[@]} lines, expected $#: $(cat "$dir/err.txt")"
  for line in "$@"; do
    local pattern=${line//[/\\[}
    pattern=${pattern//]/\\]}
    pattern=${pattern//\?/\\?}
    [[ "${got[i]:-}" == $pattern ]] || bad "standard error line $((i + 1)): '${got[i]:-}', expected '$line'"
    i=$((i + 1))
  done
}
expect_rc() { [ "$rc" = "$1" ] || bad "exit code $rc, expected $1"; }
count() { ls -A "$dir/$1" 2>/dev/null | grep -c "$2"; }

# The configuration mistakes: name | change to the configuration | exit code | stderr lines.
while IFS='|' read -r name change code lines; do
  fresh "$name"
  (cd "$dir" && eval "$change")
  zelto
  expect_rc "$code"
  eval "expect_err $lines"
done <<'CASES'
log-typo|sed -i 's/^MAILERLOG bink.log/MAILERLOG bnk.log/' zelto.cfg|1|"zelto: cannot read mailer log 'bnk.log': No such file or directory" "zelto: no mailer log could be read"
log-quoted|sed -i 's/^MAILERLOG bink.log/MAILERLOG "bink.log"/' zelto.cfg|1|"zelto: cannot read mailer log '\"bink.log\"': No such file or directory" "zelto: no mailer log could be read"
second-log-missing|echo 'MAILERLOG gone.log ! ISDN' >>zelto.cfg|13|"zelto: cannot read mailer log 'gone.log': No such file or directory"
no-mailerlog|sed -i '/^MAILERLOG/d' zelto.cfg|1|"zelto: zelto.cfg: no MAILERLOG entry" "zelto: no mailer log could be read"
mailer-unknown|sed -i 's/^MAILER BINK/MAILER BINKD2/' zelto.cfg|1|"zelto: zelto.cfg:5: unknown MAILER value 'BINKD2'"
inbound-typo|sed -i 's/^INBOUNDDIR in/INBOUNDIR in/' zelto.cfg|13|"zelto: zelto.cfg:8: unknown keyword 'INBOUNDIR'" "zelto: ECHOAREA without INBOUNDDIR: packets go into the current directory"
netmail-unset|sed -i '/^NETMAILDIR/d' zelto.cfg|13|"zelto: ANNAME without NETMAILDIR: messages go into the current directory"
sysop-no-value|echo 'SYSOP' >>zelto.cfg|13|"zelto: zelto.cfg:14: SYSOP without a value"
echo-no-at|sed -i 's/^ECHOAREA .*/ECHOAREA STATISTIK 2:2448\/9999/' zelto.cfg|1|"zelto: ECHOAREA STATISTIK 2:2448/9999: no \"@\" before the address, entry skipped"
echo-no-node|sed -i 's/^ECHOAREA .*/ECHOAREA STATISTIK @ 2:2448/' zelto.cfg|1|"zelto: ECHOAREA STATISTIK @ 2:2448: '2:2448' is no FidoNet address (zone:net/node[.point]), entry skipped"
anname-domain|sed -i 's/^ANNAME .*/ANNAME 2:2448\/9999.1 # Point Sysop @ fidonet/' zelto.cfg|1|"zelto: ANNAME 2:2448/9999.1 # Point Sysop @ fidonet: 'fidonet' is no FidoNet address (zone:net/node[.point]), entry skipped"
anname-own|sed -i 's/^ANNAME .*/ANNAME 2:2448 # Point Sysop @ 2:2448\/1/' zelto.cfg|1|"zelto: ANNAME 2:2448 # Point Sysop @ 2:2448/1: '2:2448' is no FidoNet address (zone:net/node[.point]), entry skipped"
all-targets-bad|sed -i 's/^ECHOAREA .*/ECHOAREA X/; /^ANNAME/d' zelto.cfg|1|"zelto: ECHOAREA X: no \"@\" before the address, entry skipped"
inbound-not-dir|rm -r in && echo x >in && sed -i '/^ANNAME/d' zelto.cfg|1|"zelto: cannot create packet 'in/*.pkt': Not a directory"
netmail-not-dir|rm -r net && echo x >net && sed -i '/^ECHOAREA/d' zelto.cfg|1|"zelto: cannot create netmail message 'net/2.msg': Not a directory"
one-target-fails|rm -r net && echo x >net|1|"zelto: cannot create netmail message 'net/2.msg': Not a directory"
inbound-missing|rm -r in|1|"zelto: cannot create packet 'in/*.pkt': No such file or directory"
CASES

# A message that could not be written fails the run; the others stay.
name=inbound-missing dir=$work/inbound-missing
[ "$(count net '^2\.msg$')" = 1 ] || bad "the netmail beside the missing inbound was not written"
name=echo-no-at dir=$work/echo-no-at
[ "$(count net '^2\.msg$')" = 1 ] || bad "the netmail beside the skipped entry was not written"

# The run log keeps its entries: a missing log is "nicht gefunden!" whatever the reason.
name=log-typo dir=$work/log-typo
grep -q ': 15.12.26 14:07:33 Di - Logfile: bnk.log nicht gefunden!' "$dir/zelto.log" ||
  bad "run log: $(cat "$dir/zelto.log")"
[ ! -e "$dir/zelto.out" ] || bad "a report was written"
name=inbound-typo dir=$work/inbound-typo
[ "$(ls "$dir" | grep -c '\.pkt$')" = 1 ] || bad "no packet in the current directory"

# A UTF-8 byte-order mark before the first line is skipped: its MAILER line counts.
name=bom; fresh bom
(cd "$dir" && { printf '\xef\xbb\xbfMAILER BINK\r\n'; grep -v '^MAILER ' "$node/zelto.cfg"; } >zelto.cfg)
zelto
expect_rc 13
expect_err

# A log that exists but cannot be read: the real reason on standard error,
# the console and the run log as always.
name=log-unreadable
if [ -n "$as_nobody" ]; then
  fresh "$name"
  chmod 000 "$dir/bink.log"
  RUNAS=$as_nobody zelto
  expect_rc 1
  expect_err "zelto: cannot read mailer log 'bink.log': Permission denied" "zelto: no mailer log could be read"
  grep -q "Ich kann die Datei 'bink.log' nicht oeffnen !?!" "$dir/out.txt" || bad "console: $(cat "$dir/out.txt")"
  grep -q 'Logfile: bink.log nicht gefunden!' "$dir/zelto.log" || bad "run log: $(cat "$dir/zelto.log")"
else
  echo "skipped: $name (needs setpriv and the user nobody)"
fi

# A read error in the middle of a log is an error, not an early end of the
# day: nothing is reported or posted from a log read in part.
name=read-error; fresh "$name"
(cd "$dir" && sed -i 's|^MAILERLOG .*|MAILERLOG /proc/self/mem|' zelto.cfg)
zelto
expect_rc 1
expect_err "zelto: cannot read mailer log '/proc/self/mem': Input/output error"
[ ! -e "$dir/zelto.out" ] && [ "$(count in .)$(count net .)" = 00 ] || bad "something was written"
grep -q 'Dateifehler: /proc/self/mem' "$dir/zelto.log" || bad "run log: $(cat "$dir/zelto.log")"

# Unknown long options end the run before it starts; DOS-style switches that
# mean nothing are still passed over.
for option in --dtae --Date=2026-12-09 --; do
  name="option $option"; fresh option
  zelto "$option" 2026-12-09
  expect_rc 1
  expect_err "zelto: unknown option '$option' (zelto --help lists the options)"
  [ ! -e "$dir/zelto.out" ] && [ ! -e "$dir/zelto.log" ] || bad "the run started"
  rm -rf "$dir"
done
name="dos switch"; fresh dos
zelto /Y -YES
expect_rc 13
expect_err

# Paths keep their case and their whole length.
name=config-case; fresh "$name"
zelto --config "$dir/Node.CFG"
expect_rc 1
expect_err "zelto: cannot read configuration '$dir/Node.CFG': No such file or directory"
grep -q "Ich kann die Datei '$dir/Node.CFG' nicht oeffnen !?!" "$dir/out.txt" || bad "console: $(cat "$dir/out.txt")"
name=long-path; fresh "$name"
long=$dir/$(printf 'x%.0s' $(seq 120))/$(printf 'Y%.0s' $(seq 120))
mkdir -p "$long"
[ -z "$as_nobody" ] || chown -R nobody "$dir"
mv "$dir/bink.log" "$long/bink.log"
(cd "$dir" && sed -i "s|^MAILERLOG bink.log|MAILERLOG $long/bink.log|; s|^INBOUNDDIR in|INBOUNDDIR $long|" zelto.cfg)
[ "${#long}" -gt 255 ] || bad "path of ${#long} characters is not long enough"
zelto
expect_rc 13
expect_err
[ "$(count "${long#"$dir"/}" '\.pkt$')" = 1 ] || bad "no packet in the long inbound path"

# A quiet day: exit 0, the notice names the day and the logs read; the old
# report moves aside and nothing is posted.
name=quiet; fresh "$name"
echo 'old report' >"$dir/zelto.out"
DAY=2026-12-20 zelto
expect_rc 0
expect_err "zelto: no session on 2026-12-20 in 'bink.log' ($logsize bytes)"
[ "$(cat "$dir/zelto.old")" = 'old report' ] && [ ! -e "$dir/zelto.out" ] || bad "not rotated"
[ "$(count in .)$(count net .)" = 00 ] || bad "something was posted"
# The notice of a quiet -Y run names yesterday's calendar day, also just
# after the night that lost an hour.
name=quiet-yesterday; fresh "$name"
DAY=2026-03-30 TIME=00:05:00 zelto -Y
expect_rc 0
expect_err "zelto: no session on 2026-03-29 in 'bink.log' ($logsize bytes)"

# A report that cannot be rotated (zelto.old is a directory that is not
# empty): exit 1, both files as they were, nothing posted.
name=rotate-fails; fresh "$name"
echo 'old report' >"$dir/zelto.out"
mkdir -p "$dir/zelto.old/keep"
zelto
expect_rc 1
expect_err "zelto: cannot rename report 'zelto.out' to 'zelto.old': Is a directory"
[ "$(cat "$dir/zelto.out")" = 'old report' ] && [ -d "$dir/zelto.old/keep" ] || bad "files changed"
[ "$(count in .)$(count net .)" = 00 ] || bad "something was posted"
[ -z "$(ls -A "$dir" | grep -v '^\(zelto\.\(cfg\|out\|old\|log\)\|\.zelto\.lock\|bink\.log\|in\|net\|out\.txt\|err\.txt\)$')" ] ||
  bad "stray files: $(ls -A "$dir")"
# The same on a quiet day is a warning only; the old report is not posted.
name=rotate-fails-quiet
DAY=2026-12-20 zelto
expect_rc 0
expect_err "zelto: cannot rename report 'zelto.out' to 'zelto.old': Is a directory" \
  "zelto: no session on 2026-12-20 in 'bink.log' ($logsize bytes)"
[ "$(count in .)$(count net .)" = 00 ] || bad "the old report was posted"

# Two runs in a row: the first report becomes the previous one, unchanged.
name=rotate; fresh "$name"
zelto -OUT
cp "$dir/zelto.out" "$work/first.out"
zelto -OUT
cmp -s "$dir/zelto.old" "$work/first.out" || bad "previous report differs from the first"
[ -s "$dir/zelto.out" ] || bad "no report"

# As cron runs it (no terminal, no locale): an inbound that cannot be
# written is exit 1 and one line on standard error saying why.
name=cron; fresh "$name"
rm -r "$dir/in" && echo x >"$dir/in"
sed -i '/^ANNAME/d' "$dir/zelto.cfg"
# (A sanitizer build keeps its options: faketime is preloaded before it.)
(cd "$dir" && env -i PATH="$PATH" TZ=Europe/Berlin HOME="$dir" ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} \
  faketime -f '2026-12-15 14:07:33' "$zelto" >/dev/null 2>err.txt </dev/null)
rc=$?
expect_rc 1
expect_err "zelto: cannot create packet 'in/*.pkt': Not a directory"

# --check reads configuration and logs, writes nothing, and tells what a run
# would do: 0 for a node that works, 1 for one whose inbound is a plain file.
name=check; fresh "$name"
before=$(cd "$dir" && find . | sort)
zelto --check
expect_rc 0
expect_err
daylines=$(grep -c ' 15 Dec ' "$node/bink.log")
for want in "Konfiguration: zelto.cfg" "MAILER: BINK" "ZELTOLOGFILE: zelto.log beschreibbar" "INBOUNDDIR: in/" "Ausgewerteter Tag: 2026-12-15" \
  "MAILERLOG 1: bink.log (Leitung MODEM): $logsize Bytes, $daylines Zeilen und * Sessions des Tages" \
  "ECHOAREA STATISTIK @ 2:2448/9999.1: Paket nach in/ *" "Ein Lauf wuerde funktionieren."; do
  grep -q -x -- "$(printf '%s' "$want" | sed 's/[.[/]/\\&/g; s/\*/.*/g')" "$dir/out.txt" || bad "no line '$want' in: $(cat "$dir/out.txt")"
done
[ "$(cd "$dir" && find . | grep -v '^./\(out\|err\).txt$' | sort)" = "$before" ] || bad "files changed: $(ls -A "$dir")"
name=check-bad; fresh "$name"
rm -r "$dir/in" && echo x >"$dir/in"
zelto --check
expect_rc 1
expect_err
grep -q '^ECHOAREA STATISTIK @ 2:2448/9999.1: Paket nach in/ nicht benutzbar: Not a directory$' "$dir/out.txt" ||
  bad "inbound not named: $(cat "$dir/out.txt")"
grep -qx 'Ein Lauf wuerde scheitern.' "$dir/out.txt" || bad "no verdict"

# A run log in a missing directory, behind a planted link, or without a name:
# the run does its job with its exit code, and standard error says why, once;
# --check shows the problem on the run log's line.
for how in missing link empty; do
  name=runlog-$how; fresh "$name"
  case $how in
    missing) log=gone/zelto.log; reason='No such file or directory' ;;
    link) log=zelto.log; reason='a symbolic link, which is not followed'
      ln -s target.log "$dir/zelto.log" ;;
    empty) log=; reason='no file name given' ;;
  esac
  sed -i "s|^ZELTOLOGFILE .*|ZELTOLOGFILE $log|" "$dir/zelto.cfg"
  zelto
  expect_rc 13
  expect_err "zelto: cannot write run log '$log': $reason"
  [ ! -e "$dir/target.log" ] || bad "the link was followed"
  zelto --check
  grep -qxF "ZELTOLOGFILE: $log nicht beschreibbar: $reason" "$dir/out.txt" ||
    bad "--check: $(grep ZELTOLOGFILE "$dir/out.txt")"
done

finish
