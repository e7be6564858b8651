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
# the configuration's stem and the run posts nothing (-OUT).
node=$work/node
cp -r "$source_dir/example" "$node"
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
[ ! -e "$node/zelto.out" ] || { echo "example node: report not named after --config"; fail=1; }

# The annotated example configuration, its /var paths moved into the work
# directory: it is read as it says. The mailer log does not exist, so the
# run log notes it, no report is written and nothing is posted.
sed "s|/var/|$work/var/|g" "$prefix/share/doc/zelto/zelto.cfg.example" >"$work/zelto.cfg"
mkdir -p "$work/var/log/ftn" "$work/var/spool/ftn/inb" "$work/var/spool/ftn/netmail"
(cd "$work" && faketime -f "$stamp" "$prefix/bin/zelto" --config "$work/zelto.cfg" \
   >"$work/example-console.txt" 2>&1)
rc=$?
[ $rc -eq 0 ] || { echo "annotated example: exit code $rc, expected 0"; fail=1; }
{
  printf '+ 15.12.26 14:07:33 Di - Start Zelto/2 V0.03i\r\n'
  printf ': 15.12.26 14:07:33 Di - Logfile: %s nicht gefunden!\r\n' "$work/var/log/ftn/bink.log"
  printf '+ 15.12.26 14:07:33 Di - Ende  Zelto/2 V0.03i\r\n\r\n'
} >"$work/expected.log"
cmp "$work/var/log/ftn/zelto.log" "$work/expected.log" ||
  { echo "annotated example: run log differs"; cat -A "$work/var/log/ftn/zelto.log"; fail=1; }
[ -z "$(find "$work/var/spool/ftn" -type f)" ] ||
  { echo "annotated example: something was posted without a report"; fail=1; }

exit $fail
