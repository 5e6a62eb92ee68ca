#!/usr/bin/env bash
# Fails when a C++ file under src/ or tests/ is not laid out as .clang-format says. To reformat:
#   scripts/check-format.sh --fix
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
format="$(command -v clang-format-14 || command -v clang-format)"
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h')
if [[ "${1:-}" == "--fix" ]]; then
    "$format" -i "${files[@]}"
    echo "check-format: reformatted ${#files[@]} files"
    exit 0
fi
if ! "$format" --dry-run -Werror "${files[@]}" 2>/tmp/check-format.$$; then
    grep -oE '^[^: ]+\.(cpp|h):' /tmp/check-format.$$ | sort -u | sed 's/:$//; s/^/not formatted: /' >&2
    rm -f /tmp/check-format.$$
    echo "check-format: run scripts/check-format.sh --fix" >&2
    exit 1
fi
rm -f /tmp/check-format.$$
echo "check-format: ${#files[@]} files formatted"
