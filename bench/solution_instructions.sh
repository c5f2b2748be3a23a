#!/usr/bin/env bash
# Instructions per frame over whole level solutions, counted by callgrind: each solution in
# data/levels/solutions/ played headless to its end (the won level), minus the same run stopped after
# its first frame, divided by the frames after the first. So the climb up each wall counts, start-up
# and the level's first frame do not. Level 20's figure against level 1's shows how the frame grows
# with the wall's height.
#   bench/solution_instructions.sh [BUILD_DIR] [LEVEL ...]   (default build/release, levels 1 10 20)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
shift || true
levels=("$@")
((${#levels[@]})) || levels=(1 10 20)
bin="$build/src/app/holdfast"
[[ -x "$bin" ]] || { echo "no program at $bin (build it first: scripts/setup.sh release)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() { # script frames tag -> prints "instructions frames-played"
    local script=$1 frames=$2 tag=$3
    mkdir -p "$work/save.$tag"
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy valgrind --tool=callgrind \
        --callgrind-out-file="$work/cg.$tag" "$bin" --headless --frames "$frames" --data "$root/data" \
        --save-dir "$work/save.$tag" --input "$script" >"$work/out.$tag" 2>"$work/log.$tag"
    local instructions played
    instructions=$(grep -E '^(summary|totals):' "$work/cg.$tag" | head -1 | awk '{print $2}')
    played=$(grep -oE 'frames=[0-9]+' "$work/out.$tag" | tail -1 | cut -d= -f2)
    echo "$instructions $played"
}

first=""
for level in "${levels[@]}"; do
    name=$(printf 'level_%02d' "$level")
    script="$root/data/levels/solutions/$name.json"
    [[ -f "$script" ]] || { echo "no solution $script" >&2; exit 1; }
    read -r long frames < <(run "$script" 20000 "$name.all")
    read -r short _ < <(run "$script" 1 "$name.one")
    per=$(((long - short) / (frames - 1)))
    [[ -n "$first" ]] || first=$per
    ratio=$(awk -v a="$per" -v b="$first" 'BEGIN { printf "%.2f", a / b }')
    echo "$name: $frames frames, $long instructions (frame 1 alone: $short), per frame $per, x$ratio of level ${levels[0]}"
done
