#!/bin/sh
# Debian packages the build and the test suite need (run as root).
set -e
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  cmake make g++ libgtest-dev faketime crashmail binkd clang libclang-rt-14-dev \
  mandoc lintian dpkg-dev file groff-base man-db bsdutils
