#!/usr/bin/env bash
# Installs what is missing, builds Tembrix and its tests, starts what the tests
# need, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

# The dialogs are tested on Qt's offscreen platform: no display is needed.
export QT_QPA_PLATFORM=offscreen

cd "${TEMBRIX_BUILD_DIR:-build}"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
