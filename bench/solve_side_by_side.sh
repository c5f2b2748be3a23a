#!/usr/bin/env bash
# The solver of two programs side by side: `holdfast solve --level N` of every shipped level with each,
# the two taking turns level by level (which goes first alternates), both pinned to the same cores.
# Prints each level's wall time on both sides, the totals and their ratio, and whether the scripts the
# two wrote are the same byte for byte (and the after side's the same as the shipped ones). Taking turns
# spreads whatever else runs on the machine over both sides.
#   bench/solve_side_by_side.sh BEFORE AFTER [CORES] [JOBS]   (programs; defaults: cores 0-3, 4 jobs)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[[ $# -ge 2 ]] || { echo "usage: $0 BEFORE_PROGRAM AFTER_PROGRAM [CORES] [JOBS]" >&2; exit 2; }
before="$1" after="$2" cores="${3:-0-3}" jobs="${4:-4}"
for bin in "$before" "$after"; do
  [[ -x "$bin" ]] || { echo "no program at $bin" >&2; exit 1; }
done
levels=$(find "$root/data/levels/solutions" -name 'level_*.json' | wc -l)
[[ $levels -gt 0 ]] || { echo "no level solutions in $root/data/levels/solutions" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOLDFAST_SAVE_DIR="$work/save"

# Solves level $2 with program $1 into folder $3; prints the wall time in seconds.
solve() {
  local start end
  start=$(date +%s.%N)
  taskset -c "$cores" "$1" solve --level "$2" --jobs "$jobs" --data "$root/data" --out "$3" >>"$work/log" 2>&1 \
    || { echo "level $2 failed with $1 (log: $work/log)" >&2; cat "$work/log" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

printf '%-6s %10s %10s\n' level before after
total_before=0 total_after=0
for ((n = 1; n <= levels; n++)); do
  if ((n % 2)); then
    tb=$(solve "$before" "$n" "$work/before")
    ta=$(solve "$after" "$n" "$work/after")
  else
    ta=$(solve "$after" "$n" "$work/after")
    tb=$(solve "$before" "$n" "$work/before")
  fi
  printf '%-6s %10s %10s\n' "$n" "$tb" "$ta"
  total_before=$(awk -v a="$total_before" -v b="$tb" 'BEGIN { print a + b }')
  total_after=$(awk -v a="$total_after" -v b="$ta" 'BEGIN { print a + b }')
done
printf '%-6s %10.1f %10.1f\n' total "$total_before" "$total_after"
echo "after / before: $(awk -v a="$total_after" -v b="$total_before" 'BEGIN { printf "%.2f", a / b }')" \
  "(cores $cores, $jobs jobs)"
status=0
if diff -r "$work/before" "$work/after" >/dev/null; then
  echo "scripts: the same byte for byte"
else
  echo "scripts: DIFFERENT"
  diff -r "$work/before" "$work/after" | head -20
  status=1
fi
if diff -r "$work/after" "$root/data/levels/solutions" >/dev/null; then
  echo "the after side's scripts: the same as data/levels/solutions"
else
  echo "the after side's scripts: NOT the same as data/levels/solutions"
  status=1
fi
exit $status
