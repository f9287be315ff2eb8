#!/usr/bin/env bash
# Speech benchmarks, side by side with eSpeak NG's own command line in one run.
#
#   bash bench/run.sh            chapter figures (in each file type too), the reading front end,
#                                first-sound latency, window responsiveness
#   bash bench/run.sh --novel    also a whole novel by chapter in each file type, and in one
#                                file: peak memory at 22 kHz, and at 48 kHz stereo (past
#                                4 GiB) that the file plays to its end
#   bash bench/run.sh --parallel also a whole novel into one file by tembrix-cli convert (every
#                                core, and --jobs 1) and through the real dialogs, against
#                                eSpeak NG's command line: time, the process tree's peak
#                                memory, and how the pieces join (about ten minutes)
#   bash bench/run.sh --accuracy also the pinyin of the polyphone development set, against
#                                eSpeak NG's own reading (about four minutes)
#   bash bench/run.sh --types    only the start of the novel converted by tembrix-cli into each
#                                file type beside WAV: time, its ratio to WAV's, size and bit
#                                rate (about five minutes)
#
# Figures are medians of three runs; the table in bench/README.md was made this way.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
TEMBRIX_CMAKE_ARGS="-DTEMBRIX_BENCHMARKS=ON ${TEMBRIX_CMAKE_ARGS:-}" bash scripts/build.sh >/dev/null
bench=${TEMBRIX_BUILD_DIR:-build}/bin/speech_bench
corpus=${TEMBRIX_CORPUS_DIR:-../shared/corpus}
work=$(mktemp -d /tmp/tembrix-bench-XXXXXX)
trap 'rm -rf "$work"; [ -n "${pa_pid_file:-}" ] && kill "$(cat "$pa_pid_file")" 2>/dev/null || true' EXIT

# The first chapter of the Romance of the Three Kingdoms, as the user has it
# (GBK) and in UTF-8 for the command line.
iconv -f GB18030 -t UTF-8 "$corpus/sanguo-gbk.txt" | awk '/^第二回/{stop=1} !stop' > "$work/chapter.utf8.txt"
iconv -f UTF-8 -t GB18030 "$work/chapter.utf8.txt" > "$work/chapter.txt"
echo "chapter: $(wc -m < "$work/chapter.utf8.txt") characters"

seconds() {
  local start end
  start=$(date +%s.%N)
  bash -c "$1" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
median3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }

