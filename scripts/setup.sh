#!/usr/bin/env bash
# Installs every Debian package that building, testing and running DiskLens needs.
# Idempotent: asks apt-get only for what is missing, and prints nothing when all is there.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ clang pkg-config
    # tests, sanitizers, fuzzing, benchmarks, formatting
    libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev clang-format
)

# Extra package lists that later parts of the project add, one package per line.
here=$(cd "$(dirname "$0")" && pwd)
for list in "$here"/packages.d/*.txt; do
    [ -e "$list" ] || continue
    while read -r pkg _; do
        case "$pkg" in "" | \#*) continue ;; esac
        packages+=("$pkg")
    done <"$list"
done

missing=()
for pkg in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$pkg")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
