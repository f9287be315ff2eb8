#!/usr/bin/env bash
# Installs what is missing, builds Tembrix and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The program alone: the tests are built by the test command.
TEMBRIX_CMAKE_ARGS="-DBUILD_TESTING=OFF ${TEMBRIX_CMAKE_ARGS:-}" bash scripts/build.sh
exec "${TEMBRIX_BUILD_DIR:-build}/bin/Tembrix" "$@"
