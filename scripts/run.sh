#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
if [[ -x "$root/build/bin/client" ]]; then
    exec "$root/build/bin/client" "$@"
fi
echo "Built everything into build/bin; the client program does not exist yet, so nothing runs."
