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
  (cd "$node" && faketime -f '2026-12-15 23:55:00' "$zelto" -OUT >console.txt 2>err.txt)
  local rc=$?
  [ $rc -eq 0 ] || { echo "example node $*: exit code $rc"; cat "$node"/console.txt "$node"/err.txt; fail=1; }
}

# The console of the example node's run (standard output, no terminal, the
# C locale: box lines as ASCII): the title, the logs read, the closing line.
# read_text and thanks_text are the language's words.
console_text() {
  printf ' Zelto/2 V0.03i%65s\n' ''
  printf -- '-%.0s' $(seq 80)
  printf '\n\n%s logs/line1.log\n%s logs/line2.log\n\n' "$1" "$1"
  printf '\n\n                            %s for using zelto/2\n\n' "$2"
}
console_text 'Lese Mailer-Logdatei:' "Thank's" >"$work/console-de.txt"
console_text 'Reading mailer log:' 'Thanks' >"$work/console-en.txt"

setup
same_report "$node/zelto.out" "$expected/example-de.txt"
same_bytes "$node/console.txt" "$work/console-de.txt" "German console"
setup "REPORTLANGUAGE GERMAN"
same_report "$node/zelto.out" "$expected/example-de.txt"
same_bytes "$node/console.txt" "$work/console-de.txt" "German console"
setup "REPORTLANGUAGE ENGLISH"
same_report "$node/zelto.out" "$expected/example-en.txt"
same_bytes "$node/console.txt" "$work/console-en.txt" "English console"
# No German word of the console texts in an English run, whatever it says.
german="Lese|Datei|nicht|Hinweis|Historie|gepostet|Zeitraum|Thank's"
grep -aiE "$german" "$node/console.txt" && bad "German text on the English console"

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
