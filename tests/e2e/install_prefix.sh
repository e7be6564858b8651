#!/bin/bash
# Installs the build into a temporary prefix with `cmake --install` and runs
# the installed program: the files are where a sysop looks for them, the
# manual page passes the lint, and the installed binary runs the example node
# and the annotated example configuration with --config.
# Usage: install_prefix.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs cmake mandoc groff faketime
make_work zelto-install
stamp='2026-12-15 14:07:33'

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 ||
  { cat "$work/install.txt"; echo "cmake --install failed"; exit 1; }
for file in bin/zelto share/man/man1/zelto.1.gz share/doc/zelto/zelto.cfg.example \
            share/doc/zelto/zelto-json.md share/doc/zelto/LICENSE; do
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

# The example node, its configuration under another name, its mailer logs
# made from the templates for two days in a row, 14 and 15 December. A run
# with --date 2026-12-14 on the evening of the 15th reports the 14th alone:
# the same tables as the ordinary run that follows for the 15th, another
# period line. The report takes the configuration's stem; -OUT posts nothing.
node=$work/node
cp -r "$source_dir/example" "$node"
rm -rf "$node/logs" "$node"/zelto.out "$node"/zelto.old && mkdir "$node/logs"
for template in "$node"/templates/*.log; do
  for day in '14 Dec' '15 Dec'; do
    sed "s/@DAY@/$day/" "$template" >>"$node/logs/$(basename "$template")"
  done
done
mv "$node/zelto.cfg" "$node/stats.conf"
run_node() {  # arguments for zelto; console text in $work/node-console.txt
  (cd "$node" && faketime -f '2026-12-15 23:59:00' "$prefix/bin/zelto" --config "$node/stats.conf" \
     -OUT "$@" >"$work/node-console.txt" 2>&1)
  rc=$?
  [ $rc -eq 0 ] || { echo "example node $*: exit code $rc, expected 0"; fail=1; }
  grep -q "Thank's for using zelto/2" "$work/node-console.txt" ||
    { echo "example node $*: no closing text"; cat "$work/node-console.txt"; fail=1; }
  if grep -q 'nicht oeffnen' "$work/node-console.txt"; then
    echo "example node $*: a file could not be opened"; cat "$work/node-console.txt"; fail=1
  fi
}
run_node --date 2026-12-14
run_node
[ ! -e "$node/zelto.out" ] || { echo "example node: report not named after --config"; fail=1; }
if [ -s "$node/stats.out" ] && [ -s "$node/stats.old" ]; then
  diff "$node/stats.old" "$node/stats.out" >"$work/node-diff.txt"
  {
    printf '5c5\n'
    printf '<                     Von 0:00 bis 24:00, 14 Dezember 2026, Montag\r\n'
    printf -- '---\n'
    printf '>                     Von 0:00 bis 23:59, 15 Dezember 2026, Dienstag\r\n'
  } >"$work/node-diff-expected.txt"
  cmp -s "$work/node-diff.txt" "$work/node-diff-expected.txt" ||
    { echo "example node: the --date report differs otherwise:"; cat "$work/node-diff.txt"; fail=1; }
else
  echo "example node: no reports stats.out and stats.old"; fail=1
fi

# The annotated example configuration, its /var paths moved into the work
# directory, with a binkd log of two sessions on the day of the run: it is
# read as it says, so the run writes the report into its REPORTDIR, posts it
# to the echo area and to the netmail recipient, and logs all that.
sed "s|/var/|$work/var/|g" "$prefix/share/doc/zelto/zelto.cfg.example" >"$work/zelto.cfg"
mkdir -p "$work/var/log/zelto" "$work/var/lib/zelto" "$work/var/log/binkd" "$work/var/spool/ftn/local" \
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
cmp "$work/var/log/zelto/zelto.log" "$work/expected.log" ||
  { echo "annotated example: run log differs"; cat -A "$work/var/log/zelto/zelto.log"; fail=1; }
for node in '2:2448/1 ' '2:2448/20 '; do
  grep -q "^$node" "$work/var/lib/zelto/zelto.out" 2>/dev/null ||
    { echo "annotated example: no report row for $node"; fail=1; }
done
packets=$(find "$work/var/spool/ftn/local" -type f | grep -cE '/[0-9a-f]{8}\.pkt$')
[ "$packets" -eq 1 ] || { echo "annotated example: $packets packets in the inbound"; fail=1; }
[ ! -e "$work/zelto.out" ] || { echo "annotated example: report beside the configuration"; fail=1; }
[ -f "$work/var/spool/ftn/netmail/2.msg" ] ||
  { echo "annotated example: no netmail message 2.msg"; ls "$work/var/spool/ftn/netmail"; fail=1; }

finish
