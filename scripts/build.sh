#!/usr/bin/env bash
# Configures and builds the project into a build folder.
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
# clang-14 unless CC and CXX name another compiler: the sanitizer build is made with it too, and it
# compiles the GoogleTest-heavy test files in about half GCC's time. The compiler is fixed when a
# build folder is first configured.
export CC=${CC:-clang-14} CXX=${CXX:-clang++-14}
shift || true
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir" --parallel "$(nproc)"
