#!/usr/bin/env bash
# Remakes the README's screenshots of the viewer in docs/: the real dialogs over the built-in demo
# devices, drawn by an X server of their own (Xvfb) at 96 dots per inch.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target disklens-dialog-png
mkdir -p docs
tool=build/app/disklens-dialog-png
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" bash -c "
    $tool --demo --device 2 --command 1 -o docs/viewer-inquiry.png &&
    $tool --demo --device 0 --command 3 -o docs/viewer-not-supported.png &&
    $tool --demo --device 2 --command 1 --size 1180x760 --finding 1 -o docs/viewer-finding.png &&
    $tool --demo --device 2 --command 2 --command 'VPD 83h' -o docs/viewer-vpd83.png &&
    $tool --demo --device 1 --command 4 -o docs/viewer-failure.png &&
    $tool --warning YES -o docs/viewer-warning.png"
