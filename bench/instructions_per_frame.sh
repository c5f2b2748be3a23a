#!/usr/bin/env bash
# Instructions per frame of real play, counted by callgrind (repeatable, unlike a timer): the whole
# program headless on the level-1 win script for 900 frames minus the same for 60 frames, divided by
# 840, so the climb and the won panel count and start-up does not.
#   bench/instructions_per_frame.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
bin="$build/src/app/holdfast"
script="$root/tests/fixtures/scripts/win.json"
[[ -x "$bin" ]] || { echo "no program at $bin (build it first: scripts/setup.sh release)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
count() {
    local frames=$1
    mkdir -p "$work/save$frames"
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --callgrind-out-file="$work/cg.$frames" \
        "$bin" --headless --frames "$frames" --data "$root/data" --save-dir "$work/save$frames" --input "$script" \
        >/dev/null 2>"$work/log.$frames"
    grep -E '^(summary|totals):' "$work/cg.$frames" | head -1 | awk '{print $2}'
}
long=$(count 900)
short=$(count 60)
echo "instructions: 900 frames $long, 60 frames $short"
echo "per frame: $(( (long - short) / 840 ))"
