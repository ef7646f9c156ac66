#!/usr/bin/env bash
# Remakes the README's screenshots of the viewer in docs/: the real dialogs over the built-in demo
# devices, drawn by an X server of their own (Xvfb) at 96 dots per inch.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target disklens-dialog-png
mkdir -p docs
tool=build/app/disklens-dialog-png
# The iSCSI group: QEMU's disk and CD as the machine's own, tgt's LUNs from their real captures.
luns=$(mktemp --suffix=.json)
trap 'rm -f "$luns"' EXIT
python3 - "$luns" <<'PY'
import json, sys
devices = [json.load(open(f"tests/fixtures/real/{name}.json"))["devices"][0]
           for name in ("qemu-scsi-hd", "qemu-scsi-cd", "tgt-disk", "tgt-cd", "tgt-tape", "tgt-changer")]
json.dump({"format": "disklens-replay", "version": 1, "devices": devices}, open(sys.argv[1], "w"))
PY
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" bash -c "
    $tool --demo --device 2 --command 1 -o docs/viewer-inquiry.png &&
    $tool --demo --device 0 --command 3 -o docs/viewer-not-supported.png &&
    $tool --demo --device 2 --command 1 --size 1180x760 --finding 1 -o docs/viewer-finding.png &&
    $tool --demo --device 2 --command 2 --command 'VPD 83h' -o docs/viewer-vpd83.png &&
    $tool --demo --device 1 --command 4 -o docs/viewer-failure.png &&
    $tool --warning YES -o docs/viewer-warning.png &&
    $tool --replay $luns --device 4 --command 1 --open-device-list -o docs/viewer-iscsi.png"
