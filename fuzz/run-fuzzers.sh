#!/bin/sh
# Builds the fuzz targets with clang (in build-fuzz) and runs each for a
# number of seconds, starting from its seed corpus in fuzz/corpus/<target>;
# what a run finds new is kept in build-fuzz/corpus/<target>, and an input
# that breaks an invariant or trips a sanitizer in build-fuzz/findings/.
# Exits 1 on a finding. FUZZ_PARALLEL=2 runs two targets at a time.
# Usage: fuzz/run-fuzzers.sh [seconds per target] [target...]
set -u
cd "$(dirname "$0")/.."
seconds=${1:-5}
[ $# -gt 0 ] && shift
targets=${*:-config canta_bink xenia binkd analysis body_filter address driver}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing, no fuzzing"
  exit 0
fi
if [ -z "${FUZZ_BUILT:-}" ]; then
  CXX=clang++ cmake -S . -B build-fuzz -DZELTO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
  cmake --build build-fuzz -j"$(nproc)" --target zelto_fuzz >/dev/null || exit 1
  mkdir -p build-fuzz/findings
fi

run_one() {
  target=$1
  log=build-fuzz/fuzz-$target.log
  mkdir -p "build-fuzz/corpus/$target"
  if build-fuzz/${target}_fuzz -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$target-" \
      "build-fuzz/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz $target: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") executions in ${seconds}s, no finding"
  else
    echo "fuzz $target: FINDING (see $log)"
    grep -E 'invariant broken|ERROR:|runtime error|Test unit written' "$log" | head -5
    return 1
  fi
}

status=0
if [ "${FUZZ_PARALLEL:-1}" -gt 1 ]; then
  # This script once per target, FUZZ_PARALLEL at a time.
  for target in $targets; do echo "$target"; done |
    FUZZ_BUILT=1 FUZZ_PARALLEL=1 xargs -P "$FUZZ_PARALLEL" -n 1 "$0" "$seconds" || status=1
else
  for target in $targets; do run_one "$target" || status=1; done
fi
exit $status
