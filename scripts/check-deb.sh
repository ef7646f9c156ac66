#!/usr/bin/env bash
# Builds the .deb from a configured and built tree, unpacks it into a throw-away root and checks
# it as a user would meet it: the files where Debian puts them, lintian without errors, the menu
# entry and metadata valid, the man pages rendering, and the unpacked programs running (finding
# their decoder libraries from where they were unpacked).
#
#   scripts/check-deb.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)

rm -f "$build"/disklens_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/disklens_*.deb)
echo "check-deb: built $(basename "$deb")"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
fail() {
    echo "check-deb: $*" >&2
    exit 1
}

plugins=$(cd "$root" && { ls -d usr/lib/*/disklens/plugins usr/lib/disklens/plugins 2>/dev/null || true; } | head -n 1)
[ -n "$plugins" ] || fail "no decoder library folder under usr/lib"
expected=(
    usr/bin/disklens-cli
    usr/bin/disklens
    "$plugins"
    usr/share/disklens/demo-replay.json
    usr/share/man/man1/disklens.1.gz
    usr/share/man/man1/disklens-cli.1.gz
    usr/share/bash-completion/completions/disklens-cli
    usr/share/zsh/vendor-completions/_disklens-cli
    usr/share/applications/org.disklens.DiskLens.desktop
    usr/share/icons/hicolor/scalable/apps/org.disklens.DiskLens.svg
    usr/share/metainfo/org.disklens.DiskLens.metainfo.xml
    usr/share/polkit-1/actions/org.disklens.policy
    usr/share/doc/disklens/copyright
    usr/share/doc/disklens/changelog.gz
    usr/share/doc/disklens/README.md
)
for path in "${expected[@]}"; do
    [ -e "$root/$path" ] || fail "$path is missing from the package"
done
# Nothing outside /usr, and none of the build's helper programs.
unexpected=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr; ls usr/bin | grep -vxE 'disklens|disklens-cli' || true)
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "check-deb: Depends: $depends"
# The iSCSI initiator is opened at run time, so the package names it itself; it is optional.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q "\blibiscsi" <<<"$depends" && fail "Depends names libiscsi, which is loaded only when used: $depends"
if pkg-config --exists libiscsi; then
    grep -q "\blibiscsi[0-9]" <<<"$recommends" || fail "Recommends lacks libiscsi: $recommends"
fi
echo "check-deb: Recommends: $recommends"

# lintian's errors fail the build; its warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

desktop-file-validate "$root/usr/share/applications/org.disklens.DiskLens.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.disklens.DiskLens.metainfo.xml" >/dev/null
grep -q "<annotate key=\"org.freedesktop.policykit.exec.path\">/usr/bin/disklens</annotate>" \
    "$root/usr/share/polkit-1/actions/org.disklens.policy" || fail "the polkit action names another program"
for page in disklens disklens-cli; do
    MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" | grep -q '^NAME' || fail "man -l $page.1.gz"
done

# The unpacked programs: version, the demo devices, and a decoder library dropped into the
# unpacked plugins folder (the example library of the tests).
"$root/usr/bin/disklens-cli" --version | head -n 1 | grep -qx "disklens-cli [0-9.]*" || fail "disklens-cli --version"
"$root/usr/bin/disklens-cli" --demo list | grep -q '\[0\]' || fail "disklens-cli --demo list shows no device"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/disklens" --version | grep -q '^disklens ' || fail "disklens --version"
example=$build/tests/device/plugins/example.so
if [ -f "$example" ]; then
    cp "$example" "$root/$plugins/"
    "$root/usr/bin/disklens-cli" decode --cdb 'C0 01 00 00 00 00' --json | grep -q '"Example CDB Command"' ||
        fail "the unpacked disklens-cli does not load decoder libraries from $plugins"
fi
echo "check-deb: the package installs and runs"
