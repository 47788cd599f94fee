#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
# Usage: scripts/test.sh [--sanitize]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if [[ "${1:-}" == "--sanitize" ]]; then
    dir="$root/build-asan"
    # -O1 with line tables only: what the sanitizers recommend, and half the compile time of -O2 -g.
    "$root/scripts/build.sh" "$dir" -DQV_SANITIZE=ON -DQV_BENCH=OFF \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
    dir="$root/build"
    "$root/scripts/build.sh" "$dir"
fi
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
