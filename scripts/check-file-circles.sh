#!/usr/bin/env bash
# Lists circles between the program's source files: file A uses a function or
# object that file B defines, and B, directly or not, one that A defines. It
# reads the object files of a build (the program's, not the tests').
#   bash scripts/check-file-circles.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

find "$build" -name '*.o' -path '*CMakeFiles*' ! -path '*tests*' ! -path '*bench*' ! -name '*qrc_*' \
  ! -name '*mocs_compilation*' | sort > "$work/objects"
name() { sed -e 's|.*CMakeFiles/[^/]*\.dir/||' -e 's|\.o$||' -e 's|__/||g' <<<"$1"; }
# Only strong definitions count: a weak one (an inline function or a template
# made from a header) is emitted by every file that uses it when the compiler
# does not inline it, as in the sanitizer builds, and says nothing of which
# source file the code belongs to.
while read -r object; do
  file=$(name "$object")
  nm -C --defined-only -g "$object" | awk '$2 ~ /[TDBR]/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
    sed "s|^|$file\t|"
done < "$work/objects" | sort -t$'\t' -k2 > "$work/defined"
while read -r object; do
  file=$(name "$object")
  nm -C --undefined-only "$object" | awk '{ $1 = ""; sub(/^ /, ""); print }' | sed "s|^|$file\t|"
done < "$work/objects" | sort -t$'\t' -k2 > "$work/used"
# "user definer" pairs; tsort names the files of each circle it meets.
join -t$'\t' -1 2 -2 2 "$work/used" "$work/defined" | awk -F'\t' '$2 != $3 { print $2, $3 }' | sort -u > "$work/edges"
if tsort "$work/edges" > /dev/null 2> "$work/loops"; then
  echo "no circle between the $(wc -l < "$work/objects") source files"
else
  grep -v "input contains a loop" "$work/loops" | sed 's/^tsort: /in a circle: /'
  exit 1
fi
