#!/bin/bash
# Builds the Debian package with `cpack -G DEB`, checks it with lintian (no
# error) and installs it with `dpkg -i` into a private root with its own
# package database, so that the test never changes the machine it runs on.
set -u
zelto=$(realpath "$1")
build=$(dirname "$zelto")
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian mandoc; do
  command -v $tool >/dev/null || { echo "$tool is missing"; exit 77; }
done
work=$(mktemp -d /tmp/zelto-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
export LC_ALL=C

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.txt" 2>&1 ||
  { cat "$work/cpack.txt"; echo "cpack failed"; exit 1; }
deb=$(ls "$work"/pkg/zelto_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.txt"; echo "no package was made"; exit 1; }

# lintian: every tag is shown, an error fails the test.
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges'
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "lintian reports errors"; fail=1; }

# The package's dependencies are met on this system.
deps=$(dpkg-deb -f "$deb" Depends)
IFS=',' read -ra items <<<"$deps"
for item in "${items[@]}"; do
  read -r name op version <<<"$(echo "$item" | tr -d '()')"
  installed=$(dpkg-query -W -f '${Version}' "$name" 2>/dev/null) ||
    { echo "dependency $name is not installed here"; fail=1; continue; }
  if [ -n "${op:-}" ] && ! dpkg --compare-versions "$installed" "$op" "$version"; then
    echo "dependency $item not met by $name $installed"; fail=1
  fi
done

# dpkg -i into an empty root; the dependencies were checked above.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --log=/dev/null -i "$deb" >"$work/dpkg.txt" 2>&1 ||
  { cat "$work/dpkg.txt"; echo "dpkg -i failed"; fail=1; }
status=$(dpkg --root="$root" -s zelto 2>/dev/null | sed -n 's/^Status: //p')
[ "$status" = "install ok installed" ] || { echo "package status: $status"; fail=1; }
for file in usr/bin/zelto usr/share/man/man1/zelto.1.gz usr/share/doc/zelto/copyright \
            usr/share/doc/zelto/changelog.gz usr/share/doc/zelto/zelto.cfg.example; do
  [ -f "$root/$file" ] || { echo "not in the package: $file"; fail=1; }
done
mandoc -T lint -W style "$root/usr/share/man/man1/zelto.1.gz" ||
  { echo "mandoc lint of the packaged manual page failed"; fail=1; }
version=$("$root/usr/bin/zelto" --version)
[ "$version" = "Zelto/2 V0.03i" ] || { echo "installed zelto --version: $version"; fail=1; }
"$root/usr/bin/zelto" --help | head -n 1 | grep -q '^Aufruf: zelto ' ||
  { echo "installed zelto --help shows no usage"; fail=1; }

exit $fail
