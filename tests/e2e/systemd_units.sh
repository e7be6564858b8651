#!/bin/bash
# The packaged service and timer pass `systemd-analyze verify` (no running
# systemd needed), with the service's program pointed at the built binary
# and its user at one that exists here (the manual page is not installed
# yet, so its link is not followed), say what the sysop relies on, and keep
# the service confined to the places of the packaged configuration.
# Usage: systemd_units.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"
units=$source_dir/debian
needs systemd-analyze
make_work zelto-units
user=ftn
getent passwd ftn >/dev/null || user=$(id -un)
sed -e "s|^ExecStart=/usr/bin/zelto |ExecStart=$zelto |" -e "s|^User=ftn\$|User=$user|" \
  "$units/zelto.service" >"$work/zelto.service"
cp "$units/zelto.timer" "$work/zelto.timer"
grep -q "^ExecStart=$zelto " "$work/zelto.service" || { echo "service: ExecStart not found"; fail=1; }
(cd "$work" && systemd-analyze verify --man=no "$work/zelto.service" "$work/zelto.timer") \
  >"$work/verify.txt" 2>&1 || { cat "$work/verify.txt"; echo "units do not verify"; fail=1; }
# verify also reports problems without failing; any line about the units is one.
if grep -q 'zelto\.' "$work/verify.txt"; then cat "$work/verify.txt"; fail=1; fi

# What the units promise: a oneshot run as ftn of yesterday, exit 13 (mail
# posted) counting as success so that only 1 marks it failed, and a daily
# timer at 01:30 that catches up on a missed night.
expect() {  # file, exact line
  grep -qxF "$2" "$units/$1" || { echo "$1: no line '$2'"; fail=1; }
}
expect zelto.service 'Type=oneshot'
expect zelto.service 'User=ftn'
expect zelto.service 'SuccessExitStatus=13'
expect zelto.service 'ExecStart=/usr/bin/zelto --config /etc/zelto/zelto.cfg -Y'
expect zelto.timer 'OnCalendar=*-*-* 01:30:00'
expect zelto.timer 'Persistent=true'
expect zelto.timer 'WantedBy=timers.target'
# Confined: the rest of the system read-only, no privilege, no network; an
# exposure of 4.9 or less is "OK" (or better) in systemd's own rating.
rating=$(cd "$work" && systemd-analyze security --offline=true --no-pager "$units/zelto.service" 2>&1 |
  sed -n 's/.*Overall exposure level for zelto.service: \([0-9.]*\) .*/\1/p')
if [ -z "$rating" ]; then
  echo "systemd-analyze security gives no rating"; fail=1
elif ! awk -v r="$rating" 'BEGIN { exit !(r <= 4.9) }'; then
  echo "service exposure $rating, expected 4.9 or less"; fail=1
fi
# The service may write where the packaged configuration puts the report,
# the run log, the packets and the netmail (commented out or not), each with
# "-" so that a place the sysop does not use does not stop the unit.
writable=$(sed -n 's/^ReadWritePaths=//p' "$units/zelto.service" | tr ' ' '\n')
for place in $(sed -n 's/^;\{0,1\}\(REPORTDIR\|INBOUNDDIR\|NETMAILDIR\) //p' "$units/zelto.cfg") \
             "$(dirname "$(sed -n 's/^ZELTOLOGFILE //p' "$units/zelto.cfg")")"; do
  grep -qxF -- "-$place" <<<"$writable" || { echo "service: $place is not writable (as -$place)"; fail=1; }
done
# The system calls of a whole run (the fixture node posting its report, as a
# user without privilege, as the service runs) all pass the service's
# SystemCallFilter lines: the allowed sets, less the denied ones ("~").
syscalls() {  # the calls of a set, its nested sets expanded
  local item
  for item in "$@"; do
    case $item in
      @*) syscalls $(systemd-analyze syscall-filter --no-pager "$item" | sed -n '/^@/,$p' |
                     tail -n +2 | sed 's/^ *//; /^#/d; /^$/d') ;;
      *) echo "$item" ;;
    esac
  done
}
if command -v strace >/dev/null && command -v faketime >/dev/null &&
   ! grep -q '^ZELTO_SANITIZE:BOOL=ON' "$(dirname "$zelto")/CMakeCache.txt" 2>/dev/null; then
  syscalls $(sed -n 's/^SystemCallFilter=\([^~]\)/\1/p' "$units/zelto.service") | sort -u >"$work/allowed.txt"
  syscalls $(sed -n 's/^SystemCallFilter=~//p' "$units/zelto.service") | sort -u >"$work/denied.txt"
  node=$work/node
  mkdir -p "$node/in" "$node/net"
  cp "$fixtures/delivery/node/zelto.cfg" "$fixtures/delivery/node/bink.log" "$node/"
  chmod -R a+rwX "$work"
  as=
  [ "$(id -u)" -ne 0 ] || as="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
  (cd "$node" && $as strace -f -qq -o "$node/trace.txt" \
     faketime -f '2026-12-15 14:07:33' "$zelto" >/dev/null 2>&1)
  rc=$?
  [ $rc -eq 13 ] || { echo "the traced run: exit code $rc, expected 13"; fail=1; }
  sed -nE 's/^[0-9]+ +([a-z0-9_]+)\(.*/\1/p' "$node/trace.txt" | sort -u >"$work/used.txt"
  [ -s "$work/used.txt" ] || { echo "no system call traced"; fail=1; }
  outside=$( (comm -23 "$work/used.txt" "$work/allowed.txt"; comm -12 "$work/used.txt" "$work/denied.txt") | tr '\n' ' ')
  [ -z "$outside" ] || { echo "system calls the service refuses: $outside"; fail=1; }
else
  echo "skipped: the system calls of a run (needs strace and faketime, and the plain build)"
fi
expect zelto.service 'ProtectSystem=strict'
expect zelto.service 'ProtectHome=read-only'
expect zelto.service 'PrivateTmp=yes'
expect zelto.service 'NoNewPrivileges=yes'
expect zelto.service 'SystemCallFilter=@system-service'
next=$(systemd-analyze calendar --iterations=2 '*-*-* 01:30:00' 2>/dev/null | grep -c '01:30:00')
[ "$next" -ge 2 ] || { echo "OnCalendar does not give 01:30 every day"; fail=1; }

finish
