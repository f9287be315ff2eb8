#!/usr/bin/env bash
# A conversion stopped at half and resumed, against the whole conversion, side
# by side: the first ten chapters of the corpus novel by chapter into WAV on
# every core. Each round converts the whole, then the same again killed (as by
# a power cut) once half of the files are recorded finished (a file a chapter:
# the count is above every chapter's length), then resumes it.
# The machine is shared, so beside the wall time the processor time of the
# conversion and its workers is given: that is what resuming saves.
#
#   bash bench/resume.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${TEMBRIX_BUILD_DIR:-build}}
cli=$build/bin/tembrix-cli
corpus=${TEMBRIX_CORPUS_DIR:-../shared/corpus}
work=$(mktemp -d /tmp/tembrix-resume-XXXXXX)
trap 'rm -rf "$work"' EXIT
iconv -f GB18030 -t UTF-8 "$corpus/sanguo-gbk.txt" | awk '/^第十一回/{stop=1} !stop' > "$work/novel.txt"
echo "text: $(wc -m < "$work/novel.txt") characters, 10 chapters"

# Wall seconds and processor seconds (user and system, the workers' too) of a command.
measure() {
  local out
  out=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null; } 2>&1 | tail -1)
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' <<<"$out"
}
for round in 1 2 3; do
  rm -rf "$work/whole" "$work/stopped"
  read -r whole wholeCpu < <(measure "$cli" convert -q --chapters --split 10000 -o "$work/whole" "$work/novel.txt")

  "$cli" convert -q --chapters --split 10000 -o "$work/stopped" "$work/novel.txt" &
  pid=$!
  until grep -q '^done 5 ' "$work/stopped/.tembrix-resume" 2>/dev/null; do sleep 0.05; done
  kill -9 "$pid"; wait "$pid" 2>/dev/null || true
  read -r resumed resumedCpu < <(measure "$cli" convert -q --chapters --split 10000 --resume -o "$work/stopped" "$work/novel.txt")
  cmp -s <(sed 's/stopped/whole/' "$work/stopped/stopped.m3u8" | cut -d, -f2-) <(cut -d, -f2- "$work/whole/whole.m3u8") \
    || echo "round $round: the playlists differ" >&2
  awk -v w="$whole" -v r="$resumed" -v wc="$wholeCpu" -v rc="$resumedCpu" -v n="$round" \
    'BEGIN { printf "round %d: whole %.2f s (%.2f s of processor), resumed after half %.2f s (%.2f s), ratio %.3f (%.3f)\n", n, w, wc, r, rc, r / w, rc / wc }'
done
