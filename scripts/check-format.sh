#!/usr/bin/env bash
# Checks that every C++ source file the project tracks is formatted with the project's
# .clang-format (clang-format 14). Lists the files that are not and fails; --fix rewrites them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z "$formatter" ]]; then
    echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
    "$formatter" -i "${files[@]}"
    exit 0
fi
# The files go to clang-format in batches, one batch per core: one process per file spends most
# of its time starting up. A batch that fails is checked file by file to name the culprits.
check_batch() {
    if "$formatter" --dry-run -Werror "$@" >/dev/null 2>&1; then
        return 0
    fi
    for f in "$@"; do
        if ! "$formatter" --dry-run -Werror "$f" >/dev/null 2>&1; then
            echo "$f"
        fi
    done
}
export -f check_batch
export formatter
jobs=$(nproc)
per_batch=$(((${#files[@]} + jobs - 1) / jobs))
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
    xargs -0 -n "$((per_batch > 0 ? per_batch : 1))" -P "$jobs" bash -c 'check_batch "$@"' _)
if [[ ${#bad[@]} -gt 0 ]]; then
    printf 'not formatted: %s\n' "${bad[@]}" >&2
    echo "run scripts/check-format.sh --fix" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
