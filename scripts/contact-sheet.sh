#!/usr/bin/env bash
# Makes a contact sheet (one strip) of a screenshot series, e.g. of
#   holdfast --screenshot out/shot.png --frames 100 --every 10 --count 8 --input script.json
# Usage: scripts/contact-sheet.sh OUT.png PICTURE... [--columns N] [--width W] [--title TEXT]
#   scripts/contact-sheet.sh sheet.png out/shot-*.png
# Options: --columns N (default: all pictures in one row), --width W (each tile, default 270),
#          --title TEXT (printed above the sheet). Each tile is labelled with its file name.
# ImageMagick's montage is installed (Debian package imagemagick) when missing.
set -euo pipefail

usage() {
    echo "usage: scripts/contact-sheet.sh OUT.png PICTURE... [--columns N] [--width W] [--title TEXT]" >&2
    exit 2
}

(($# >= 2)) || usage
out="$1"
shift
columns=0 width=270 title=""
pictures=()
while (($# > 0)); do
    case "$1" in
        --columns) (($# >= 2)) || usage; columns="$2"; shift 2 ;;
        --width) (($# >= 2)) || usage; width="$2"; shift 2 ;;
        --title) (($# >= 2)) || usage; title="$2"; shift 2 ;;
        *) pictures+=("$1"); shift ;;
    esac
done
((${#pictures[@]} > 0)) || usage
[[ "$columns" =~ ^[0-9]+$ && "$width" =~ ^[1-9][0-9]*$ ]] || usage
for p in "${pictures[@]}"; do
    [[ -f "$p" ]] || { echo "scripts/contact-sheet.sh: $p: no such picture" >&2; exit 2; }
done

if ! command -v montage >/dev/null; then
    echo "[contact-sheet] installing imagemagick"
    as_root=()
    if [[ "$(id -u)" -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "[contact-sheet] montage is missing and sudo is not available" >&2; exit 1; }
        as_root=(sudo)
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y imagemagick
fi

((columns > 0)) || columns=${#pictures[@]}
args=(-label '%t' -pointsize 14 -geometry "${width}x+4+4" -tile "${columns}x" -background '#202020' -fill white)
[[ -n "$title" ]] && args+=(-title "$title")
montage "${args[@]}" "${pictures[@]}" "$out"
echo "[contact-sheet] wrote $out (${#pictures[@]} pictures)"