run3() {
  local a b c
  a=$(seconds "$1"); b=$(seconds "$1"); c=$(seconds "$1")
  median3 "$a" "$b" "$c"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# The start of the novel, 20 000 characters (77 minutes of speech), converted by tembrix-cli on
# every core into each file type. The types take turns, three rounds of all of them, so that a
# busy machine weighs on each alike; each type's median is set beside WAV's, and each file's
# size and bit rate beside the WAV file's. Synthesis runs in the workers and the encoder on one
# thread of its own, so the ratio is what encoding adds to a save.
if [ "${1:-}" = "--types" ]; then
  cli=${TEMBRIX_BUILD_DIR:-build}/bin/tembrix-cli
  iconv -f GB18030 -t UTF-8 "$corpus/sanguo-gbk.txt" |
    python3 -c 'import sys; sys.stdout.write(sys.stdin.read()[:20000])' > "$work/start.txt"
  types="wav mp3 opus m4b ogg flac"
  declare -A runs
  for _ in 1 2 3; do
    for type in $types; do
      rm -f "$work/start.$type"
      t=$(seconds "'$cli' convert '$work/start.txt' -o '$work/start.$type' --quiet")
      [ -s "$work/start.$type" ] || { echo "tembrix-cli made no $type file" >&2; exit 1; }
      runs[$type]="${runs[$type]:-} $t"
    done
  done
  for type in $types; do
    # shellcheck disable=SC2086 # the runs are words
    t=$(median3 ${runs[$type]})
    size=$(stat -c %s "$work/start.$type")
    length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/start.$type")
    [ "$type" = wav ] && { wav_t=$t; wav_size=$size; }
    echo "start of the novel as $type: ${t}s (runs:${runs[$type]}), ratio to WAV $(ratio "$t" "$wav_t")" \
      "(target <= 1.5 for mp3, opus, m4b); $size bytes, ${length}s," \
      "$(awk -v b="$size" -v s="$length" 'BEGIN { printf "%.1f", b * 8 / s / 1000 }') kbit/s," \
      "WAV / size $(ratio "$wav_size" "$size") (target >= 5 for m4b)"
  done
  exit 0
fi

cli22=$(run3 "espeak-ng -v cmn-latn-pinyin -f '$work/chapter.utf8.txt' -w '$work/cli22.wav'")
ours22=$(run3 "'$bench' file '$work/chapter.txt' '$work/ours22.wav' 22050 16 1")
echo "22kHz 16 Bit Mono:   espeak-ng ${cli22}s, Tembrix ${ours22}s, ratio $(ratio "$ours22" "$cli22") (target <= 1.10)"

cli48=$(run3 "espeak-ng -v cmn-latn-pinyin -f '$work/chapter.utf8.txt' --stdout | sox -t wav - -r 48000 -c 2 '$work/cli48.wav'")
ours48=$(run3 "'$bench' file '$work/chapter.txt' '$work/ours48.wav' 48000 16 2")
echo "48kHz 16 Bit Stereo: espeak-ng|sox ${cli48}s, Tembrix ${ours48}s, ratio $(ratio "$ours48" "$cli48") (target <= 1.10)"
soxi -D "$work/cli22.wav" "$work/ours22.wav" | paste -sd' ' | awk '{ printf "audio: espeak-ng %.1fs, Tembrix %.1fs\n", $1, $2 }'

# The chapter saved in each file type, next to WAV: size and time.
save_bench=${TEMBRIX_BUILD_DIR:-build}/bin/save_bench
for type in wav mp3 opus ogg flac; do
  t=$(run3 "'$save_bench' '$work/chapter.txt' '$work/chapter.$type' $type one")
  size=$(stat -c %s "$work/chapter.$type")
  [ "$type" = wav ] && { wav_t=$t; wav_size=$size; }
  echo "chapter as $type: ${t}s (ratio to WAV $(ratio "$t" "$wav_t"); target <= 2 for mp3 and opus), $size bytes (WAV / size $(ratio "$wav_size" "$size"); targets >= 6 for mp3, >= 12 for opus)"
  rm -f "$work/chapter.$type"
done

# How fast each position of the rate slider sounds, on the chapter.
"${TEMBRIX_BUILD_DIR:-build}/bin/rate_bench" "$work/chapter.txt"

# Decoding a novel, against iconv on the same bytes (best of five for both).
for novel in sanguo-gbk.txt xiyouji-gb18030.txt; do
  "$bench" decode "$corpus/$novel"
  best=9
  for _ in 1 2 3 4 5; do
    t=$(seconds "iconv -f GB18030 -t UTF-16LE '$corpus/$novel' > /dev/null")
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (a < b) ? a : b }')
  done
  echo "iconv -f GB18030 -t UTF-16LE $novel: $(awk -v t="$best" 'BEGIN { printf "%.1f", t * 1000 }') ms (a whole process)"
done

# The reading front end alone: dictionary load, speed on a whole novel, peak
# memory; and on the first novel in Traditional characters (made with OpenCC).
for novel in sanguo-gbk.txt xiyouji-gb18030.txt; do
  echo "$novel: $("${TEMBRIX_BUILD_DIR:-build}/bin/reading_bench" "$corpus/$novel")"
done
iconv -f GB18030 -t UTF-8 "$corpus/sanguo-gbk.txt" | opencc -c s2t > "$work/sanguo-traditional.txt"
echo "sanguo in Traditional characters: $("${TEMBRIX_BUILD_DIR:-build}/bin/reading_bench" "$work/sanguo-traditional.txt")"
# Numbers, tones and readings on the project's own case tables.
python3 bench/reading_cases.py "${TEMBRIX_BUILD_DIR:-build}/bin/tembrix-cli" | grep -E '^(==|all)' 
if python3 -c 'import numpy' 2>/dev/null; then
  python3 bench/erhua.py "${TEMBRIX_BUILD_DIR:-build}/bin/tembrix-cli" | grep -E '^(==|syllables)'
else
  echo "erhua.py needs numpy (Debian's python3-numpy)"
fi
if [ "${1:-}" = "--accuracy" ]; then
  command -v python3 >/dev/null || { echo "the accuracy figure needs python3" >&2; exit 1; }
  python3 bench/pinyin_accuracy.py "${TEMBRIX_BUILD_DIR:-build}/bin/tembrix-cli" "${TEMBRIX_DATA_DIR:-../shared/data}/polyphones"
