#!/usr/bin/env bash
# What a natural voice costs on this machine, beside eSpeak NG in the same run:
#
#   bash bench/neural.sh [VOICE_FOLDER]
#
# Without a folder, a VITS voice of the published configuration's size with
# random weights is made first (bench/make-vits-voice.py, about half a minute;
# it needs Debian's python3-torch and python3-onnx). The text is the first 300
# characters of the corpus novel's first chapter (GBK, as a user has it).
# Prints, through the program's own path (bench/NaturalVoiceBench.cpp): the
# check of the folder, the first sound of a preview after choosing the voice
# and with it loaded, and the real-time factor of a save with the memory of
# each worker, beside eSpeak NG's save in the same rounds; on all the cores
# this process may use, with the split the program chooses and two others,
# and on two of them (taskset -c 0,1). Then, on two cores, the real-time
# factor and memory of each split into workers and threads with the voice
# loaded by hand (bench/NeuralBench.cpp), the time
# `tembrix-speech-worker --check-voice FOLDER` takes (median of three), and
# eSpeak NG's real-time factor and memory for the same text as a save reads it
# (speech_bench file, median of three).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TEMBRIX_BUILD_DIR:-build}
corpus=${TEMBRIX_CORPUS_DIR:-../shared/corpus}
# shellcheck disable=SC2086 # the extra arguments are words
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" -DTEMBRIX_BENCHMARKS=ON \
  ${TEMBRIX_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target neural_bench natural_voice_bench speech_bench tembrix-speech-worker \
  --parallel "$(nproc)" >/dev/null
work=$(mktemp -d /tmp/tembrix-neural-XXXXXX)
trap 'rm -rf "$work"' EXIT

voice=${1:-}
if [ -z "$voice" ]; then
  voice=$work/voice
  /usr/bin/python3 bench/make-vits-voice.py "$voice" 2>/dev/null
fi
echo "voice: $voice, model.onnx $(stat -c %s "$voice/model.onnx") bytes"

iconv -f GB18030 -t UTF-8 "$corpus/sanguo-gbk.txt" |
  python3 -c 'import sys; t = sys.stdin.read(); s = t.index("话说"); sys.stdout.write(t[s:s + 300])' |
  iconv -f UTF-8 -t GB18030 > "$work/text.txt"

# The cores are what is measured: say how busy the machine was.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
rounds=${TEMBRIX_NEURAL_ROUNDS:-3}
cores=$(nproc)
echo "== the program's path on $cores core(s): the split it chooses, then one worker, then half as many workers"
"$build/bin/natural_voice_bench" "$voice" "$work/text.txt" "$rounds"
"$build/bin/natural_voice_bench" "$voice" "$work/text.txt" "$rounds" 1 | grep -E '^(voice|save):'
if [ "$cores" -ge 4 ]; then
  "$build/bin/natural_voice_bench" "$voice" "$work/text.txt" "$rounds" $((cores / 2)) | grep -E '^(voice|save):'
fi
echo "== the program's path on 2 cores (taskset -c 0,1)"
taskset -c 0,1 "$build/bin/natural_voice_bench" "$voice" "$work/text.txt" "$rounds"
echo "== the voice loaded by hand on 2 cores, each split into workers and threads"
taskset -c 0,1 "$build/bin/neural_bench" "$voice" "$work/text.txt" "$rounds"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
median3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }

worker=$build/libexec/tembrix/tembrix-speech-worker
"$worker" --check-voice "$voice" >/dev/null 2>&1 || { echo "the voice fails its check" >&2; exit 1; }
a=$(seconds "$worker" --check-voice "$voice"); b=$(seconds "$worker" --check-voice "$voice")
c=$(seconds "$worker" --check-voice "$voice")
echo "tembrix-speech-worker --check-voice: $(median3 "$a" "$b" "$c") s (runs: $a $b $c)"

# eSpeak NG through the program's own path: the text saved as a save does.
runs=""
for _ in 1 2 3; do
  line=$("$build/bin/speech_bench" file "$work/text.txt" "$work/espeak.wav" 22050 16 1)
  runs="$runs $(sed -E 's/^file: ([0-9.]+) s.*/\1/' <<<"$line")"
done
# shellcheck disable=SC2086 # the runs are words
t=$(median3 $runs)
length=$(soxi -D "$work/espeak.wav")
echo "eSpeak NG (speech_bench file, 22 kHz): ${t} s (runs:$runs) for ${length} s of audio," \
  "real-time factor $(awk -v a="$t" -v b="$length" 'BEGIN { printf "%.3f", a / b }');" \
  "$(sed -E 's/.*(peak memory [0-9.]+ MB).*/\1/' <<<"$line")"
