#!/usr/bin/env bash
# The level start: frame 1 of a play, where the game's start hooks build the level, fill the shop and
# spawn the climber and the crossbow. For each build given (default build/release), side by side:
# - the instructions of frame 1 alone under callgrind (counted only inside app::GameLaunch::runFrame,
#   the run stopped after frame 1), for the level-1 win script and the solutions of levels 10 and 20;
# - game_frame_bench's BM_GameFrame over the win script: frame 1's median time over the plays, the
#   p99.9 of every frame (frame 1 included) and without frame 1, the plays of the builds taken in turns.
#   bench/level_start.sh [BUILD_DIR ...]   (PLAYS=N plays per round, ROUNDS=N rounds; 20 and 2)
# Goals: frame 1 <= 300k instructions, p99.9 over all frames <= 150 us.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds=("$@")
((${#builds[@]})) || builds=("$root/build/release")
plays="${PLAYS:-20}"
rounds="${ROUNDS:-2}"
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
for build in "${builds[@]}"; do
    [[ -x "$build/src/app/holdfast" && -x "$build/bench/game_frame_bench" ]] ||
        { echo "no program or game_frame_bench in $build (build the release preset first)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

frame1() { # build script -> instructions of frame 1
    local build=$1 script=$2
    rm -rf "$work/save" && mkdir -p "$work/save"
    valgrind --tool=callgrind --toggle-collect='app::GameLaunch::runFrame()' --callgrind-out-file="$work/cg" \
        "$build/src/app/holdfast" --headless --frames 1 --data "$root/data" --save-dir "$work/save" \
        --input "$script" >/dev/null 2>"$work/log"
    grep -E '^(summary|totals):' "$work/cg" | head -1 | awk '{print $2}'
}

echo "frame 1, instructions (callgrind):"
for script in tests/fixtures/scripts/win.json data/levels/solutions/level_10.json \
    data/levels/solutions/level_20.json; do
    line="  $(printf '%-38s' "$script")"
    for build in "${builds[@]}"; do line+="  $(printf '%9s' "$(frame1 "$build" "$root/$script")")"; done
    echo "$line"
done

# Frame times: each round plays every build in turn, so all of them see the same machine load.
for ((r = 0; r < rounds; ++r)); do
    for i in "${!builds[@]}"; do
        GAME_FRAME_PLAYS=$plays GAME_FRAME_SLOWEST=900 "${builds[$i]}/bench/game_frame_bench" \
            --benchmark_filter='^BM_GameFrame/' >>"$work/bench.$i" 2>>"$work/slow.$i"
    done
done
echo "BM_GameFrame, $((plays * rounds)) plays per build (us; frame 1: median of the rounds' medians):"
for i in "${!builds[@]}"; do
    first=$(awk '$1 == "frame" && $2 == 1 {print $3}' "$work/slow.$i" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
    # \b: a counter's whole name (median_us is not frame1_median_us).
    pick() { grep -oE "\\b$1=[0-9.]+[kM]?" "$work/bench.$i" | cut -d= -f2 | tr '\n' ' '; }
    echo "  ${builds[$i]}"
    echo "    frame 1: $first   p99.9: $(pick 'p99\.9_us')  p99.9 from frame 2: $(pick 'p99\.9_us_from_frame2')  median: $(pick 'median_us')"
done
