#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. With no display it runs
# a short headless demo instead. Extra arguments go to the game.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/setup.sh release
game="$root/build/release/src/app/holdfast"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "[play] no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): running a headless demo"
    echo "[play] $game --headless --frames 300 --seed 1 $*"
    # The demo keeps its progress in a scratch folder, so the player's own is left alone.
    demo_save="$(mktemp -d "${TMPDIR:-/tmp}/holdfast-demo-save.XXXXXX")"
    trap 'rm -rf "$demo_save"' EXIT
    SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$game" --headless --frames 300 --seed 1 --save-dir "$demo_save" "$@"
    exit $?
fi

exec "$game" "$@"
