#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, skipping those already present.
# Usage: scripts/install-deps.sh [--fuzz]   (--fuzz adds clang-14's sanitizer and libFuzzer runtime)
set -euo pipefail

packages=(
    build-essential clang-14 cmake ninja-build lld pkg-config python3 tzdata
    libgtest-dev libgmock-dev libbenchmark-dev
    libjsoncpp-dev zlib1g-dev libssl-dev libsqlite3-dev libhttp-parser-dev clang-format-14
    qt6-base-dev fonts-noto-cjk xvfb xauth liblua5.1-0-dev xdotool
    libcurl4-openssl-dev libarchive-dev openssl libjpeg62-turbo-dev libx11-dev qt6-translations-l10n
    libzxing-dev libpng-dev libdeflate-dev traceroute xclip
)
if [[ "${1:-}" == "--fuzz" ]]; then
    packages+=(libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
