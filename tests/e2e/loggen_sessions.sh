#!/bin/bash
# The log generator writes exactly the sessions it is asked for: zelto books
# every generated session of the analysed day, in each dialect, with the
# requested number of distinct nodes, and none of the other days' sessions or
# of the filler calls. A seed always gives the same log.
# Usage: loggen_sessions.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
needs "$loggen" faketime
export TZ=UTC
make_work zelto-loggen

# dialect | extra generator option | zelto switch | analysed day
cases='bink||-OUT|15
canta||-OUT|15
xenia||-OUT|15
bink|--crlf|-OUT|15
xenia||-Y|14'

while IFS='|' read -r dialect extra switch day; do
  name="$dialect $extra $switch"
  dir="$work/$dialect$extra$switch"
  mkdir -p "$dir"
  # Three days, 37 sessions a day over 5 nodes, filled up to 256 KiB.
  "$loggen" --dialect "$dialect" $extra --last 2026-12-15 --days 3 --sessions 37 \
    --nodes 5 --seed 7 --size 256K -o "$dir/mailer.log" || bad "generator failed"
  size=$(stat -c %s "$dir/mailer.log")
  if [ "$size" -lt 262144 ] || [ "$size" -gt 266240 ]; then
    bad "log of $size bytes for 256 KiB"
  fi
  printf 'MAILER %s\nMAILERLOG mailer.log\n' "$dialect" >"$dir/zelto.cfg"
  (cd "$dir" && TZ=UTC faketime -f '2026-12-15 23:59:59' "$zelto" "$switch" >/dev/null)
  sessions=$(grep -a -o 'Gesamt Sessions: *[0-9]*' "$dir/zelto.out" 2>/dev/null | grep -o '[0-9]*$')
  [ "$sessions" = 37 ] || bad "report counts '${sessions}' sessions on day $day, not 37"
  nodes=$(grep -a -c -E '^[0-9]+:[0-9]+/[0-9]+ ' "$dir/zelto.out" 2>/dev/null)
  [ "$nodes" = 5 ] || bad "report has '${nodes}' node rows, not 5"
done <<<"$cases"
unset name

# CANTA's request processor announces itself with a begin line inside the
# session, which must not end it; the case above covers it only if it occurs.
grep -q 'begin, Cantaloup RP' "$work/canta-OUT/mailer.log" ||
  bad "canta: no request processor line in the generated log"

# Reproducible from the seed, and the seed matters.
"$loggen" --last 2026-12-15 --days 2 --sessions 20 --nodes 4 --seed 7 --size 64K -o "$work/a.log"
"$loggen" --last 2026-12-15 --days 2 --sessions 20 --nodes 4 --seed 7 --size 64K -o "$work/b.log"
"$loggen" --last 2026-12-15 --days 2 --sessions 20 --nodes 4 --seed 8 --size 64K -o "$work/c.log"
cmp -s "$work/a.log" "$work/b.log" || bad "same seed, different logs"
cmp -s "$work/a.log" "$work/c.log" && bad "different seeds, same log"

# Bad options are refused with exit code 2 and write nothing.
for option in "--dialect fido" "--days 0" "--first 2026-02-30" "--size 12X" \
  "--first 2026-12-01 --last 2026-11-30"; do
  "$loggen" $option -o "$work/bad.log" 2>/dev/null
  [ $? = 2 ] || bad "option '$option' accepted"
  [ -e "$work/bad.log" ] && bad "option '$option' wrote a log" && rm -f "$work/bad.log"
done

finish
