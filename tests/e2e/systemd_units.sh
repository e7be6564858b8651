#!/bin/bash
# The packaged service and timer pass `systemd-analyze verify` (no running
# systemd needed), with the service's program pointed at the built binary
# and its user at one that exists here (the manual page is not installed
# yet, so its link is not followed), and say what the sysop relies on.
set -u
zelto=$(realpath "$1")
fixtures=$(realpath "$2")
units=$(dirname "$(dirname "$fixtures")")/debian
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing"; exit 77; }
work=$(mktemp -d /tmp/zelto-units.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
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
next=$(systemd-analyze calendar --iterations=2 '*-*-* 01:30:00' 2>/dev/null | grep -c '01:30:00')
[ "$next" -ge 2 ] || { echo "OnCalendar does not give 01:30 every day"; fail=1; }

exit $fail
