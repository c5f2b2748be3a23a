#!/usr/bin/env bash
# Installs what is missing, builds the ci preset (warnings are errors), checks the format and runs
# every test, then builds the browser build and runs its tests in headless chromium.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# Real GL ES and audio devices without a display or a sound card.
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
# Whatever a test forgets to point elsewhere must not touch the player's own progress.
save_dir="$(mktemp -d "${TMPDIR:-/tmp}/holdfast-test-save.XXXXXX")"
trap 'rm -rf "$save_dir"' EXIT
export HOLDFAST_SAVE_DIR="$save_dir"

scripts/setup.sh ci
# The tree keeps the project's format: drift fails the run, like a failing test.
scripts/check-format.sh

jobs="$(nproc 2>/dev/null || echo 2)"
ctest --preset ci --parallel "$jobs" --no-tests=error

# The browser build and its tests in headless chromium (docs/web-build.md), against this ci build for
# the same results. The first run builds the libraries for WebAssembly into build/web-deps (kept for
# the next run). HOLDFAST_SKIP_WEB=1 leaves the browser out.
if [[ "${HOLDFAST_SKIP_WEB:-0}" == 1 ]]; then
    echo "[test] HOLDFAST_SKIP_WEB=1: the browser build and its tests are left out"
else
    scripts/web.sh --build-only
    tests/web/run.sh build/web/page build/ci/src/app/holdfast
fi
