#!/bin/sh
# Fails when a tracked C++ file differs from what clang-format makes of it
# (.clang-format at the top of the tree).
cd "$(dirname "$0")/.." || exit 2
command -v clang-format >/dev/null 2>&1 || { echo "check-format: clang-format is missing" >&2; exit 2; }
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
