#!/usr/bin/env bash
# Installs what is missing, builds the ci preset (warnings are errors), checks the format and runs
# every test.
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
