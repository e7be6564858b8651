#!/bin/bash
# The documents say what the program and the package do: the manual page
# renders cleanly, and README, the manual page, the packaged and the example
# configuration agree where they name the same thing.
# Usage: docs_agree.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
plain_build_only
needs groff
page=$source_dir/docs/zelto.1
readme=$source_dir/README.md

# The manual page: no warning from either formatter.
if command -v mandoc >/dev/null; then
  lint=$(mandoc -Tlint "$page" 2>&1)
  [ -z "$lint" ] || { echo "mandoc -Tlint: $lint"; fail=1; }
fi
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff: $warnings"; fail=1; }
# The alternating-font macros glue words together when a sentence goes on in
# the same line as the macro, and a hyphenation point inside a word breaks it
# with a hyphen that a reader copies.
rendered=$(LC_ALL=C.UTF-8 groff -man -Tutf8 "$page" 2>/dev/null | col -b)
if LC_ALL=C.UTF-8 grep -nE '\)\)?:[a-z]|\([-‐]$' <<<"$rendered"; then
  echo "manual page: words glued or broken"; fail=1
fi

# One local inbound: the packaged configuration posts where README and the
# example configuration tell the sysop to let the tosser read without a
# password check.
inbound() { sed -n 's/^INBOUNDDIR //p' "$1"; }
packaged=$(inbound "$source_dir/debian/zelto.cfg")
example=$(inbound "$source_dir/docs/zelto.cfg.example")
walkthrough=$(sed -n 's/^INBOUNDDIR //p' "$readme")
[ -n "$packaged" ] || { echo "debian/zelto.cfg names no INBOUNDDIR"; fail=1; }
for other in "$example" "$walkthrough"; do
  [ "$other" = "$packaged" ] || { echo "INBOUNDDIR: '$packaged' packaged, '$other' elsewhere"; fail=1; }
done
grep -qF "TOSSDIR $packaged NOSECURITY" <(tr '\n' ' ' <"$readme" | tr -s ' ') ||
  { echo "README: the tosser is not told to read $packaged without a password check"; fail=1; }

# The section digits behind "!-": README and the manual page name the same
# range, the one the packaged example documents.
readme_digits=$(tr '\n' ' ' <"$readme" | grep -oE 'the digits 1 to [0-9]' | head -n 1)
page_digits=$(tr '\n' ' ' <<<"$rendered" | tr -s ' ' | grep -oE 'the digits 1 to [0-9]' | head -n 1)
example_digits=$(grep -oE 'the digits 1 to [0-9]' "$source_dir/docs/zelto.cfg.example")
[ "${readme_digits##* }" = "${page_digits##* }" ] && [ "${example_digits##* }" = "${page_digits##* }" ] ||
  { echo "!- digits: README '$readme_digits', page '$page_digits', example '$example_digits'"; fail=1; }

finish
