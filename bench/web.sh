#!/usr/bin/env bash
# The browser build against the native one, side by side in one run: bench/web.sh [PAGE_DIR] [NATIVE]
# (defaults build/web/page and build/release/src/app/holdfast). Prints the level-1 win script's frame
# in the page (no drawing; played again in the same page, and the first play of a fresh page) and
# headless; the drawn frame at 540x960 in chromium (SwiftShader) and
# native offscreen (Mesa); the time from opening the page on localhost to its first drawn frame; the
# page's download size compressed. Software drawing on both sides: GPU figures are a phone's.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
page="$(realpath "${1:-$root/build/web/page}")"
native="$(realpath "${2:-$root/build/release/src/app/holdfast}")"
tools="$root/build/web-tools"
[[ -d "$tools/node_modules" ]] || { echo "[bench] run tests/web/run.sh once first (it installs the driver)" >&2; exit 2; }
cp "$root/tests/web/measure.mjs" "$root/tests/web/chromium.mjs" "$tools/"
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

# Start-up is taken out by the difference of a long run and a short one. Natively each is the least
# processor time (all threads, user and system) of 15 processes: unlike the clock it does not count
# the waits for a core on a busy machine. In the page each is played 8 times in one page: the first
# play also waits for the browser to compile the page's code in its faster tiers, the fastest of the
# later ones does not.
native_ms() { # frames
    python3 - "$native" "$root/data" "$script" "$1" <<'PY'
import os, shutil, subprocess, sys, tempfile
native, data, script, frames = sys.argv[1:5]
best = float("inf")
for _ in range(15):
    save = tempfile.mkdtemp()
    child = subprocess.Popen([native, "--headless", "--frames", frames, "--data", data, "--save-dir", save,
                              "--input", script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    shutil.rmtree(save)
    best = min(best, usage.ru_utime + usage.ru_stime)
print(best * 1000)
PY
}
page_ms() { (cd "$tools" && node measure.mjs "$url" script /scripts/win.json "$1" 8); } # prints: first fastest-later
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
read -r first900 p900 <<<"$(page_ms 900)"
read -r first60 p60 <<<"$(page_ms 60)"
page_frame=$(frame "$p900" "$p60" 900 60) native_frame=$(frame "$n900" "$n60" 900 60)
echo "win script frame (frames 60 to 900), no drawing: page $page_frame ms, native headless $native_frame ms" \
    "($(python3 -c "print(f'{$page_frame / max($native_frame, 0.0005):.1f}')") x); a fresh page's first play: $(frame "$first900" "$first60" 900 60) ms"
d300=$(native_draw_ms 300) d60=$(native_draw_ms 60)
echo "drawn frame 540x960: chromium $(cd "$tools" && node measure.mjs "$url" draw 540 960) ms, native offscreen $(frame "$d300" "$d60" 300 60) ms"
echo "page opened to first drawn frame (localhost): $(cd "$tools" && node measure.mjs "$url" open) ms"
total=0
for file in holdfast.wasm holdfast.data holdfast.js index.html; do
    size=$(gzip -9c "$page/$file" | wc -c)
    total=$((total + size))
done
echo "download, gzip -9: $(python3 -c "print(f'{$total / 1e6:.2f}')") MB"
