#!/usr/bin/env bash
# The browser build against the native one, side by side in one run: bench/web.sh [PAGE_DIR] [NATIVE]
# (defaults build/web/page and build/release/src/app/holdfast). Prints the level-1 win script's frame
# in the page (no drawing) and headless; the drawn frame at 540x960 in chromium (SwiftShader) and
# native offscreen (Mesa); the time from opening the page on localhost to its first drawn frame; the
# page's download size compressed. Software drawing on both sides: GPU figures are a phone's.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
page="$(realpath "${1:-$root/build/web/page}")"
native="$(realpath "${2:-$root/build/release/src/app/holdfast}")"
tools="$root/build/web-tools"
[[ -d "$tools/node_modules" ]] || { echo "[bench] run tests/web/run.sh once first (it installs the driver)" >&2; exit 2; }
cp "$root/tests/web/measure.mjs" "$tools/"
site="$(mktemp -d)"
for file in "$page"/*; do ln -s "$file" "$site/"; done
ln -s "$root/tests/fixtures/scripts" "$site/scripts"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$site"' EXIT
url="http://127.0.0.1:$port/"
sleep 0.5
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
script="$root/tests/fixtures/scripts/win.json"

# Start-up is taken out by the difference of a long run and a short one; each is the best of 5.
best() { sort -g | head -n 1; }
native_ms() { # frames
    local save start run
    for run in 1 2 3 4 5; do
        save="$(mktemp -d)"
        start=$(date +%s%N)
        "$native" --headless --frames "$1" --data "$root/data" --save-dir "$save" --input "$script" >/dev/null 2>&1
        echo $((($(date +%s%N) - start) / 1000))
        rm -rf "$save"
    done | best | awk '{ print $1 / 1000 }'
}
page_ms() { for run in 1 2 3 4 5; do (cd "$tools" && node measure.mjs "$url" script /scripts/win.json "$1"); done | best; }
native_draw_ms() { # frames
    local save start
    save="$(mktemp -d)"
    start=$(date +%s%N)
    "$native" --screenshot "$save/shot.png" --frames "$1" --window-size 540x960 --data "$root/data" \
        --save-dir "$save" --input "$script" >/dev/null 2>&1
    echo $((($(date +%s%N) - start) / 1000000))
    rm -rf "$save"
}
frame() { python3 -c "print(f'{($1 - $2) / ($3 - $4):.3f}')"; }

n900=$(native_ms 900) n60=$(native_ms 60)
p900=$(page_ms 900) p60=$(page_ms 60)
echo "win script frame (frames 60 to 900), no drawing: page $(frame "$p900" "$p60" 900 60) ms, native headless $(frame "$n900" "$n60" 900 60) ms"
d300=$(native_draw_ms 300) d60=$(native_draw_ms 60)
echo "drawn frame 540x960: chromium $(cd "$tools" && node measure.mjs "$url" draw 540 960) ms, native offscreen $(frame "$d300" "$d60" 300 60) ms"
echo "page opened to first drawn frame (localhost): $(cd "$tools" && node measure.mjs "$url" open) ms"
total=0
for file in holdfast.wasm holdfast.data holdfast.js index.html; do
    size=$(gzip -9c "$page/$file" | wc -c)
    total=$((total + size))
done
echo "download, gzip -9: $(python3 -c "print(f'{$total / 1e6:.2f}')") MB"
