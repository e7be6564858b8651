#!/bin/bash
# The Debian package, as a sysop gets it: built with dpkg-buildpackage in a
# copy of the source tree (the tree itself stays clean), linted and its
# contents checked; then, run as root, installed, the example node run
# through the installed binary, the installed configuration run as the
# mailer's user ftn into /var/lib/zelto and /var/log/zelto, the units
# verified, and the package purged again. The machine is never changed: the
# installation happens in a private mount namespace whose /etc, /var and /usr
# are throwaway overlays of the real ones, and the test checks afterwards
# that nothing under /etc, /var/lib/dpkg or /lib/systemd and no user or
# group changed. Without root or overlays the installation is skipped; the
# build, lintian and the contents checks always run.
# Usage: install_deb.sh <path-to-zelto> <fixtures-dir>
. "$(dirname "$0")/lib.sh"

# The package installed, run and purged: called inside the private mount
# namespace (this script again, with the work directory and the package).
install_run_purge() {
  local work=$1 deb=$2 layer node rc fail=0
  # Throwaway layers over the places a package and its scripts write to; the
  # real directories below them stay as they are. (/lib is /usr/lib.)
  for layer in etc var usr; do
    mkdir -p "$work/layers/$layer/upper" "$work/layers/$layer/work"
    mount -t overlay "overlay-$layer" \
      -o "lowerdir=/$layer,upperdir=$work/layers/$layer/upper,workdir=$work/layers/$layer/work" \
      "/$layer" || { echo "cannot lay an overlay over /$layer"; return 77; }
  done
  # The maintainer scripts must not reach the machine's own systemd.
  if [ -d /run/systemd/system ]; then mount -t tmpfs none /run/systemd || return 77; fi
  dpkg -i "$deb" >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt"; echo "dpkg -i failed"; return 1; }
  getent passwd ftn >/dev/null || { echo "no user ftn after the installation"; fail=1; }
  for dir in /var/lib/zelto /var/log/zelto; do
    [ "$(stat -c %U "$dir")" = ftn ] || { echo "$dir is not owned by ftn"; fail=1; }
  done
  dpkg-query -W -f '${Conffiles}\n' zelto | grep -q '^ /etc/zelto/zelto.cfg ' ||
    { echo "/etc/zelto/zelto.cfg is no conffile"; fail=1; }
  # Installed, not enabled: the sysop enables the timer.
  if ls /etc/systemd/system/*.wants/zelto.* >/dev/null 2>&1; then
    echo "a unit is enabled by the installation"; fail=1
  fi

  # The binary: Debian's hardening. The control-flow marks are compiled in,
  # but Debian 12's C start files carry none, so no program here has them.
  hardening-check --nocfprotection /usr/bin/zelto || { echo "hardening-check fails"; fail=1; }

  # The units, as installed.
  if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify /lib/systemd/system/zelto.service /lib/systemd/system/zelto.timer \
      >"$work/verify.txt" 2>&1 || { cat "$work/verify.txt"; echo "units do not verify"; fail=1; }
  fi
  if command -v logrotate >/dev/null; then
    logrotate -d /etc/logrotate.d/zelto >"$work/logrotate.txt" 2>&1 ||
      { cat "$work/logrotate.txt"; echo "logrotate refuses its file"; fail=1; }
  fi

  # --- The example node through the installed binary (its logs made for 15
  # December), without a locale as under cron: the report is written, and the
  # console text is plain ASCII with the title rule in dashes.
  node=$work/node
  cp -r "$source_dir/example" "$node"
  rm -rf "$node/logs" "$node"/zelto.out "$node"/zelto.old && mkdir "$node/logs"
  for template in "$node"/templates/*.log; do
    sed "s/@DAY@/15 Dec/" "$template" >"$node/logs/$(basename "$template")"
  done
  (cd "$node" && faketime -f '2026-12-15 23:55:00' /usr/bin/zelto -OUT >"$work/node.txt" 2>&1)
  rc=$?
  [ $rc -eq 0 ] || { echo "example node: exit code $rc, expected 0"; cat "$work/node.txt"; fail=1; }
  for row in '2:2474/400 ' 'LEITUNG 1 ' 'LEITUNG 2 '; do
    grep -q "^$row" "$node/zelto.out" 2>/dev/null || { echo "example node: no row $row"; fail=1; }
  done
  if LC_ALL=C grep -q '[^ -~]' <(tr -d '\r\n' <"$work/node.txt"); then
    echo "example node: console text is not plain ASCII"; od -c "$work/node.txt" | head; fail=1
  fi
  grep -qx -- "$(printf -- '-%.0s' $(seq 80))" "$work/node.txt" ||
    { echo "example node: no title rule of dashes"; fail=1; }

  # --- The installed configuration as the service runs it: as ftn, in
  # /var/lib/zelto, for yesterday; only its binkd log is a test log here.
  cat >"$work/binkd.log" <<'LOG'
+ 15 Dec 03:10:00 [2001] outgoing session with 127.0.0.1:24554
+ 15 Dec 03:10:42 [2001] done (to 2:2448/1@fidonet, OK, S/R: 2/1 (12359/54321 bytes))
LOG
  chmod 644 "$work/binkd.log"
  sed "s|^MAILERLOG /var/log/binkd/binkd\* |MAILERLOG $work/binkd.log* |" /etc/zelto/zelto.cfg \
    >"$work/zelto.cfg"
  grep -qF "MAILERLOG $work/binkd.log* " "$work/zelto.cfg" ||
    { echo "the installed configuration names no binkd log"; fail=1; }
  chmod 644 "$work/zelto.cfg"
  (cd /var/lib/zelto && runuser -u ftn -- faketime -f '2026-12-16 01:30:00' /usr/bin/zelto \
     --config "$work/zelto.cfg" -Y >"$work/ftn.txt" 2>&1)
  rc=$?
  [ $rc -eq 0 ] || { echo "installed configuration: exit code $rc, expected 0"; cat "$work/ftn.txt"; fail=1; }
  grep -q '^2:2448/1 ' /var/lib/zelto/zelto.out 2>/dev/null ||
    { echo "no report in /var/lib/zelto"; ls -la /var/lib/zelto; fail=1; }
  [ "$(stat -c %U /var/lib/zelto/zelto.out 2>/dev/null)" = ftn ] || { echo "report not ftn's"; fail=1; }
  [ ! -e "$work/zelto.out" ] || { echo "report written beside the configuration"; fail=1; }
  {
    printf '+ 16.12.26 01:30:00 Mi - Start Zelto/2 V0.03i\r\n'
    printf '+ 16.12.26 01:30:00 Mi - Ende  Zelto/2 V0.03i\r\n\r\n'
  } >"$work/expected.log"
  cmp -s /var/log/zelto/zelto.log "$work/expected.log" ||
    { echo "run log in /var/log/zelto differs"; cat -A /var/log/zelto/zelto.log; fail=1; }

  # --- Purge: the program, its configuration and its data are gone.
  dpkg --purge zelto >"$work/purge.txt" 2>&1 || { cat "$work/purge.txt"; echo "purge failed"; fail=1; }
  for path in /usr/bin/zelto /etc/zelto /var/lib/zelto /var/log/zelto /etc/logrotate.d/zelto \
              /lib/systemd/system/zelto.timer; do
    [ ! -e "$path" ] || { echo "left after the purge: $path"; fail=1; }
  done
  return $fail
}
if [ "${3:-}" = --in-namespace ]; then
  install_run_purge "$4" "$5"
  exit $?
fi

# Both builds share one source tree: the plain build packages it.
plain_build_only
needs dpkg-buildpackage dh dpkg-deb lintian
make_work zelto-deb
chmod 755 "$work"

# --- Build, in a copy of the tree without build directories and example output.
mkdir "$work/src"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./example/logs \
  --exclude='./example/zelto.o*' -cf - . | tar -C "$work/src" -xf -
(cd "$work/src" && DEB_BUILD_OPTIONS=parallel=2 dpkg-buildpackage -us -uc -b) \
  >"$work/build.txt" 2>&1 || { tail -40 "$work/build.txt"; echo "dpkg-buildpackage failed"; exit 1; }
deb=$(ls "$work"/zelto_*_*.deb 2>/dev/null | head -n 1)
changes=$(ls "$work"/zelto_*.changes 2>/dev/null | head -n 1)
[ -n "$deb" ] && [ -n "$changes" ] || { echo "no package was made"; exit 1; }

# --- lintian, every remark shown (info and pedantic too): none may be an
# error, a warning or about hardening.
lintian -I -E --pedantic --tag-display-limit 0 "$changes" >"$work/lintian.txt" 2>&1
grep -v 'running with root privileges' "$work/lintian.txt"
if grep -E '^[EW]: |hardening' "$work/lintian.txt" >/dev/null; then
  echo "lintian: errors, warnings or hardening remarks"; fail=1
fi

# --- The files a sysop relies on are in the package.
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for file in ./usr/bin/zelto ./usr/share/man/man1/zelto.1.gz ./usr/share/doc/zelto/copyright \
            ./usr/share/doc/zelto/changelog.gz ./usr/share/doc/zelto/zelto.cfg.example \
            ./etc/zelto/zelto.cfg ./etc/logrotate.d/zelto ./lib/systemd/system/zelto.service \
            ./lib/systemd/system/zelto.timer ./var/lib/zelto/ ./var/log/zelto/; do
  grep -qxF "$file" "$work/contents.txt" || { echo "not in the package: $file"; fail=1; }
done
# The description of the JSON output (compressed when it is large).
grep -qxE '\./usr/share/doc/zelto/zelto-json\.md(\.gz)?' "$work/contents.txt" ||
  { echo "not in the package: ./usr/share/doc/zelto/zelto-json.md"; fail=1; }
grep -q '^License: Expat' "$work/src/debian/copyright" || { echo "copyright: no Expat licence"; fail=1; }

# --- Install, run and purge in a private mount namespace, never on the
# machine itself; only root can lay the overlays.
skip_install() { echo "the installation is skipped: $*"; finish; }
[ "$(id -u)" -eq 0 ] || skip_install "it needs root"
for tool in unshare mount hardening-check faketime runuser flock; do
  command -v $tool >/dev/null || skip_install "$tool is missing"
done
# One package test at a time, and never over a zelto that the machine has
# installed itself (its conffile may hold the sysop's changes).
exec 9>/tmp/zelto-install-deb.lock
flock -w 900 9 || { echo "another package test holds the lock"; exit 1; }
if dpkg-query -W -f '${Status}' zelto 2>/dev/null | grep -qv 'not-installed'; then
  skip_install "zelto is installed on this machine"
fi
# What the installation could change on a machine: the files under /etc,
# /var/lib/dpkg and /lib/systemd (name, size, time, mode, owner), the users
# and groups.
machine_state() {
  find /etc /var/lib/dpkg /lib/systemd/ -xdev -printf '%p %s %T@ %m %u:%g\n' 2>/dev/null | sort
  getent passwd | sort
  getent group | sort
}
machine_state >"$work/before.txt"
unshare --mount --propagation private bash "$0" "$1" "$2" --in-namespace "$work" "$deb"
rc=$?
case $rc in
  0) ;;
  77) echo "the installation is skipped: no overlays in a private mount namespace here" ;;
  *) fail=1 ;;
esac
machine_state >"$work/after.txt"
if ! cmp -s "$work/before.txt" "$work/after.txt"; then
  echo "the machine changed:"; diff "$work/before.txt" "$work/after.txt" | head -20; fail=1
fi

finish
