#!/usr/bin/env bash
# The dependencies between the engine's concerns (src/engine/<concern>/), drawn from the code.
#
#   scripts/concern-graph.sh                 the include edges: concern -> concern whose headers it
#                                            includes (files that do), and the layers they make
#   scripts/concern-graph.sh --check BUILD   also the link edges (a symbol a concern's objects use and
#                                            another concern's objects define, read with nm from the
#                                            objects in BUILD), checked against the dependencies each
#                                            concern declares in src/engine/CMakeLists.txt (BUILD's
#                                            engine_concerns.txt): exits 1 when a concern includes or
#                                            uses one it does not declare, declares one it neither
#                                            includes nor uses, or the edges make a cycle.
#
# The browser build's files (the web concern and the files named *_web.cpp or *_web.h, which only that
# build compiles) count only where they are built: always without BUILD, with BUILD only when it is a
# browser build (its engine_concerns.txt has the web concern). Its objects are WebAssembly: NM names
# the nm that reads them (emnm; default nm).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=""
if [[ "${1:-}" == "--check" ]]; then
    [[ $# -eq 2 ]] || { echo "usage: $0 [--check BUILD_DIR]" >&2; exit 2; }
    build="$(cd "$2" && pwd)"
elif [[ $# -ne 0 ]]; then
    echo "usage: $0 [--check BUILD_DIR]" >&2
    exit 2
fi

cd "$root/src/engine"
browser=1
if [[ -n "$build" ]]; then
    [[ -f "$build/engine_concerns.txt" ]] || { echo "$build/engine_concerns.txt: missing (configure BUILD with cmake first)" >&2; exit 2; }
    grep -q '^web\b' "$build/engine_concerns.txt" || browser=0
fi
concerns=$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
browser_only=()
if [[ $browser == 0 ]]; then
    concerns=$(grep -vx web <<<"$concerns")
    browser_only=(--exclude='*_web.cpp' --exclude='*_web.h')
    echo "(a native build: the browser build's files are left out)"
fi

# "from to file" for every include of another concern's header.
include_edges() {
    for c in $concerns; do
        grep -rHo --include='*.h' --include='*.cpp' "${browser_only[@]}" '#include "engine/[a-z_]*/' "$c" |
            sed 's|^\([^:]*\):#include "engine/\([a-z_]*\)/|\2 \1|' |
            awk -v c="$c" '$1 != c { print c, $1, $2 }'
    done
}

# "from to" for every symbol a concern's objects leave undefined that another concern's define.
link_edges() {
    local dir="$build/src/engine/CMakeFiles"
    for c in $concerns; do
        # The objects the build lists (engine_objects/), not every object in its folder: a file moved
        # to another concern leaves its old object behind.
        local list="$build/engine_objects/$c.txt"
        if [[ -f "$list" ]]; then grep -v '^$' "$list" | tr '\n' '\0'; else find "$dir/holdfast_engine_$c.dir" -name '*.o' -print0; fi |
            xargs -0 -r "${NM:-nm}" -g |
            awk -v c="$c" 'NF == 3 && $2 ~ /^[TDBRVWu]$/ { print "D", c, $3, ($2 ~ /^[TDBR]$/) }
                           NF == 2 && $1 == "U" { print "U", c, $2 }'
    done | awk '
        $1 == "D" { if ($4) strong[$3] = $2; else if (!($3 in weak)) weak[$3] = $2; else if (weak[$3] != $2) weak[$3] = "";
                    own[$2 " " $3] = 1; next }
        { used[$2 " " $3] = 1 }
        END {
            for (k in used) {
                split(k, p, " ")
                if ((p[1] " " p[2]) in own) continue
                to = (p[2] in strong) ? strong[p[2]] : ((p[2] in weak) ? weak[p[2]] : "")
                if (to != "" && to != p[1]) edge[p[1] " " to]++
            }
            for (e in edge) print e, edge[e]
        }' | sort
}

# Layers: a concern stands one above the highest concern it depends on. Reads "from to" lines.
layers() {
    awk -v all="$concerns" '
        { dep[$1] = dep[$1] " " $2 }
        END {
            n = split(all, names, /[ \n]+/)
            for (round = 0; round <= n; round++) {
                changed = 0
                for (i = 1; i <= n; i++) {
                    c = names[i]; if (c == "") continue
                    m = split(dep[c], ds, " "); l = 0
                    for (j = 1; j <= m; j++) if (level[ds[j]] + 1 > l) l = level[ds[j]] + 1
                    if (l > n) { print "cycle through " c; exit 1 }
                    if (level[c] != l) { level[c] = l; changed = 1 }
                }
                if (!changed) break
            }
            if (changed) { print "the edges make a cycle"; exit 1 }
            for (i = 1; i <= n; i++) if (names[i] != "") row[level[names[i]] + 0] = row[level[names[i]] + 0] " " names[i]
            for (l = n; l >= 0; l--) if (l in row) printf "  layer %d:%s\n", l, row[l]
        }'
}

includes=$(include_edges)
echo "Include edges (concern -> concern it includes: files that include it):"
echo "$includes" | awk 'NF { n[$1 " -> " $2]++ } END { for (e in n) printf "  %s (%d)\n", e, n[e] }' | sort
echo "Layers by includes (no concern includes one in its layer or above):"
echo "$includes" | awk 'NF { print $1, $2 }' | sort -u | layers

[[ -n "$build" ]] || exit 0

declared_file="$build/engine_concerns.txt"
links=$(link_edges)
echo "Link edges (concern -> concern whose symbols it uses: how many):"
echo "$links" | awk 'NF { printf "  %s -> %s (%d)\n", $1, $2, $3 }'

# engine_concerns.txt: "concern dep dep ..." per line, the direct dependencies CMake was given.
status=0
while read -r c deps; do
    for d in $deps; do
        if ! grep -qx "$c $d" <<<"$(echo "$includes" | awk 'NF { print $1, $2 }'; echo "$links" | awk 'NF { print $1, $2 }')"; then
            echo "error: $c declares $d but neither includes its headers nor uses its symbols" >&2
            status=1
        fi
    done
done <"$declared_file"
closure() {  # every concern $1 reaches through its declared dependencies
    local todo="$1" seen=""
    while [[ -n "$todo" ]]; do
        set -- $todo
        local c="$1"
        shift
        todo="$*"
        for d in $(awk -v c="$c" '$1 == c { $1 = ""; print }' "$declared_file"); do
            [[ " $seen " == *" $d "* ]] && continue
            seen="$seen $d"
            todo="$todo $d"
        done
    done
    echo "$seen"
}
while read -r c d how; do
    [[ -z "$c" ]] && continue
    if [[ " $(closure "$c") " != *" $d "* ]]; then
        echo "error: $c $how $d but does not declare it" >&2
        status=1
    fi
done <<<"$(echo "$includes" | awk 'NF { print $1, $2, "includes" }' | sort -u; echo "$links" | awk 'NF { print $1, $2, "uses symbols of" }')"
echo "Layers by declared dependencies:"
awk '{ for (i = 2; i <= NF; i++) print $1, $i }' "$declared_file" | layers || status=1
exit $status
