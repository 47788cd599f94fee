#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
# Usage: scripts/test.sh [--sanitize | --fuzz] [--build-only]
#   --sanitize    the suite under the address and undefined-behaviour sanitizers (build-asan/)
#   --fuzz        the same suite built with clang-14, whose code also carries libFuzzer's coverage,
#                 and every fuzz target's fuzzer beside it (build-fuzz/): what CI runs
#   --build-only  install and build, run nothing
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=
build_only=0
for word in "$@"; do
    case "$word" in
        --sanitize | --fuzz) mode=$word ;;
        --build-only) build_only=1 ;;
        *)
            echo "usage: scripts/test.sh [--sanitize | --fuzz] [--build-only]" >&2
            exit 2
            ;;
    esac
done
# -O1 with line tables only: what the sanitizers recommend, and half the compile time of -O2 -g.
sanitizer_flags=(-DQV_SANITIZE=ON -DQV_BENCH=OFF
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
case "$mode" in
    --sanitize)
        "$root/scripts/install-deps.sh"
        dir="$root/build-asan"
        "$root/scripts/build.sh" "$dir" "${sanitizer_flags[@]}"
        ;;
    --fuzz)
        "$root/scripts/install-deps.sh" --fuzz
        dir="$root/build-fuzz"
        CC=clang-14 CXX=clang++-14 "$root/scripts/build.sh" "$dir" "${sanitizer_flags[@]}" -DQV_FUZZ=ON
        ;;
    "")
        "$root/scripts/install-deps.sh"
        dir="$root/build"
        "$root/scripts/build.sh" "$dir"
        ;;
esac
[[ $build_only -eq 1 ]] && exit 0
if [[ -n "$mode" ]]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cd "$dir"
skip=()
if [[ -n "$mode" ]]; then
    # The simulated servers' own tests run Python alone: the plain suite runs them, no sanitizer
    # has anything to see in them.
    skip=(--label-exclude '^sim$')
fi
# Two tests more than cores: many of them spend much of their time waiting on simulators, sockets
# and timers (on two cores, four at once took a sixth less time than two).
ctest --output-on-failure --parallel "$(($(nproc) + 2))" --timeout 600 "${skip[@]}"
