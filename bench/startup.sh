#!/usr/bin/env bash
# Start-up to the first frame, headless: the whole process of `holdfast --headless --frames 1` on the
# shipped data (load, build, store, services, one frame, teardown), wall time, median of several runs.
#   bench/startup.sh [BUILD_DIR] [RUNS]   (default build/release, 21 runs)
# Two cases: a fresh save folder every run (nothing cached by an earlier run: "cold") and one save
# folder kept across runs after a first untimed run ("warm": whatever the game caches there, such as
# synthesised sounds, is present). Goals: <= 30 ms warm (sound cache present), <= 60 ms cold.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-21}"
bin="$build/src/app/holdfast"
[[ -x "$bin" ]] || { echo "no program at $bin (build it first: scripts/setup.sh release)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# One run into a save folder; prints its wall time in microseconds.
timed_run() {
    local save=$1 start end
    start=$EPOCHREALTIME
    "$bin" --headless --frames 1 --data "$root/data" --save-dir "$save" >/dev/null 2>"$work/log" ||
        { cat "$work/log" >&2; exit 1; }
    end=$EPOCHREALTIME
    echo $(( (${end/./} - ${start/./}) ))
}

median_ms() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'; }

cold=()
for ((i = 0; i < runs; i++)); do
    cold+=("$(timed_run "$work/cold$i")")
done
timed_run "$work/warm" >/dev/null  # fills whatever the game keeps in its save folder
warm=()
for ((i = 0; i < runs; i++)); do
    warm+=("$(timed_run "$work/warm")")
done

kept="$(cd "$work/warm" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')"
echo "start-up to the first frame, headless, whole process, median of $runs runs:"
printf '  fresh save folder (no cache):      %6s ms   (goal <= 60)\n' "$(printf '%s\n' "${cold[@]}" | median_ms)"
printf '  save folder kept from a first run: %6s ms   (goal <= 30)\n' "$(printf '%s\n' "${warm[@]}" | median_ms)"
echo "  the kept save folder holds: ${kept:-nothing}"
