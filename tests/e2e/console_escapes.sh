#!/bin/bash
# The console follows its environment: colour, cursor and clearing sequences
# on a terminal only (not into a file or pipe, not with NO_COLOR or
# TERM=dumb), and code page 437 shown as UTF-8 under a UTF-8 locale.
# The run has no configuration file, so it shows the title, the open-failure
# message and the closing text.
# Usage: console_escapes.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs script
make_work zelto-console
cd "$work" || exit 1
unset NO_COLOR

E=$'\033'
rule_ascii=$(printf -- "-%.0s" $(seq 80))
rule_utf8=$(printf '\xe2\x94\x80%.0s' $(seq 80))
title=$(printf ' Zelto/2 V0.03i%65s' '')
message="Ich kann die Datei 'zelto.cfg' nicht oeffnen !?!"
closing="                            Thank's for using zelto/2"

# Runs zelto under a pseudo-terminal; its output goes through the terminal's
# line discipline, which turns every line end into CR LF.
on_terminal() {
  script -qe -c "$(printf '%q' "$zelto") 2>/dev/null" /dev/null >"$1" 2>&1
}

# With escapes, "nl" being the line end the output arrives with.
colour_text() {
  local rule=$1 nl=$2
  printf '%s' "${E}[0;37;40m${E}[2J${E}[1;37;44m${title}${E}[1;31;40m${E}[2;1H${rule}"
  printf '%s' "${E}[3;1H${message}${E}[1;32;40m${nl}${nl}${closing}${nl}${nl}${E}[0;37;40m"
}

# Without escapes: the cursor moves of the title become line ends.
plain_text() {
  local nl=$1
  printf '%s' "${title}${nl}${rule_ascii}${nl}${message}${nl}${nl}${closing}${nl}${nl}"
}

check() {  # name, file; the expected bytes are in expected.txt
  same_bytes "$2" expected.txt "$1: console text"
}

# Into a file and into a pipe, even with a colour terminal named in TERM.
TERM=xterm LC_ALL=C "$zelto" >file.txt 2>/dev/null
plain_text $'\n' >expected.txt
check "file" file.txt
TERM=xterm LC_ALL=C "$zelto" 2>/dev/null | cat >pipe.txt
check "pipe" pipe.txt

# On a terminal: every sequence, in order.
TERM=xterm LC_ALL=C on_terminal tty.txt
colour_text "$rule_ascii" $'\r\n' >expected.txt
check "terminal" tty.txt

# NO_COLOR (any non-empty value) and TERM=dumb turn the sequences off.
NO_COLOR=1 TERM=xterm LC_ALL=C on_terminal nocolor.txt
plain_text $'\r\n' >expected.txt
check "NO_COLOR" nocolor.txt
TERM=dumb LC_ALL=C on_terminal dumb.txt
check "TERM=dumb" dumb.txt

# A UTF-8 terminal gets the rule as box-drawing characters in UTF-8.
TERM=xterm LC_ALL=C.UTF-8 on_terminal utf8.txt
colour_text "$rule_utf8" $'\r\n' >expected.txt
check "UTF-8 terminal" utf8.txt

# A label and its value: bright white, then bright green, on a terminal;
# the bare text in a file.
printf 'MAILERLOG empty.log\n' >zelto.cfg
: >empty.log
TERM=xterm LC_ALL=C on_terminal label-tty.txt
grep -qF "${E}[1;37;40mLese Mailer-Logdatei: ${E}[1;32;40mempty.log"$'\r' label-tty.txt ||
  { echo "terminal: label colours missing"; od -c label-tty.txt | head -30; fail=1; }
TERM=xterm LC_ALL=C "$zelto" >label-file.txt 2>/dev/null
grep -qx 'Lese Mailer-Logdatei: empty.log' label-file.txt ||
  { echo "file: label line missing"; od -c label-file.txt | head -30; fail=1; }
if grep -q "$E" label-file.txt; then echo "file: escape sequence written"; fail=1; fi

finish
