#!/usr/bin/env bash
# The browser build's tests, in Debian's chromium (headless, software WebGL) driven through its
# DevTools protocol: tests/web/run.sh [PAGE_DIR] [NATIVE_HOLDFAST]
# PAGE_DIR defaults to build/web/page (scripts/web.sh --build-only makes it); NATIVE_HOLDFAST (default
# build/release/src/app/holdfast) plays the same scripts headless for the same-results check, which
# is skipped when it is missing. Pictures and dumps go to build/web-tests. Exit status 0 when all pass.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
page="$(realpath "${1:-$root/build/web/page}")"
native="$(realpath -m "${2:-$root/build/release/src/app/holdfast}")"
out="$root/build/web-tests"
tools="$root/build/web-tools"
[[ -f "$page/holdfast.wasm" ]] || {
    echo "[web-tests] no page in $page: scripts/web.sh --build-only builds it" >&2
    exit 2
}

# The driver: puppeteer-core, pinned, installed once into build/web-tools (it downloads no browser).
if ! cmp -s "$root/tests/web/package.json" "$tools/package.json" || [[ ! -d "$tools/node_modules" ]]; then
    mkdir -p "$tools"
    cp "$root/tests/web/package.json" "$tools/"
    (cd "$tools" && npm install --no-audit --no-fund --loglevel=error)
fi
cp "$root"/tests/web/*.mjs "$tools/"

# The page, the fixture scripts and the level solutions, served from one folder on a free port.
rm -rf "$out" && mkdir -p "$out/site" "$out/dumps"
for file in "$page"/*; do ln -s "$file" "$out/site/"; done
ln -s "$root/tests/fixtures/scripts" "$out/site/scripts"
ln -s "$root/data/levels/solutions" "$out/site/solutions"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server --bind 127.0.0.1 --directory "$out/site" "$port" >"$out/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
url="http://127.0.0.1:$port/"
for _ in $(seq 50); do curl -fs "$url" >/dev/null 2>&1 && break || sleep 0.1; done

passed=0 failed=0
check() { # name command...
    local name="$1"
    shift
    if "$@" >"$out/$name.log" 2>&1; then
        passed=$((passed + 1))
        echo "[web-tests] ok      $name"
    else
        failed=$((failed + 1))
        echo "[web-tests] FAILED  $name (build/web-tests/$name.log)"
        tail -n 5 "$out/$name.log" | sed 's/^/    /'
    fi
}
store_is() { # sqlite-file python-condition-on-values
    python3 - "$1" "$2" <<'PY'
import sqlite3, sys
values = dict(sqlite3.connect(sys.argv[1]).execute("select key, value from settings").fetchall())
print(values)
sys.exit(0 if eval(sys.argv[2], {}, {"v": values}) else 1)
PY
}

# The engine's concerns as the page's build declares and uses them (its objects are WebAssembly).
if [[ -f "$page/../engine_concerns.txt" ]]; then
    check concern-dependencies env NM=emnm "$root/scripts/concern-graph.sh" --check "$page/.."
fi

cd "$tools"
check start-360x800 node shoot.mjs "$url" "$out/start-360x800.png" 360 800 3 1500
check start-412x915 node shoot.mjs "$url" "$out/start-412x915.png" 412 915 3 1500

solution="$root/data/levels/solutions/level_01.json"
won='v.get("CurrentLevel") == 2 and int(v.get("CurrentMoney", 0)) > 0'
win_by_touch() {
    node touch_play.mjs "$url" "$solution" "$out/touch" &&
        python3 -c 'import json, sys; r = json.load(open(sys.argv[1]))
sys.exit(0 if not r["errors"] and "already open in another tab" in r["secondTab"] else 1)' "$out/touch-report.json" &&
        store_is "$out/touch-store.sqlite3" "$won"
}
check level1-by-touch-reload-second-tab win_by_touch
second_finger() {
    node touch_play.mjs "$url" "$solution" "$out/finger" --second-finger && store_is "$out/finger-store.sqlite3" "$won"
}
check second-finger-changes-nothing second_finger
hidden() {
    node touch_play.mjs "$url" "$solution" "$out/hidden" --hide-at 200 &&
        store_is "$out/hidden-store.sqlite3" 'int(v.get("CurrentMoney", 0)) > 0'
}
check hidden-mid-level-reaches-indexeddb hidden

check failed-indexeddb-copy-shows-red-band node save_failure.mjs "$url" "$out/save-failure.png"

purchase() { # settle-ms condition
    python3 - "$out/touch-store.sqlite3" "$out/rich.sqlite3" <<'PY'
import shutil, sqlite3, sys
shutil.copy(sys.argv[1], sys.argv[2])
db = sqlite3.connect(sys.argv[2])
db.execute("update settings set value = '1000' where key = 'CurrentMoney'")
db.commit()
PY
    node purchase_close.mjs "$url" "$out/rich.sqlite3" "$out/purchase-$1" "$1" && store_is "$out/purchase-$1-store.sqlite3" "$2"
}
bought='v.get("CurrentMoney") == "850" and v.get("ItemUnlockStatus01") == 1 and v.get("lastSelectedItemIndex0") == 1'
not_bought='v.get("CurrentMoney") == "1000" and "ItemUnlockStatus01" not in v'
check purchase-kept purchase 1500 "$bought"
check purchase-closed-at-once-whole-or-none purchase 0 "($bought) or ($not_bought)"

same_results() { # name script-url script-file query native-args...
    local name="$1" script_url="$2" script="$3" query="$4"
    shift 4
    local save
    save="$(mktemp -d)"
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$native" --headless --data "$root/data" --save-dir "$save" \
        --input "$script" --dump "$out/dumps/$name-native.json" --dump-lifecycle "$@" >/dev/null 2>&1
    rm -rf "$save"
    node script_run.mjs "$url" "$script_url" "$out/dumps/$name-page.json" "$query&lifecycle=1" &&
        python3 "$root/tests/web/compare_dumps.py" "$out/dumps/$name-native.json" "$out/dumps/$name-page.json"
}
if [[ -x "$native" ]]; then
    check same-results-win same_results win /scripts/win.json "$root/tests/fixtures/scripts/win.json" \
        "frames=900&dump-at=1,60,120,300,600" --frames 900 --dump-at 1,60,120,300,600
    check same-results-level-1 same_results level_01 /solutions/level_01.json "$solution" "frames=20000" \
        --frames 20000
else
    echo "[web-tests] skipped the same-results check: no native build at $native"
fi

echo "$passed passed, $failed failed"
((failed == 0))
