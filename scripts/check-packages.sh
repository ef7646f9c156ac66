#!/usr/bin/env bash
# Fails when the configured build uses a Debian package that the setup lists do not name, so a
# package installed here by hand cannot hide a fresh machine's failing build.
#
#   scripts/check-packages.sh [BUILD_DIR]     (default: build)
#
# What CMake found is read from BUILD_DIR/CMakeCache.txt: every *_DIR (a package's CMake
# configuration) and every include or library path under /usr that the generated build uses.
# Each is mapped to the package that owns it with dpkg -S. A package counts as listed when
# scripts/setup.sh or scripts/packages.d/*.txt name it, or when a listed package depends on it
# (apt installs it along).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cache=$build/CMakeCache.txt
[ -f "$cache" ] || { echo "check-packages: $cache not found; configure first" >&2; exit 2; }

# The packages the setup script installs: its own array, then the lists beside it.
listed=$(
    sed -n '/^packages=(/,/^)/p' scripts/setup.sh | sed -e 's/#.*//' -e 's/packages=(//' -e 's/)//' | tr -s ' \t' '\n'
    cat scripts/packages.d/*.txt 2>/dev/null | sed -e 's/#.*//' | awk '{print $1}'
)
listed=$(printf '%s\n' "$listed" | sed '/^$/d' | sort -u)

# One path per line: a package's CMake configuration folder, or an include folder or library
# that the build files name. Shared folders such as /usr/include say nothing about a package.
paths=$(
    grep -E '^[A-Za-z0-9_.+-]+:(PATH|FILEPATH)=/usr/' "$cache" | grep -v '^CMAKE_' |
        while IFS= read -r line; do
            name=${line%%:*}
            value=${line#*=}
            case "$value" in
            /usr/include | /usr/include/ | /usr/lib | /usr/lib/*-linux-gnu | /usr/local | /usr/local/*) continue ;;
            esac
            case "$name" in
            *_DIR)
                # The configuration file itself: a folder can belong to several packages.
                config=$(find "$value" -maxdepth 1 \( -iname '*Config.cmake' -o -iname '*-config.cmake' \) \
                    -print -quit 2>/dev/null)
                echo "${config:-$value}"
                ;;
            *)
                if grep -rqsF -- "$value" "$build"/build.ninja "$build"/CMakeFiles/rules.ninja; then
                    echo "$value"
                fi
                ;;
            esac
        done | sort -u
)

# Everything a listed package pulls in, as apt resolves it on the machine at hand; asked once,
# and only when an owner is not listed itself.
pulled=""
pulled_known=0
is_accepted() {
    grep -qxF -- "$1" <<<"$listed" && return 0
    if [ $pulled_known -eq 0 ]; then
        # shellcheck disable=SC2086
        pulled=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
            --no-breaks --no-replaces --no-enhances $listed 2>/dev/null | grep -v '^ ' | tr -d '<>' | sort -u)
        pulled_known=1
    fi
    grep -qxF -- "$1" <<<"$pulled"
}

# One dpkg call for every path: each line reads "pkg1:arch, pkg2: /path".
mapfile -t path_list <<<"$paths"
owned=$(dpkg -S "${path_list[@]}" 2>/dev/null || true)

missing=()
for path in "${path_list[@]}"; do
    [ -n "$path" ] || continue
    owners=$(awk -v p="$path" 'index($0, ": " p) && substr($0, index($0, ": " p) + 2) == p {
        print substr($0, 1, index($0, ": " p) - 1); exit }' <<<"$owned")
    if [ -z "$owners" ]; then
        echo "check-packages: $path belongs to no Debian package" >&2
        missing+=("(none: $path)")
        continue
    fi
    owners=$(tr ',' '\n' <<<"$owners" | sed -e 's/^ *//' -e 's/:.*//')
    ok=0
    while IFS= read -r owner; do
        if is_accepted "$owner"; then ok=1; fi
    done <<<"$owners"
    if [ $ok -eq 0 ]; then
        first=$(head -n 1 <<<"$owners")
        echo "check-packages: $path comes from $first, which the setup lists do not name" >&2
        missing+=("$first")
    fi
done

if [ ${#missing[@]} -ne 0 ]; then
    echo "check-packages: add to scripts/packages.d/: $(printf '%s\n' "${missing[@]}" | sort -u | tr '\n' ' ')" >&2
    exit 1
fi
echo "check-packages: every package the build uses is in the setup lists"
