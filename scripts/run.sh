#!/usr/bin/env bash
# Installs what is missing, builds the viewer and starts it with the given arguments
# (--demo for the built-in sample devices; real devices need root or CAP_SYS_RAWIO).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target disklens_app
exec build/app/disklens "$@"
