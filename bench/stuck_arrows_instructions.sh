#!/usr/bin/env bash
# Instructions of the frames after 490 landed arrows are added at once, and of each pick-up on screen
# (bench/stuck_arrows_bench.cpp), counted by callgrind: the frame before the arrows, the first frame
# that sees them (goal <= 2M), the next 50 frames and the later ones, next to the same frames of a play
# without them; and what each of 10 coin copies adds to frames 561-700 (goal <= 1k).
# With several build folders the figures stand side by side, one column per build (numbered below).
#   bench/stuck_arrows_instructions.sh [BUILD_DIR ...]   (default build/release)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds=("$@")
((${#builds[@]})) || builds=("$root/build/release")
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs one build's bench; leaves "TAG|PART|INSTRUCTIONS" lines, PART as "frame 96" or "frames 561-700".
count() {
    local build=$1 out=$2
    local bin="$build/bench/stuck_arrows_bench"
    [[ -x "$bin" ]] || { echo "no program at $bin (build it: cmake --build --preset release --target stuck_arrows_bench)" >&2; exit 1; }
    local dir="$out.d"
    mkdir -p "$dir"
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
        --callgrind-out-file="$dir/cg" "$bin" >"$dir/log" 2>&1 || { cat "$dir/log" >&2; exit 1; }
    for f in "$dir"/cg.*; do
        awk '/^desc: Trigger: Client Request: /{sub(/^desc: Trigger: Client Request: /, ""); tag=$1; sub(/^[^ ]+ /, ""); part=$0}
             /^(summary|totals):/{print tag "|" part "|" $2; exit}' "$f"
    done >"$out"
}

# One line per figure: the 490 copies' and the plain play's, or the figure alone.
summarise() {
    awk -F'|' '
        { v[$1 "|" $2] = $3 }
        function get(tag, part) { return ((tag "|" part) in v) ? v[tag "|" part] : 0 }
        function frame(tag, f) { return get(tag, "frame " f) }
        function mean(tag, a, b,   s, f) { for (f = a; f <= b; ++f) s += frame(tag, f); return int(s / (b - a + 1)) }
        function maxof(tag, a, b,   m, f) { for (f = a; f <= b; ++f) if (frame(tag, f) > m) m = frame(tag, f); return m }
        END {
            print frame("many", 95) " | " frame("few", 95)
            print frame("many", 96) " | " frame("few", 96)
            print mean("many", 97, 146) " | " mean("few", 97, 146)
            print maxof("many", 97, 146) " | " maxof("few", 97, 146)
            print mean("many", 147, 200) " | " mean("few", 147, 200)
            print maxof("many", 147, 200) " | " maxof("few", 147, 200)
            print int(get("many", "frames 201-560") / 360) " | " int(get("few", "frames 201-560") / 360)
            print int((get("coins", "frames 561-700") - get("few", "frames 561-700")) / 140 / 10)
        }' "$1"
}

labels=("frame 95 (before the copies)" "frame 96 (the first step with them)" "frames 97-146, mean"
    "frames 97-146, largest" "frames 147-200, mean" "frames 147-200, largest" "frames 201-560, mean"
    "each coin copy, frames 561-700")
i=0
for b in "${builds[@]}"; do
    echo "build $((i + 1)): $b"
    count "$b" "$work/counts.$i"
    summarise "$work/counts.$i" >"$work/summary.$i"
    i=$((i + 1))
done

printf '%-38s' "instructions (490 copies | none)"
for ((j = 1; j <= i; ++j)); do printf ' %24s' "build $j"; done
echo
for row in "${!labels[@]}"; do
    printf '%-38s' "${labels[$row]}"
    for ((j = 0; j < i; ++j)); do printf ' %24s' "$(sed -n "$((row + 1))p" "$work/summary.$j")"; done
    echo
done
