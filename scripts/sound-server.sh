#!/usr/bin/env bash
# Starts a private PulseAudio server whose default sink is a null sink, for the
# tests: what the program plays can be recorded from "tembrix_null.monitor".
# Prints the server address to use as PULSE_SERVER; the server's process id is
# written to the file named by the first argument.
set -euo pipefail
pid_file=$1
runtime=$(mktemp -d /tmp/tembrix-pulse-XXXXXX)
XDG_RUNTIME_DIR=$runtime HOME=$runtime nohup pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
  --use-pid-file=no --system=false --log-target=file:"$runtime/log" \
  -L "module-native-protocol-unix socket=$runtime/native auth-anonymous=1" \
  -L "module-null-sink sink_name=tembrix_null rate=48000 sink_properties=device.description=Tembrix-null" \
  >/dev/null 2>&1 &
echo $! > "$pid_file"
for _ in $(seq 1 100); do
  if PULSE_SERVER=unix:$runtime/native pactl info >/dev/null 2>&1; then
    echo "unix:$runtime/native"
    exit 0
  fi
  sleep 0.1
done
echo "Tembrix: the test sound server did not start; see $runtime/log" >&2
exit 1
