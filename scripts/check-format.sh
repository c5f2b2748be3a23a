#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/ or bench/ differs from what the project's .clang-format
# makes of it, naming each file. `scripts/check-format.sh --fix` rewrites them instead.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if ! command -v clang-format >/dev/null; then
    echo "[format] clang-format is missing (scripts/setup.sh installs it)" >&2
    exit 1
fi

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tests/*.c' 'bench/*.c')
if [[ "${1:-}" == "--fix" ]]; then
    clang-format -i "${files[@]}"
    exit 0
fi

drift=()
for f in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then drift+=("$f"); fi
done
if ((${#drift[@]} > 0)); then
    echo "[format] ${#drift[@]} file(s) differ from .clang-format (run scripts/check-format.sh --fix):" >&2
    printf '  %s\n' "${drift[@]}" >&2
    exit 1
fi
echo "[format] ${#files[@]} files match .clang-format"
