#!/usr/bin/env bash
# Plays every fixture script and every level solution headless with one build of the game and writes
# their dumps (and a screenshot of each fixture script's last frame) to OUT, so two builds can be
# compared byte for byte: scripts/fixture-dumps.sh BUILD/src/app/holdfast OUT; diff -r OUT_A OUT_B.
# --no-screenshots skips the pictures (they need Mesa's offscreen GL).
set -euo pipefail

if (($# < 2)); then
    echo "usage: scripts/fixture-dumps.sh HOLDFAST OUT [--no-screenshots]" >&2
    exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$(realpath "$1")"
out="$2"
shots=1
[[ "${3:-}" == --no-screenshots ]] && shots=0
mkdir -p "$out"
work="$(mktemp -d "${TMPDIR:-/tmp}/holdfast-dumps.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

play() { # name script frames [extra...]
    local name="$1" script="$2" frames="$3"
    shift 3
    rm -rf "$work/save" && mkdir -p "$work/save"
    local status=0
    "$game" --headless --frames "$frames" --data "$root/data" --save-dir "$work/save" --input "$script" \
        --dump "$out/$name.json" --dump-lifecycle "$@" >"$out/$name.out" 2>&1 || status=$?
    # The log's clock and the temporary store's name depend on when and where it ran: drop them.
    sed -i -E -e "s|$work|SAVE|g" -e 's/^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} //' "$out/$name.out"
    echo "exit $status" >>"$out/$name.out"
}

for script in "$root"/tests/fixtures/scripts/*.json; do
    name="script_$(basename "$script" .json)"
    play "$name" "$script" 900 --dump-at 1,60,120,300,600
    if ((shots)); then
        rm -rf "$work/save" && mkdir -p "$work/save"
        "$game" --screenshot "$out/$name.png" --frames 300 --data "$root/data" --save-dir "$work/save" \
            --input "$script" >/dev/null 2>&1 || echo "screenshot of $name failed" >&2
    fi
done
for script in "$root"/data/levels/solutions/level_*.json; do
    play "solution_$(basename "$script" .json)" "$script" 20000
done
echo "dumps in $out"
