#!/bin/sh
# Debian packages the build, the test suite and the build of the Debian
# package need (run as root).
set -e
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  cmake make g++ libgtest-dev zlib1g-dev libsqlite3-dev nlohmann-json3-dev sqlite3 faketime crashmail binkd clang libclang-rt-14-dev clang-format \
  mandoc lintian dpkg-dev file groff-base man-db bsdutils \
  debhelper devscripts adduser systemd logrotate util-linux strace \
  chromium fonts-dejavu-core
