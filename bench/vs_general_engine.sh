#!/usr/bin/env bash
# Our frame of real play against a general-purpose engine's headless frame, in one run on one machine.
#   bench/vs_general_engine.sh [BUILD_DIR]   (default build/release)
# The peer: Debian's godot3-server (installed here when missing) on a project made in a temp folder: a
# scene of 250 objects, each a mesh with an empty per-frame script. It runs at a fixed 60 steps a second
# without real-time waits (one physics step per frame, as our headless frames), and a script on the
# scene's root times every frame after a warm-up. Ours: the game_frame bench (the level-1 win script).
# Prints both medians and means and the ratio ours/peer (goal: median ratio <= 0.5).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
bench="$build/bench/game_frame_bench"
[[ -x "$bench" ]] || {
    echo "no bench at $bench (build it: scripts/setup.sh release && cmake --build --preset release --target game_frame_bench)" >&2
    exit 1
}
command -v jq >/dev/null || { echo "jq is missing (apt-get install jq)" >&2; exit 1; }

if ! command -v godot3-server >/dev/null; then
    echo "[vs] installing godot3-server"
    as_root=()
    if [[ "$(id -u)" -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "godot3-server is missing and sudo is not available" >&2; exit 1; }
        as_root=(sudo)
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y godot3-server
fi

objects=250
warmup=120
frames=5000
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# --- the peer's project, made here ---
cat >"$work/project.godot" <<'EOF'
config_version=4

[application]
run/main_scene="res://main.tscn"
EOF
cat >"$work/empty.gd" <<'EOF'
extends MeshInstance

func _process(_delta):
	pass
EOF
cat >"$work/timer.gd" <<EOF
extends Spatial

const WARMUP = $warmup
const FRAMES = $frames
var frame = 0
var last = 0
var times = []

func _process(_delta):
	var now = OS.get_ticks_usec()
	frame += 1
	if frame > WARMUP:
		times.append(now - last)
	last = now
	if times.size() == FRAMES:
		var total = 0
		for t in times:
			total += t
		times.sort()
		print("peer median_us=%d mean_us=%.2f p99_us=%d frames=%d" % [times[FRAMES / 2], float(total) / FRAMES, times[FRAMES * 99 / 100], FRAMES])
		get_tree().quit()
EOF
{
    echo '[gd_scene load_steps=4 format=2]'
    echo
    echo '[ext_resource path="res://empty.gd" type="Script" id=1]'
    echo '[ext_resource path="res://timer.gd" type="Script" id=2]'
    echo
    echo '[sub_resource type="CubeMesh" id=1]'
    echo
    echo '[node name="Main" type="Spatial"]'
    echo 'script = ExtResource( 2 )'
    for ((i = 0; i < objects; i++)); do
        echo
        echo "[node name=\"Box$i\" type=\"MeshInstance\" parent=\".\"]"
        echo "transform = Transform( 1, 0, 0, 0, 1, 0, 0, 0, 1, $((i % 25 - 12)), $((i / 25)), 0 )"
        echo 'mesh = SubResource( 1 )'
        echo 'script = ExtResource( 1 )'
    done
} >"$work/main.tscn"

# The project's import cache is made by the first start; it is not timed.
godot3-server --path "$work" --quit >/dev/null 2>&1 || true
peer_line="$(godot3-server --path "$work" --fixed-fps 60 2>&1 | grep '^peer ' || true)"
[[ -n "$peer_line" ]] || { echo "the peer printed no timing" >&2; exit 1; }

# --- ours ---
ours_json="$work/ours.json"
"$bench" --benchmark_filter='^BM_GameFrame/' --benchmark_format=json >"$ours_json" 2>"$work/ours.log" ||
    { cat "$work/ours.log" >&2; exit 1; }
read -r ours_median ours_mean ours_p99 ours_frames < <(jq -r \
    '.benchmarks[0] | "\(.median_us) \(.mean_us) \(.p99_us) \(.frames)"' "$ours_json")

peer_value() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<"$peer_line"; }
peer_median="$(peer_value median_us)"
peer_mean="$(peer_value mean_us)"
peer_p99="$(peer_value p99_us)"

printf '%-44s %10s %10s %10s %8s\n' "" "median us" "mean us" "p99 us" "frames"
printf '%-44s %10.2f %10.2f %10.2f %8d\n' "holdfast: level-1 win script frame" "$ours_median" "$ours_mean" \
    "$ours_p99" "$ours_frames"
printf '%-44s %10.2f %10.2f %10.2f %8d\n' "godot3-server: $objects meshes + empty scripts" "$peer_median" \
    "$peer_mean" "$peer_p99" "$frames"
awk -v a="$ours_median" -v b="$peer_median" -v c="$ours_mean" -v d="$peer_mean" \
    'BEGIN { printf "ratio holdfast/peer: median %.2f, mean %.2f (goal: median <= 0.5)\n", a / b, c / d }'
