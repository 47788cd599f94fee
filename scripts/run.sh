#!/usr/bin/env bash
# Installs what is missing, builds the client and its modules, starts the simulated broker with a
# demo account made for this run and starts the client against it. When the client ends, or on
# Ctrl-C, the broker stops with it: no server is left running.
#
# Usage: scripts/run.sh [--no-build] [--build-dir DIR] [--home DIR] [--demo-user NAME] [-- client args]
#   --no-build        use the build as it is (installs and builds nothing)
#   --build-dir DIR   the build folder (default: build/ of the repository)
#   --home DIR        the run's data folder (default: DIR/run of the build): the client's settings,
#                     logs, its lock and sockets and the broker's records go there, never into the
#                     user's own data; one run at a time per folder
#   --demo-user NAME  the demo account's user name (default DEMO01): 1 to 20 letters, digits,
#                     '(', ')' or '-'
#   --help            this text
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
build_given=0
home=""
user="DEMO01"
build_it=1

usage() {
    sed -n '/^# Usage:/,/^#   --help/s/^# \{0,1\}//p' "$0"
}

refuse() {
    echo "run.sh: $1" >&2
    echo "        (scripts/run.sh --help lists the options)" >&2
    exit 2
}

# Every argument is checked before anything is installed or built.
while [[ $# -gt 0 ]]; do
    case "$1" in
        -h|--help) usage; exit 0 ;;
        --no-build) build_it=0; shift ;;
        --build-dir|--home|--demo-user)
            [[ $# -ge 2 && -n "$2" ]] || refuse "$1 needs a value"
            case "$1" in
                --build-dir) build="$2"; build_given=1 ;;
                --home) home="$2" ;;
                --demo-user) user="$2" ;;
            esac
            shift 2 ;;
        --) shift; break ;;
        *) refuse "unknown argument '$1'" ;;
    esac
done
if [[ ! "$user" =~ ^[A-Za-z0-9()-]{1,20}$ ]]; then
    refuse "--demo-user '$user': a user name is 1 to 20 letters, digits, '(', ')' or '-'"
fi
# The default build folder is made by the first run; one that is named must exist.
if [[ ( $build_given -eq 1 || $build_it -eq 0 ) && ! -d "$build" ]]; then
    refuse "--build-dir '$build' is not a folder (give an existing build folder, or leave the option out)"
fi
if [[ -n "$home" && -e "$home" && ! -d "$home" ]]; then
    refuse "--home '$home' is not a folder"
fi

if [[ $build_it -eq 1 ]]; then
    "$root/scripts/install-deps.sh"
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run.sh: no display: the client is a desktop program. Start it in a graphical session" >&2
    echo "        (on a machine without a desktop: ssh -X, or a VNC or remote-desktop session)." >&2
    echo "        xvfb-run -a scripts/run.sh runs it on a virtual display that nobody sees," >&2
    echo "        which serves automated runs only." >&2
    exit 1
fi

if [[ $build_it -eq 1 ]]; then
    # Only what the run needs: the client, its modules and the stand-in UI (no tests, no benchmarks).
    if [[ ! -f "$build/CMakeCache.txt" ]]; then
        # The compiler scripts/build.sh uses, so that the tests' build and this one can share a folder.
        CC=${CC:-clang-14} CXX=${CXX:-clang++-14} \
            cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$build" --target client_run --parallel "$(nproc)"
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

# One run per folder: a second run would overwrite the first one's broker, settings and account.
exec 9>>"$home/run.lock"
if ! flock -n 9; then
    echo "run.sh: $home is in use by another run; give this one a folder of its own with --home DIR" >&2
    exit 1
fi

client_root="$home/Norbeam/Game"
mkdir -p -m 700 "$client_root"
# The client's lock and local sockets (and Qt's runtime files) live in the run's runtime folder. A
# socket path holds at most 107 bytes: a run folder that deep gets a private folder of /tmp.
runtime="$home/runtime"
made_runtime=""
if [[ $(( ${#runtime} + 40 )) -gt 107 ]]; then
    runtime=$(mktemp -d /tmp/qvrun-XXXXXX)
    made_runtime=$runtime
fi
mkdir -p -m 700 "$runtime"
chmod 700 "$runtime"
# Python's caches, fontconfig's cache and the desktop's settings folders stay in the run folder.
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$home" XDG_CONFIG_HOME="$home/config"
export XDG_CACHE_HOME="$home/cache" PYTHONDONTWRITEBYTECODE=1
broker_out="$home/broker.out"
broker_err="$home/broker.err"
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
    rm -f "$broker_out" "$broker_err"
    if [[ -n "$made_runtime" ]]; then
        rm -rf "$made_runtime"
    fi
}
trap stop_all EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM

# The broker keeps its records and logs in the run's folder ("broker/") after the end.
python3 "$root/tests/sim/broker.py" --dir "$home/broker" --client-root "$client_root" \
    --demo-user "$user" --ignore-stdin \
    </dev/null >"$broker_out" 2>"$broker_err" &
broker_pid=$!
for _ in $(seq 600); do
    grep -q '^READY ' "$broker_out" && break
    if ! kill -0 "$broker_pid" 2>/dev/null; then
        echo "run.sh: the simulated broker did not start:" >&2
        cat "$broker_err" >&2
        exit 1
    fi
    sleep 0.1
done
if ! grep -q '^READY ' "$broker_out"; then
    echo "run.sh: the simulated broker is not ready after 60 s" >&2
    exit 1
fi
read -r _ demo_name demo_password < <(grep '^DEMO ' "$broker_out")
echo "The simulated broker runs on 127.0.0.1 with one demo account made for this run:"
echo "DEMO $demo_name $demo_password"
echo "In the log-in window the user name $demo_name is filled in and has the cursor:"
echo "  1. press Enter (the cursor moves to the password field),"
echo "  2. type the password $demo_password and press Enter,"
echo "  3. confirm the settlement statement with Enter (its button 确认)."
echo "The run's files are in $home (the client's lock and sockets in $runtime)."

"$client" "$@" &
client_pid=$!
status=0
wait "$client_pid" || status=$?
client_pid=""
exit "$status"
