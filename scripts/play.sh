#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. With no display it runs
# a short headless demo instead. Extra arguments go to the game.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/setup.sh release
game="$root/build/release/src/app/holdfast"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    # The demo plays the shipped winning climb of level 1 and tells what the player did.
    solution="$root/data/levels/solutions/level_01.json"
    echo "[play] no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): a headless demo plays level 1"
    echo "[play] $game --headless --frames 20000 --input $solution --story $*"
    # The demo keeps its progress in a scratch folder, so the player's own is left alone.
    demo_save="$(mktemp -d "${TMPDIR:-/tmp}/holdfast-demo-save.XXXXXX")"
    trap 'rm -rf "$demo_save"' EXIT
    SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$game" --headless --frames 20000 --input "$solution" --story \
        --save-dir "$demo_save" "$@"
    exit $?
fi

exec "$game" "$@"
