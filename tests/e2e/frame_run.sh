#!/bin/bash
# The program frame end to end: a run without configuration, and a run whose
# configuration enables the run log (start and end entry, byte for byte).
# Usage: frame_run.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs faketime
make_work zelto-frame
cd "$work" || exit 1

# An empty directory: title, the open-failure message, the closing text, exit 1.
faketime -f '2026-12-15 14:07:33' "$zelto" >console.txt 2>err.txt
rc=$?
{
  printf ' Zelto/2 V0.03i%65s\n' ''
  printf -- '-%.0s' $(seq 80); printf '\n'
  printf "Ich kann die Datei 'zelto.cfg' nicht oeffnen !?!"
  printf '\n\n                            Thank'"'"'s for using zelto/2\n\n'
} >expected.txt
[ $rc -eq 1 ] || { echo "exit code $rc, expected 1"; fail=1; }
same_bytes console.txt expected.txt "console text"
[ ! -e zelto.out ] || { echo "a report was written"; fail=1; }
[ "$(cat err.txt)" = "zelto: cannot read configuration 'zelto.cfg': No such file or directory" ] ||
  { echo "standard error: $(cat err.txt)"; fail=1; }

# A configuration with a run log and nothing else: exactly the start entry
# and the end entry with its empty line; with no log to read the run could
# not do its job.
printf 'ZELTOLOGFILE run.log\r\n; nothing else\n' >zelto.cfg
faketime -f '2026-12-15 14:07:33' "$zelto" -out >/dev/null 2>err.txt
rc=$?
[ "$(cat err.txt)" = "zelto: zelto.cfg: no MAILERLOG entry
zelto: no mailer log could be read" ] || { echo "standard error: $(cat err.txt)"; fail=1; }
printf '+ 15.12.26 14:07:33 Di - Start Zelto/2 V0.03i\r\n+ 15.12.26 14:07:33 Di - Ende  Zelto/2 V0.03i\r\n\r\n' >expected.log
[ $rc -eq 1 ] || { echo "exit code $rc, expected 1"; fail=1; }
same_bytes run.log expected.log "run log"

# A second run appends.
faketime -f '2026-12-15 14:07:34' "$zelto" >/dev/null 2>&1
[ "$(grep -c Start run.log)" = 2 ] || { echo "run log not appended"; fail=1; }
finish
