#!/bin/bash
# Installs the build into a temporary prefix with `cmake --install` and runs
# the installed program: the files are where a sysop looks for them, the
# manual page passes the lint, and the installed binary runs the example node
# and the annotated example configuration with --config.
set -u
zelto=$(realpath "$1")
fixtures=$(realpath "$2")
build=$(dirname "$zelto")
source_dir=$(dirname "$(dirname "$fixtures")")
for tool in cmake mandoc groff faketime; do
  command -v $tool >/dev/null || { echo "$tool is missing"; exit 77; }
done
work=$(mktemp -d /tmp/zelto-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
export TZ=Europe/Berlin LC_ALL=C
stamp='2026-12-15 14:07:33'

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 ||
  { cat "$work/install.txt"; echo "cmake --install failed"; exit 1; }
for file in bin/zelto share/man/man1/zelto.1.gz share/doc/zelto/zelto.cfg.example \
            share/doc/zelto/copyright; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; fail=1; }
done
[ -x "$prefix/bin/zelto" ] || { echo "bin/zelto is not executable"; fail=1; }

# The installed manual page: no lint message from mandoc, no warning from
# groff, and man renders it.
page=$prefix/share/man/man1/zelto.1.gz
mandoc -T lint -W style "$page" || { echo "mandoc lint of the manual page failed"; fail=1; }
zcat "$page" | groff -ww -man -Tutf8 -z 2>"$work/groff.txt"
[ ! -s "$work/groff.txt" ] || { cat "$work/groff.txt"; echo "groff warns"; fail=1; }
if command -v man >/dev/null; then
  MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man-warnings.txt"
  [ ! -s "$work/man-warnings.txt" ] || { cat "$work/man-warnings.txt"; fail=1; }
  grep -q 'ZELTOLOGFILE' "$work/man.txt" || { echo "man -l rendered nothing useful"; fail=1; }
fi

"$prefix/bin/zelto" --version >"$work/version.txt"
printf 'Zelto/2 V0.03i\n' | cmp -s - "$work/version.txt" ||
  { echo "--version prints: $(cat "$work/version.txt")"; fail=1; }

# The example node, its configuration under another name: the report takes
# the configuration's stem and the run posts nothing (-OUT). Its mailer logs
# are made from the templates for the day of the run, as example/run.sh does.
node=$work/node
cp -r "$source_dir/example" "$node"
rm -rf "$node/logs" && mkdir "$node/logs"
for template in "$node"/templates/*.log; do
  sed 's/@DAY@/15 Dec/' "$template" >"$node/logs/$(basename "$template")"
done
rm -f "$node"/zelto.out "$node"/zelto.old
mv "$node/zelto.cfg" "$node/stats.conf"
(cd "$node" && faketime -f "$stamp" "$prefix/bin/zelto" --config "$node/stats.conf" -OUT \
   >"$work/node-console.txt" 2>&1)
rc=$?
[ $rc -eq 0 ] || { echo "example node: exit code $rc, expected 0"; fail=1; }
grep -q "Thank's for using zelto/2" "$work/node-console.txt" ||
  { echo "example node: no closing text"; cat "$work/node-console.txt"; fail=1; }
if grep -q 'nicht oeffnen' "$work/node-console.txt"; then
  echo "example node: a file could not be opened"; cat "$work/node-console.txt"; fail=1
fi
[ -s "$node/stats.out" ] || { echo "example node: no report stats.out"; fail=1; }
[ ! -e "$node/zelto.out" ] || { echo "example node: report not named after --config"; fail=1; }

# The annotated example configuration, its /var paths moved into the work
# directory, with a binkd log of two sessions on the day of the run: it is
# read as it says, so the run writes the report beside the configuration,
# posts it to the echo area and to the netmail recipient, and logs all that.
sed "s|/var/|$work/var/|g" "$prefix/share/doc/zelto/zelto.cfg.example" >"$work/zelto.cfg"
mkdir -p "$work/var/log/ftn" "$work/var/log/binkd" "$work/var/spool/ftn/inb" \
  "$work/var/spool/ftn/netmail"
cat >"$work/var/log/binkd/binkd" <<'LOG'
+ 14 Dec 23:50:00 [1999] incoming session with 192.0.2.9
+ 15 Dec 03:10:00 [2001] outgoing session with 127.0.0.1:24554
+ 15 Dec 03:10:42 [2001] done (to 2:2448/1@fidonet, OK, S/R: 2/1 (12359/54321 bytes))
+ 15 Dec 11:30:05 [2002] incoming session with 192.0.2.7
+ 15 Dec 11:31:05 [2002] done (from 2:2448/20@fidonet, OK, S/R: 0/3 (0/2048 bytes))
LOG
(cd "$work" && faketime -f "$stamp" "$prefix/bin/zelto" --config "$work/zelto.cfg" \
   >"$work/example-console.txt" 2>&1)
rc=$?
[ $rc -eq 13 ] || { echo "annotated example: exit code $rc, expected 13"; fail=1; }
{
  printf '+ 15.12.26 14:07:33 Di - Start Zelto/2 V0.03i\r\n'
  printf '* 15.12.26 14:07:33 Di - Stati an: STATISTIK\r\n'
  printf '* 15.12.26 14:07:33 Di - Stati an: Example Sysop\r\n'
  printf '+ 15.12.26 14:07:33 Di - Ende  Zelto/2 V0.03i\r\n\r\n'
} >"$work/expected.log"
cmp "$work/var/log/ftn/zelto.log" "$work/expected.log" ||
  { echo "annotated example: run log differs"; cat -A "$work/var/log/ftn/zelto.log"; fail=1; }
for node in '2:2448/1 ' '2:2448/20 '; do
  grep -q "^$node" "$work/zelto.out" 2>/dev/null ||
    { echo "annotated example: no report row for $node"; fail=1; }
done
packets=$(find "$work/var/spool/ftn/inb" -type f | grep -cE '/[0-9a-f]{8}\.pkt$')
[ "$packets" -eq 1 ] || { echo "annotated example: $packets packets in the inbound"; fail=1; }
[ -f "$work/var/spool/ftn/netmail/2.msg" ] ||
  { echo "annotated example: no netmail message 2.msg"; ls "$work/var/spool/ftn/netmail"; fail=1; }

exit $fail
