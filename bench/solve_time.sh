#!/usr/bin/env bash
# The solver's time per level: `holdfast solve --all` on the shipped data with two jobs (a 2-core
# machine), each level's search time as the solver reports it, their median and the total.
#   bench/solve_time.sh [BUILD_DIR] [JOBS]   (defaults build/release, 2)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
jobs="${2:-2}"
bin="$build/src/app/holdfast"
[[ -x "$bin" ]] || { echo "no program at $bin (build it first: scripts/setup.sh release)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
start=$(date +%s.%N)
status=0
"$bin" solve --all --jobs "$jobs" --data "$root/data" --out "$work/out" >"$work/log" 2>&1 || status=$?
end=$(date +%s.%N)
cat "$work/log"
sed -n 's/.*\[searched [0-9]* tries in \([0-9.]*\) s\]$/\1/p' "$work/log" | sort -n >"$work/times"
n=$(wc -l <"$work/times")
[[ $n -gt 0 ]] || { echo "no level was solved" >&2; exit 1; }
median=$(awk -v n="$n" '{t[NR]=$1} END {print (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2}' "$work/times")
echo "levels: $n, jobs: $jobs, median per level: ${median} s, whole run: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s, exit status $status"
