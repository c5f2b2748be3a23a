#!/usr/bin/env bash
# The browser build's tests, in Debian's chromium (headless, software WebGL) driven through its
# DevTools protocol: tests/web/run.sh [PAGE_DIR] [NATIVE_HOLDFAST]
# PAGE_DIR defaults to build/web/page (scripts/web.sh --build-only makes it); NATIVE_HOLDFAST (default
# build/release/src/app/holdfast) plays the same scripts headless for the same-results check (which
# fails without it). Pictures and dumps go to build/web-tests. Exit status 0 when all pass.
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
    (cd "$tools" && npm install --no-audit --no-fund --loglevel=error) || {
        rm -rf "$tools/node_modules"
        echo "[web-tests] npm could not install the driver (puppeteer-core, tests/web/package.json) into $tools:" \
            "is the npm registry reachable?" >&2
        exit 2
    }
fi
[[ -x "${CHROMIUM:-/usr/bin/chromium}" ]] || {
    echo "[web-tests] no chromium at ${CHROMIUM:-/usr/bin/chromium}: scripts/web.sh installs it" >&2
    exit 2
}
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
report_is() { # report.json python-condition-on-r why
    python3 - "$@" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
ok = eval(sys.argv[2], {}, {"r": r})
print(("" if ok else "not so: ") + sys.argv[3])
sys.exit(0 if ok else 1)
PY
}
# The won panel in the pictures a player sees: not yet at the level's end, whole a second later (its
# gold title and its green Next Level button in their places, touch_play.mjs measures them).
won_panel_seen() { # report.json
    report_is "$1" 'r["endPanel"]["button"] < 0.05 and r["endPanel"]["title"] < 0.02' "no won panel at the level's end" &&
        report_is "$1" 'r["wonPanel"]["button"] > 0.8 and r["wonPanel"]["title"] > 0.1' \
            "the won panel shown a second later (LEVEL COMPLETE and Next Level in their colours)"
}
win_by_touch() {
    node touch_play.mjs "$url" "$solution" "$out/touch" &&
        report_is "$out/touch-report.json" 'not r["errors"]' "no console errors" &&
        won_panel_seen "$out/touch-report.json" &&
        report_is "$out/touch-report.json" '"already open in another tab" in r["secondTab"]' "the second tab refused" &&
        report_is "$out/touch-report.json" 'r["haptics"] > 0 and any(v > 0 for v in r["vibrations"]) and not r["bridgeLines"]' \
            "the game's pulses reached navigator.vibrate, none refused" &&
        store_is "$out/touch-store.sqlite3" "$won"
}
check level1-by-touch-won-panel-reload-second-tab-vibrations win_by_touch
# Also a browser without navigator.vibrate: the bridge has no vibrator, so the game's pulses go nowhere,
# and none is handed to the browser's missing vibrator.
second_finger() {
    node touch_play.mjs "$url" "$solution" "$out/finger" --second-finger --no-vibrate &&
        won_panel_seen "$out/finger-report.json" &&
        report_is "$out/finger-report.json" 'r["haptics"] > 0 and not r["vibrations"] and any("no vibrator" in l for l in r["bridgeLines"]) and not any("[java] vibrate" in l for l in r["bridgeLines"])' \
            "without navigator.vibrate the game asked for pulses and the bridge had no vibrator for them" &&
        store_is "$out/finger-store.sqlite3" "$won"
}
check second-finger-changes-nothing-no-vibrator second_finger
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

# The same results: every fixture script and every level solution, played headless natively and in the
# page (as scripts/fixture-dumps.sh plays them), must leave the same store and events in every
# snapshot; compare_dumps.py names the first differing frame and field.
same_results_list() {
    local script name
    for script in "$root"/tests/fixtures/scripts/*.json; do
        name="script_$(basename "$script" .json)"
        echo "$name /scripts/$(basename "$script") frames=900&dump-at=1,60,120,300,600&lifecycle=1 $script 900 1,60,120,300,600"
    done
    for script in "$root"/data/levels/solutions/level_*.json; do
        name="solution_$(basename "$script" .json)"
        echo "$name /solutions/$(basename "$script") frames=20000&lifecycle=1 $script 20000 -"
    done
}
if [[ -x "$native" ]]; then
    same_results_list >"$out/same-results.list"
    while read -r name _ _ script frames dump_at; do
        save="$(mktemp -d)"
        status=0
        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$native" --headless --data "$root/data" --save-dir "$save" \
            --input "$script" --frames "$frames" --dump "$out/dumps/$name-native.json" --dump-lifecycle \
            $([[ "$dump_at" != - ]] && echo --dump-at "$dump_at") >"$out/dumps/$name-native.log" 2>&1 || status=$?
        echo "$status" >"$out/dumps/$name-native.status"
        rm -rf "$save"
    done <"$out/same-results.list"
    cut -d' ' -f1-3 "$out/same-results.list" >"$out/same-results.page-list"
    if node script_run.mjs "$url" "$out/same-results.page-list" "$out/dumps" >"$out/same-results-pages.log" 2>&1; then
        same() { # name
            cmp -s "$out/dumps/$1-native.status" "$out/dumps/$1-page.status" || {
                echo "exit status: native $(cat "$out/dumps/$1-native.status"), page $(cat "$out/dumps/$1-page.status")"
                return 1
            }
            python3 "$root/tests/web/compare_dumps.py" "$out/dumps/$1-native.json" "$out/dumps/$1-page.json"
        }
        while read -r name _; do
            check "same-results-$name" same "$name"
        done <"$out/same-results.list"
    else
        failed=$((failed + 1))
        echo "[web-tests] FAILED  same-results: the page did not play every script (build/web-tests/same-results-pages.log)"
        tail -n 5 "$out/same-results-pages.log" | sed 's/^/    /'
    fi
else
    failed=$((failed + 1))
    echo "[web-tests] FAILED  same-results: no native build at $native to compare with"
fi

echo "$passed passed, $failed failed"
((failed == 0))
