#!/usr/bin/env bash
# Installs what is missing, builds Tembrix and its tests, starts what the tests
# need, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
TEMBRIX_CMAKE_ARGS="-DBUILD_TESTING=ON ${TEMBRIX_CMAKE_ARGS:-}" bash scripts/build.sh

# The dialogs are tested on Qt's offscreen platform: no display is needed.
export QT_QPA_PLATFORM=offscreen

# Under ThreadSanitizer, libraries built without it are not reported on.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp ${TSAN_OPTIONS:-}"

# The tests read no dictionary and no natural voice of the user's own unless
# they make one, and keep no check of a voice where the user's are: the
# configuration, data and cache folders are empty ones of this run.
user_folders=$(mktemp -d)
export XDG_CONFIG_HOME=$user_folders/config XDG_DATA_HOME=$user_folders/data XDG_CACHE_HOME=$user_folders/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

# Sound goes to a private PulseAudio server with a null sink, stopped however
# this script ends, even while it starts.
# Its folder under /tmp (its socket and log) goes with it.
pid_file=$(mktemp)
PULSE_SERVER=
trap 'kill "$(cat "$pid_file" 2>/dev/null)" 2>/dev/null || true; rm -f "$pid_file"; rm -rf "$user_folders"
      case "$PULSE_SERVER" in unix:/tmp/tembrix-pulse-*/native) rm -rf "$(dirname "${PULSE_SERVER#unix:}")" ;; esac' EXIT
PULSE_SERVER=$(bash scripts/sound-server.sh "$pid_file")
export PULSE_SERVER

cd "${TEMBRIX_BUILD_DIR:-build}"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