fi

# First sound on a null sink of a private sound server.
pa_pid_file=$(mktemp)
PULSE_SERVER=$(bash scripts/sound-server.sh "$pa_pid_file")
export PULSE_SERVER
"$bench" latency "$work/chapter.txt"

# The window while saving a few chapters through the real dialogs, split and in one file.
ui_bench=${TEMBRIX_BUILD_DIR:-build}/bin/ui_latency_bench
iconv -f GB18030 -t UTF-8 "$corpus/sanguo-gbk.txt" | head -c 180000 | iconv -f UTF-8 -t GB18030 -c > "$work/chapters.txt" 2>/dev/null || true
for novel in sanguo-gbk.txt xiyouji-gb18030.txt; do
  echo "$novel: $(TEMBRIX_BENCH_OPEN_ONLY=1 "$ui_bench" "$corpus/$novel" "$work/none.wav" 2>/dev/null | grep open)"
done
"$ui_bench" "$work/chapters.txt" "$work/split" split 2>/dev/null | grep save
"$ui_bench" "$work/chapters.txt" "$work/one.wav" single 2>/dev/null | grep save
rm -rf "$work/split" "$work/one.wav"

if [ "${1:-}" = "--parallel" ]; then
  # Runs a command and prints its seconds and the peak of the proportional set
  # size summed over it and its children (the synthesis workers), sampled
  # every tenth of a second.
  tree_run() {
    local start end pid peak=0 sum p v
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
      sum=0
      for p in "$pid" $(pgrep -P "$pid"); do
        v=$(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || true)
        sum=$((sum + ${v:-0}))
      done
      [ "$sum" -gt "$peak" ] && peak=$sum
      sleep 0.1
    done
    wait "$pid" || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" -v m="$peak" 'BEGIN { printf "%.1f s, peak %.1f MB", b - a, m / 1024 }'
  }
  cli=${TEMBRIX_BUILD_DIR:-build}/bin/tembrix-cli
  iconv -f GB18030 -t UTF-8 "$corpus/sanguo-gbk.txt" > "$work/novel.utf8.txt"
  echo "novel, espeak-ng -f: $(tree_run espeak-ng -v cmn-latn-pinyin -f "$work/novel.utf8.txt" -w "$work/espeak.wav")"
  echo "novel, tembrix-cli convert ($(nproc) cores): $(tree_run "$cli" convert --quiet "$corpus/sanguo-gbk.txt" -o "$work/every.wav")"
  echo "novel, tembrix-cli convert --jobs 1: $(tree_run "$cli" convert --quiet --jobs 1 "$corpus/sanguo-gbk.txt" -o "$work/one.wav")"
  "${TEMBRIX_BUILD_DIR:-build}/bin/wav_joins" "$work/one.wav" "$work/every.wav" "$work/espeak.wav"
  rm -f "$work/one.wav" "$work/every.wav" "$work/espeak.wav"
  echo "novel through the dialogs, one file: $("$ui_bench" "$corpus/sanguo-gbk.txt" "$work/dialog.wav" single 2>/dev/null | grep save)"
  rm -f "$work/dialog.wav"
fi

if [ "${1:-}" = "--novel" ]; then
  # The whole novel split by chapter in each file type: time, size, peak memory.
  for type in wav mp3 opus ogg flac; do
    "$save_bench" "$corpus/sanguo-gbk.txt" "$work/novel-$type" $type chapters
    rm -rf "$work/novel-$type"
  done
  "$bench" file "$corpus/sanguo-gbk.txt" "$work/novel.wav" 22050 16 1
  soxi "$work/novel.wav" | grep -E 'Duration|File Size'
  rm -f "$work/novel.wav"
  "$bench" file "$corpus/sanguo-gbk.txt" "$work/novel48.wav" 48000 16 2
  soxi "$work/novel48.wav" | grep -E 'Duration|File Size'
  # The last minute of the file reads back as sound.
  total=$(soxi -D "$work/novel48.wav")
  sox "$work/novel48.wav" -n trim "$(awk -v t="$total" 'BEGIN { print t - 60 }')" stat 2>&1 | grep -E 'Length|Maximum amplitude'
fi
