#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those that are missing), then configures and
# builds one CMake preset: scripts/setup.sh [dev|release|ci|asan-ubsan|fuzz] (default dev).
set -euo pipefail

preset="${1:-dev}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
    cmake g++ make pkg-config clang-format
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
    fonts-dejavu-core fonts-fork-awesome
    # Mesa's EGL and drivers: the GL ES context, also offscreen with no display.
    libegl-mesa0 libgl1-mesa-dri
    libbullet-dev libglm-dev nlohmann-json3-dev libsqlite3-dev
    libspdlog-dev libfmt-dev libcli11-dev libtweeny-dev libstb-dev
)

# The fuzz preset builds with clang-14 and its libFuzzer runtime.
if [[ "$preset" == fuzz ]]; then
    packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    echo "[setup] installing: ${missing[*]}"
    as_root=()
    if [[ "$(id -u)" -ne 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "[setup] these packages are missing and sudo is not available: ${missing[*]}" >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 2)"
cd "$root"
echo "[setup] configuring preset $preset"
cmake --preset "$preset"
echo "[setup] building preset $preset with $jobs jobs"
cmake --build --preset "$preset" --parallel "$jobs"
