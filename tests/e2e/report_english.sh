#!/bin/bash
# The report of the example node (example/, README's walk-through) in German
# and, with REPORTLANGUAGE ENGLISH, in English: the same figures in the same
# columns, each held byte for byte against its expected text. Also --help,
# which needs no configuration and speaks the language of the locale.
# Usage: report_english.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime iconv
make_work zelto-english
expected=$fixtures/report/expected

node=$work/node
setup() {  # a fresh example node, its logs made for 15 December; extra config lines
  rm -rf "$node" && cp -r "$source_dir/example" "$node"
  rm -rf "$node/logs" "$node"/zelto.out "$node"/zelto.old && mkdir "$node/logs"
  for template in "$node"/templates/*.log; do
    sed "s/@DAY@/15 Dec/" "$template" >"$node/logs/$(basename "$template")"
  done
  [ $# -eq 0 ] || printf '%s\n' "$@" >>"$node/zelto.cfg"
  (cd "$node" && faketime -f '2026-12-15 23:55:00' "$zelto" -OUT >console.txt 2>&1)
  local rc=$?
  [ $rc -eq 0 ] || { echo "example node $*: exit code $rc"; cat "$node/console.txt"; fail=1; }
}

setup
same_report "$node/zelto.out" "$expected/example-de.txt"
setup "REPORTLANGUAGE GERMAN"
same_report "$node/zelto.out" "$expected/example-de.txt"
setup "REPORTLANGUAGE ENGLISH"
same_report "$node/zelto.out" "$expected/example-en.txt"

# --help reads no configuration: its language is the locale's.
help_first() { env -u LC_ALL -u LC_MESSAGES -u LANG "$@" "$zelto" --help | head -n 1; }
[ "$(help_first LANG=en_US.UTF-8)" = "Usage: zelto [-OUT] [-Y] [--config FILE] [--date YYYY-MM-DD]" ] ||
  { echo "--help under en_US: $(help_first LANG=en_US.UTF-8)"; fail=1; }
for locale in de_DE.UTF-8 C POSIX; do
  [ "$(help_first LC_MESSAGES=$locale LANG=en_US.UTF-8)" = \
    "Aufruf: zelto [-OUT] [-Y] [--config DATEI] [--date JJJJ-MM-TT]" ] ||
    { echo "--help under $locale: $(help_first LC_MESSAGES=$locale LANG=en_US.UTF-8)"; fail=1; }
done

finish
