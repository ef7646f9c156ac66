#!/usr/bin/env bash
# The Windows build: cross-compiles the engine, the device layer, disklens-cli and their tests with
# the windows preset (MinGW-w64), runs those tests under Wine, and compares what the Windows CLI
# prints for the demo devices and an offline decode with what the Linux CLI prints, byte for byte
# once the Windows line endings are taken off. Usage: scripts/windows-check.sh [LINUX_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build-ci}
started=$SECONDS

# A headless Wine of our own: no display, no Mono or Gecko prompts, no debug chatter.
export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
unset WAYLAND_DISPLAY

cmake --preset windows >/dev/null
cmake --build --preset windows
[ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1
ctest --preset windows -j"$(nproc)"

linux_cli=$linux_build/cli/disklens-cli
windows_cli=build-windows/cli/disklens-cli.exe
[ -x "$linux_cli" ] || cmake --build "$linux_build" --target disklens-cli
failed=0
same() {
    local linux windows
    linux=$("$linux_cli" "$@" 2>&1) || true
    windows=$(wine "$windows_cli" "$@" 2>&1 | tr -d '\r') || true
    if [ "$linux" != "$windows" ]; then
        echo "windows-check: disklens-cli $* differs between Linux and Windows:" >&2
        diff <(printf '%s\n' "$linux") <(printf '%s\n' "$windows") >&2 || true
        failed=1
    fi
}
same --demo list
same --demo send 0 inquiry --json
same decode --cdb "12 00 00 00 60 00" --data "00 00 05 02 5B 00 00 02 41 54 41 20 20 20 20 20" --json
same decode --cdb "4D 00 4D 00 00 00 00 01 00 00" --data "0D 00 00 06 00 00 03 02 00 1C" --json
echo "windows-check: $((SECONDS - started)) s"
exit $failed
