#!/usr/bin/env bash
# Installs what is missing, builds Tembrix and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec "${TEMBRIX_BUILD_DIR:-build}/Tembrix" "$@"
