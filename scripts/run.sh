#!/usr/bin/env bash
# Installs what is missing, builds DiskLens and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target disklens-cli
exec build/cli/disklens-cli "$@"
