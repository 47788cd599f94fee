#!/usr/bin/env bash
# Installs what is missing, builds everything, starts the simulated broker with a demo account made
# for this run and starts the client against it. When the client ends, or on Ctrl-C, the broker
# stops with it: no server is left running.
#
# Usage: scripts/run.sh [--no-build] [--build-dir DIR] [--home DIR] [--demo-user NAME] [-- client args]
#   --no-build        use the build as it is (installs and builds nothing)
#   --build-dir DIR   the build folder (default: build/ of the repository)
#   --home DIR        the run's data folder (default: DIR/run of the build): the client's settings,
#                     logs and the broker's client side go there, never into the user's own data
#   --demo-user NAME  the demo account's user name (default DEMO01)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
home=""
user="DEMO01"
build_it=1
while [[ $# -gt 0 ]]; do
    case "$1" in
        --no-build) build_it=0; shift ;;
        --build-dir) build="$2"; shift 2 ;;
        --home) home="$2"; shift 2 ;;
        --demo-user) user="$2"; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run.sh: no display: the client is a desktop program. Start it in a graphical session," >&2
    echo "        or under a virtual one: xvfb-run -a scripts/run.sh" >&2
    exit 1
fi

if [[ $build_it -eq 1 ]]; then
    "$root/scripts/install-deps.sh"
    "$root/scripts/build.sh" "$build"
fi
build=$(cd "$build" && pwd)
client="$build/bin/client"
if [[ ! -x "$client" ]]; then
    echo "run.sh: no client program in $build/bin (build it, or drop --no-build)" >&2
    exit 1
fi

home=${home:-$build/run}
mkdir -p -m 700 "$home"
home=$(cd "$home" && pwd)
client_root="$home/Norbeam/Game"
mkdir -p -m 700 "$client_root"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qvrun-XXXXXX")
broker_pid=""
client_pid=""

stop_all() {
    trap - EXIT INT TERM
    if [[ -n "$client_pid" ]] && kill -0 "$client_pid" 2>/dev/null; then
        kill -TERM "$client_pid" 2>/dev/null || true
        wait "$client_pid" 2>/dev/null || true
    fi
    if [[ -n "$broker_pid" ]] && kill -0 "$broker_pid" 2>/dev/null; then
        kill -TERM "$broker_pid" 2>/dev/null || true
        wait "$broker_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap stop_all EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM

# The broker keeps its records and logs in the run's folder ("broker/") after the end.
python3 "$root/tests/sim/broker.py" --dir "$home/broker" --client-root "$client_root" \
    --demo-user "$user" --ignore-stdin \
    </dev/null >"$scratch/broker.out" 2>"$scratch/broker.err" &
broker_pid=$!
for _ in $(seq 600); do
    grep -q '^READY ' "$scratch/broker.out" && break
    if ! kill -0 "$broker_pid" 2>/dev/null; then
        echo "run.sh: the simulated broker did not start:" >&2
        cat "$scratch/broker.err" >&2
        exit 1
    fi
    sleep 0.1
done
if ! grep -q '^READY ' "$scratch/broker.out"; then
    echo "run.sh: the simulated broker is not ready after 60 s" >&2
    exit 1
fi
read -r _ demo_name demo_password < <(grep '^DEMO ' "$scratch/broker.out")
echo "The simulated broker runs on 127.0.0.1 with one demo account made for this run:"
echo "DEMO $demo_name $demo_password"
echo "In the log-in window the user name $demo_name is filled in: type the password"
echo "$demo_password and press Enter, then confirm the settlement statement with 确认."

XDG_DATA_HOME="$home" "$client" "$@" &
client_pid=$!
status=0
wait "$client_pid" || status=$?
client_pid=""
exit "$status"
