#!/bin/bash
# Inbound or netmail directory missing, a plain file, or read-only: the mail
# file that cannot be created there is shown and logged with its name, no
# stray file appears, the other directory still gets its complete mail, and
# the exit code is 1: a message the configuration asks for is missing.
# Usage: faults_directories.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
node=$fixtures/delivery/node
needs faketime "$mailcheck"
make_work zelto-dirs
chmod 755 "$work"

# Root may write into a directory without write permission, so a read-only
# directory is tested by running as nobody.
find_as_nobody

# prepare STATE DIR: missing, file, readonly or ok.
prepare() {
  case $1 in
    missing) ;;
    file) printf 'not a directory\n' >"$2" ;;
    readonly) mkdir "$2" && chmod 555 "$2" ;;
    ok) mkdir "$2" && chmod 777 "$2" ;;
  esac
}

# inbound | netmail | packets | messages | exit code
cases='missing|ok|0|1|1
file|ok|0|1|1
readonly|ok|0|1|1
ok|missing|1|0|1
ok|file|1|0|1
ok|readonly|1|0|1
missing|file|0|0|1'

while IFS='|' read -r inbound netmail packets messages code; do
  name="inbound $inbound, netmail $netmail"
  if [ "$inbound$netmail" != "${inbound#readonly}${netmail#readonly}" ] && [ -z "$as_nobody" ]; then
    echo "skipped: $name (needs setpriv and the user nobody)"
    continue
  fi
  dir="$work/$inbound-$netmail"
  mkdir "$dir" && chmod 777 "$dir"
  cp "$node/zelto.cfg" "$node/bink.log" "$dir/"
  chmod 644 "$dir"/*
  prepare "$inbound" "$dir/in"
  prepare "$netmail" "$dir/net"
  before=$(cd "$dir" && find . -type f | sort | xargs sha256sum)
  (cd "$dir" && $as_nobody faketime -f '2026-12-15 14:07:33' "$zelto" >console.txt 2>&1)
  rc=$?
  [ "$rc" = "$code" ] || bad "exit code $rc, expected $code"
  count() { if [ -d "$dir/$1" ]; then ls -A "$dir/$1" | grep -c "$2"; else echo 0; fi; }
  [ "$(count in '\.pkt$')" = "$packets" ] || bad "packets: $(ls -A "$dir/in" 2>&1)"
  [ "$(count net '\.msg$')" = "$messages" ] || bad "messages: $(ls -A "$dir/net" 2>&1)"
  for d in in net; do
    if [ -d "$dir/$d" ] && ls -A "$dir/$d" | grep -qv '\.\(pkt\|msg\)$'; then
      bad "stray files in $d: $(ls -A "$dir/$d")"
    fi
  done
  for f in "$dir"/in/*.pkt "$dir"/net/*.msg; do
    [ -e "$f" ] && { "$mailcheck" "$f" || bad "malformed $f"; }
  done
  # The files that were there are untouched (the file in place of a directory too).
  while read -r sum file; do
    [ "$(cd "$dir" && sha256sum "$file" | cut -d' ' -f1)" = "$sum" ] || bad "$file changed"
  done <<<"$before"
  failed=$([ "$packets" = 0 ] && echo "in/"; [ "$messages" = 0 ] && echo "net/")
  for prefix in $failed; do
    grep -q "Dateifehler: $prefix" "$dir/zelto.log" || bad "no run-log entry for $prefix"
    grep -q "Ich kann die Datei $prefix.* nicht oeffnen !?!" "$dir/console.txt" || bad "nothing shown for $prefix"
  done
done <<<"$cases"
finish
