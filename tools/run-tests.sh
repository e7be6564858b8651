#!/bin/sh
# Builds the program twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite on both builds;
# a third build without processor intrinsics (the scalar twins of the scan
# kernels) runs the unit and analysis tests.
set -e
cd "$(dirname "$0")/.."
# Includes point only down the layers of the folders, and every C++ file is
# as clang-format makes it.
sh tools/check-layers.sh
sh tools/check-format.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_TESTS=ON -DZELTO_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZELTO_SANITIZE=ON -DZELTO_TESTS=ON -DZELTO_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
cmake -S . -B build-noint -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_TESTS=ON -DZELTO_WERROR=ON \
  -DZELTO_INTRINSICS=OFF >/dev/null
cmake --build build-noint -j"$jobs" --target zelto_tests
status=0
(cd build && ctest --output-on-failure -j"$jobs") || status=1
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs") || status=1
(cd build-noint && ctest --output-on-failure -j"$jobs" -E '^(e2e|fuzz)_') || status=1
# A few seconds of fuzzing per target (clang and libFuzzer); a finding fails.
fuzz/run-fuzzers.sh 4 || status=1
exit $status
