#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly) and serves it:
#   scripts/web.sh [--build-only | --libraries-only] [--bind ADDR] [--port N]
# Installs emscripten and chromium when missing, fetches the Debian source packages of the libraries
# the engine links (SDL2, SDL2_mixer, SDL2_ttf, freetype, Bullet, SQLite), builds them for
# WebAssembly once into build/web-deps (kept for the next run), builds the `web` preset into
# build/web and serves build/web/page on http://127.0.0.1:8080/ (docs/web-build.md).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_only=0
libraries_only=0
bind=127.0.0.1
port=8080
while (($# > 0)); do
    case "$1" in
        --build-only) build_only=1 ;;
        --libraries-only) libraries_only=1 ;;
        --bind)
            bind="${2:?--bind needs an address}"
            shift
            ;;
        --port)
            port="${2:?--port needs a number}"
            shift
            ;;
        -h | --help)
            sed -n '2,7p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "[web] unknown option $1 (see --help)" >&2
            exit 2
            ;;
    esac
    shift
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
    echo "[web] --port $port: expected a port number from 1 to 65535" >&2
    exit 2
fi

jobs="${HOLDFAST_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
deps="$root/build/web-deps"
sysroot="$deps/sysroot"
log() { echo "[web] $*"; }

# --- Debian packages: the compiler, the browser the tests drive, the header-only libraries.
packages=(
    emscripten chromium curl dpkg-dev tcl patch python3 cmake make pkg-config
    nlohmann-json3-dev libglm-dev libtweeny-dev libstb-dev libspdlog-dev libfmt-dev
    fonts-dejavu-core fonts-fork-awesome
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# The tests' driver comes from npm; a node installed from elsewhere may bring its own npm.
command -v npm >/dev/null || missing+=(npm)
as_root=()
if [[ "$(id -u)" -ne 0 ]]; then
    command -v sudo >/dev/null || {
        echo "[web] not root and sudo is not available" >&2
        exit 1
    }
    as_root=(sudo)
fi
if ((${#missing[@]} > 0)); then
    log "installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
# Debian's emcc runs its tools with `node`; a node that is not Debian's finds acorn only this way.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# --- The libraries' source packages, through a source list of our own derived from the machine's
# binary sources (the system's apt configuration is left as it is).
apt_dir="$deps/apt"
apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
)
derive_source_list() {
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list"
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt_dir/sources.list"
    fi
    local file
    : >"$apt_dir/sources.list.d/debian-src.sources"
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$file" ]] || continue
        # Only stanzas that list binary packages, each turned into the same stanza for sources.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ {
                 gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
            "$file" >>"$apt_dir/sources.list.d/debian-src.sources"
    done
    for file in /etc/apt/sources.list.d/*.list; do
        [[ -f "$file" ]] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt_dir/sources.list"
    done
}

# name of the source package, then the folder glob it unpacks into
sources=(
    "libsdl2 libsdl2-2*"
    "libsdl2-mixer libsdl2-mixer-2*"
    "libsdl2-ttf libsdl2-ttf-2*"
    "freetype freetype-2*"
    "bullet bullet-3*"
    "sqlite3 sqlite3-3*"
    "glibc glibc-2*"
)
fetch_sources() {
    local need=0 entry name dir
    for entry in "${sources[@]}"; do
        read -r name dir <<<"$entry"
        src_of "$dir" >/dev/null 2>&1 || need=1
    done
    ((need)) || return 0
    derive_source_list
    log "reading the source package lists"
    "${as_root[@]}" apt-get "${apt_opts[@]}" -q update
    mkdir -p "$deps/src"
    for entry in "${sources[@]}"; do
        read -r name dir <<<"$entry"
        src_of "$dir" >/dev/null 2>&1 && continue
        log "fetching the source package $name"
        (cd "$deps/src" && apt-get "${apt_opts[@]}" -q source "$name")
    done
}

# The unpacked folder of a source package (beside it lie its .dsc and tarballs).
src_of() {
    local dir
    for dir in $deps/src/$1; do
        [[ -d "$dir" ]] && echo "$dir" && return 0
    done
    echo "[web] no source folder $deps/src/$1" >&2
    return 1
}

# --- Each library built once for WebAssembly into $sysroot; a stamp per library records the source
# folder and the recipe it was built with, so a new source or a changed recipe rebuilds it.
built() { [[ -f "$deps/stamps/$1" && "$(cat "$deps/stamps/$1")" == "$2" ]]; }
stamp() { mkdir -p "$deps/stamps" && echo "$2" >"$deps/stamps/$1"; }

cmake_lib() { # name source-dir cmake-args...
    local name="$1" src="$2"
    shift 2
    local key="$src $* v1"
    built "$name" "$key" && return 0
    log "building $name for WebAssembly"
    rm -rf "$deps/obj/$name"
    emcmake cmake -S "$src" -B "$deps/obj/$name" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_PREFIX_PATH="$sysroot" -DCMAKE_FIND_ROOT_PATH="$sysroot" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/obj-$name.log" 2>&1 ||
        {
            tail -n 30 "$deps/obj-$name.log"
            return 1
        }
    cmake --build "$deps/obj/$name" --parallel "$jobs" >>"$deps/obj-$name.log" 2>&1 &&
        cmake --install "$deps/obj/$name" >>"$deps/obj-$name.log" 2>&1 ||
        {
            tail -n 30 "$deps/obj-$name.log"
            return 1
        }
    stamp "$name" "$key"
}

build_sqlite() {
    local src key
    src="$(src_of 'sqlite3-3*')"
    key="$src amalgamation v1"
    built sqlite "$key" && return 0
    log "building sqlite for WebAssembly"
    rm -rf "$deps/obj/sqlite"
    mkdir -p "$deps/obj/sqlite" "$sysroot/include" "$sysroot/lib"
    # The amalgamation (sqlite3.c) is made by the source tree's own makefile with tclsh.
    (cd "$deps/obj/sqlite" && "$src/configure" --disable-tcl >"$deps/obj-sqlite.log" 2>&1 &&
        make sqlite3.c >>"$deps/obj-sqlite.log" 2>&1) || {
        tail -n 30 "$deps/obj-sqlite.log"
        return 1
    }
    # No threads in the page, no shared memory, no loadable extensions.
    emcc -O2 -c "$deps/obj/sqlite/sqlite3.c" -o "$deps/obj/sqlite/sqlite3.o" \
        -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -DSQLITE_DQS=0 >>"$deps/obj-sqlite.log" 2>&1
    emar rcs "$sysroot/lib/libsqlite3.a" "$deps/obj/sqlite/sqlite3.o"
    cp "$deps/obj/sqlite/sqlite3.h" "$deps/obj/sqlite/sqlite3ext.h" "$sysroot/include/"
    stamp sqlite "$key"
}

# glibc's single-precision maths, so that the page computes what the desktop build computes: the
# C library of emscripten (musl) rounds sinf, asinf, atan2f and others differently in the last bit, and
# physics and aiming grow such bits into different positions. Each function keeps its standard name
# and so takes the place of musl's; glibc's internal names are kept apart (include/rename.h).
# The x86-64 libm uses its variants compiled with fused multiply-adds on every CPU that has them:
# fma.patch writes those fusions out (and sums the sine and cosine polynomials unfused first, since a
# software fma is slow, fused only where the float could round otherwise).
glibc_maths=(
    "e_asinf.c -D__ieee754_asinf=asinf"
    "e_acosf.c -D__ieee754_acosf=acosf"
    "e_atan2f.c -D__ieee754_atan2f=atan2f -D__atanf=atanf"
    "s_atanf.c -D__atanf=atanf"
    "s_sinf.c -DSINF=sinf"
    "s_cosf.c -DCOSF=cosf"
    "s_sincosf.c -DSINCOSF=sincosf"
    "s_sincosf_data.c"
    "s_tanf.c -D__tanf=tanf -DUNFUSED_REDUCTION"
    "k_tanf.c"
    "e_exp2f.c -D__exp2f=exp2f"
    "e_exp2f_data.c"
    "e_log2f.c -D__log2f=log2f"
    "e_log2f_data.c"
    "e_powf.c -D__powf=powf"
    "e_powf_log2_data.c"
    "math_errf.c"
)
build_glibc_maths() {
    local src recipe="$root/scripts/web-glibc-maths" key obj entry file flags
    src="$(src_of 'glibc-2*')"
    key="$src $(cat "$recipe"/fma.patch "$recipe"/include/*.h | md5sum | cut -c1-12) ${glibc_maths[*]} v1"
    built glibc_maths "$key" && return 0
    log "building glibc's maths for WebAssembly"
    obj="$deps/obj/glibc-maths"
    rm -rf "$obj"
    mkdir -p "$obj/sysdeps/ieee754" "$sysroot/lib"
    cp -r "$src/sysdeps/ieee754/flt-32" "$obj/sysdeps/ieee754/"
    (cd "$obj" && patch -s -p1 <"$recipe/fma.patch") || {
        echo "[web] $recipe/fma.patch does not apply to $src" >&2
        return 1
    }
    for entry in "${glibc_maths[@]}"; do
        read -r file flags <<<"$entry"
        # shellcheck disable=SC2086 # the flags are words
        emcc -O2 -std=gnu11 -fno-builtin -ffp-contract=off $flags -I"$recipe/include" \
            -I"$obj/sysdeps/ieee754/flt-32" -include "$recipe/include/rename.h" \
            -c "$obj/sysdeps/ieee754/flt-32/$file" -o "$obj/${file%.c}.o" >>"$deps/obj-glibc-maths.log" 2>&1 || {
            tail -n 30 "$deps/obj-glibc-maths.log"
            return 1
        }
    done
    rm -f "$sysroot/lib/libglibc_maths.a"
    emar rcs "$sysroot/lib/libglibc_maths.a" "$obj"/*.o
    stamp glibc_maths "$key"
}

build_libraries() {
    cmake_lib sdl2 "$(src_of 'libsdl2-2*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    cmake_lib freetype "$(src_of 'freetype-2*')" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    cmake_lib sdl2_ttf "$(src_of 'libsdl2-ttf-2*')" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
        -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
    # The game hands the mixer raw samples only: no decoder is built.
    cmake_lib sdl2_mixer "$(src_of 'libsdl2-mixer-2*')" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF \
        -DSDL2MIXER_WAVE=ON -DSDL2MIXER_INSTALL=ON
    cmake_lib bullet "$(src_of 'bullet-3*')" -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
        -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF \
        -DBUILD_BULLET3=OFF -DUSE_DOUBLE_PRECISION=OFF
    build_sqlite
    build_glibc_maths
}

# Header-only libraries, from their Debian -dev packages: copied, so that no host include folder (with
# the machine's C library headers) reaches the WebAssembly compiler.
copy_headers() {
    mkdir -p "$sysroot/include"
    local dir
    for dir in nlohmann glm tweeny stb spdlog fmt CLI; do
        rm -rf "${sysroot:?}/include/$dir"
        cp -a "/usr/include/$dir" "$sysroot/include/$dir"  # timestamps kept: no rebuild
    done
}

started=$SECONDS
fetch_sources
build_libraries
copy_headers
log "libraries ready in $sysroot ($((SECONDS - started)) s)"
((libraries_only)) && exit 0

cd "$root"
log "building the web preset"
cmake --preset web -DHOLDFAST_WEB_SYSROOT="$sysroot" >/dev/null
cmake --build --preset web --parallel "$jobs"
log "built build/web/page in $((SECONDS - started)) s"

((build_only)) && exit 0
log "serving the game on http://$bind:$port/ (Ctrl-C stops)"
exec python3 -m http.server --bind "$bind" --directory "$root/build/web/page" "$port"
