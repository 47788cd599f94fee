#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb picks a free display number itself (-displayfd),
# so any number of tests and test runs started at the same moment never share a display, which
# xvfb-run -a (a look at the lock files, then a start that may lose the race) cannot promise.
# Usage: xvfb-run-free.sh [-s "SERVER ARGS"] COMMAND [ARG...]
# The command's exit status is the script's; the server ends with it.
set -uo pipefail
server_args=()
if [[ "${1:-}" == "-s" ]]; then
    read -r -a server_args <<<"$2"
    shift 2
fi
if [[ $# -eq 0 ]]; then
    echo "usage: $0 [-s \"SERVER ARGS\"] COMMAND [ARG...]" >&2
    exit 2
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-run-free.XXXXXX") || exit 1
number_file="$scratch/display"
: >"$number_file"
# -noreset: by default the server resets when its last client leaves, and a client connecting
# during the reset is turned away (a test that closes its display and opens a new one lost it).
Xvfb -displayfd 3 -nolisten tcp -noreset "${server_args[@]}" 3>"$number_file" </dev/null >"$scratch/log" 2>&1 &
server=$!
stop_server() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$scratch"
}
trap stop_server EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# The server writes its number once it accepts connections; wait as long as it lives.
until [[ "$(wc -l <"$number_file")" -ge 1 ]]; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "xvfb-run-free: Xvfb ended before it took a display:" >&2
        cat "$scratch/log" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=":$(tr -d '[:space:]' <"$number_file")" "$@"
