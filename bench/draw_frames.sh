#!/usr/bin/env bash
# Drawn frames of real play at 1080 x 1920 on the offscreen driver (Mesa's llvmpipe rasterises on the
# CPU), one build against another in one run: bench/draw_frames.sh [BUILD] [BASE_BUILD].
# Each fixture script below is played once per build as a screenshot run (every frame drawn), with
# bench/draw_counter.c preloaded: it counts each frame's draw calls and waits for each frame to be drawn,
# so a frame's process CPU time (the rasteriser's threads included) is all its drawing plus the
# game's own frame (a few microseconds). Per moment of play it prints the median CPU time of a frame
# and the draw calls a frame (mean and most), for each build, and the ratio. LP_NUM_THREADS (default
# 4) sets the rasteriser's threads; the two builds run one after the other. With ImageMagick's compare
# at hand it also prints how many pixels of each script's last picture differ between the builds.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$root/build/release}")"
base="${2:-}"
[[ -n "$base" ]] && base="$(realpath "$base")"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS="${LP_NUM_THREADS:-4}"
work="$(mktemp -d "${TMPDIR:-/tmp}/holdfast-draw.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/draw_counter.so" "$root/bench/draw_counter.c" -ldl

# name | script | first frame | last frame (frames of the game, from 1)
moments=(
    "start screen|shop_pager_drag.json|2|9"
    "shop page|shop_pager_drag.json|120|160"
    "aiming|win.json|61|70"
    "climbing|win.json|150|200"
    "won panel|win.json|820|880"
)

# Plays each script once with one build: $work/NAME/SCRIPT.txt, a line per frame.
play() { # name game
    local name="$1" game="$2" script last
    mkdir -p "$work/$name"
    for script in $(printf '%s\n' "${moments[@]}" | cut -d'|' -f2 | sort -u); do
        last=$(printf '%s\n' "${moments[@]}" | awk -F'|' -v s="$script" '$2 == s && $4 > m { m = $4 } END { print m + 1 }')
        rm -rf "$work/save" && mkdir -p "$work/save"
        DRAW_COUNT_FILE="$work/$name/$script.txt" LD_PRELOAD="$work/draw_counter.so" \
            "$game" --screenshot "$work/$name/$script.png" --frames "$last" --window-size 1080x1920 \
            --data "$root/data" --save-dir "$work/save" --input "$root/tests/fixtures/scripts/$script" \
            >"$work/$name/$script.log" 2>&1 || { echo "$name: $script failed:" >&2; tail -5 "$work/$name/$script.log" >&2; exit 1; }
    done
}

# "median_ms mean_draws max_draws" of a moment's frames in one build.
figures() { # name script first last
    awk -v a="$3" -v b="$4" 'NR >= a && NR <= b { print }' "$work/$1/$2.txt" |
        sort -k2 -g | awk '{ ms[NR] = $2; d += $1; if ($1 > m) m = $1 }
            END { printf "%.1f %.1f %d\n", (NR % 2 ? ms[(NR + 1) / 2] : (ms[NR / 2] + ms[NR / 2 + 1]) / 2), d / NR, m }'
}

play new "$build/src/app/holdfast"
[[ -n "$base" ]] && play base "$base/src/app/holdfast"

echo "drawn frame at 1080x1920, offscreen, LP_NUM_THREADS=$LP_NUM_THREADS (CPU ms a frame, median; draw calls a frame, mean / most)"
if [[ -n "$base" ]]; then
    printf '%-14s %-30s %12s %12s %7s %14s %14s\n' moment frames "base ms" "this ms" ratio "base draws" "this draws"
else
    printf '%-14s %-30s %12s %14s\n' moment frames "ms" "draws"
fi
for m in "${moments[@]}"; do
    IFS='|' read -r name script first last <<<"$m"
    read -r ms draws most <<<"$(figures new "$script" "$first" "$last")"
    if [[ -n "$base" ]]; then
        read -r bms bdraws bmost <<<"$(figures base "$script" "$first" "$last")"
        printf '%-14s %-30s %12s %12s %7s %14s %14s\n' "$name" "$script $first-$last" "$bms" "$ms" \
            "$(awk -v a="$ms" -v b="$bms" 'BEGIN { printf "%.2f", a / b }')" "$bdraws / $bmost" "$draws / $most"
    else
        printf '%-14s %-30s %12s %14s\n' "$name" "$script $first-$last" "$ms" "$draws / $most"
    fi
done

if [[ -n "$base" ]] && command -v compare >/dev/null; then
    for script in $(printf '%s\n' "${moments[@]}" | cut -d'|' -f2 | sort -u); do
        last=$(printf '%s\n' "${moments[@]}" | awk -F'|' -v s="$script" '$2 == s && $4 > m { m = $4 } END { print m + 1 }')
        differ=$(compare -metric AE "$work/base/$script.png" "$work/new/$script.png" null: 2>&1 || true)
        echo "last picture of $script (frame $last): $differ of $((1080 * 1920)) pixels differ"
    done
fi
