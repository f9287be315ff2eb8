#!/usr/bin/env bash
# Checks the layer rules of the README's layout: which folders may include
# what. Every library has the whole source tree on its include path, so only
# this check stops a header of the wrong layer from being included. Names each
# file and include that breaks a rule and fails; include lines are read as
# written, from the source root ("platform/base/Utf.h"), as the code names them.
#   bash scripts/check-layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

# Include paths, as extended regular expressions matched from their start.
qt='Qt[A-Za-z]*/|Q[A-Za-z0-9_]*(\.h)?$'
windows='platform/(afx|afxcore|com|sapi)/'
# The dialogs: the window's folders (speech/service/, convert/log/ and
# convert/job/ have rows of their own and are no dialogs).
dialogs='app/|speech/[^/]+$|convert/[^/]+$'
platform='platform/'

broken=0
# rule FOLDER FORBIDDEN ALLOWED RULE [DEPTH]: no file under FOLDER (DEPTH
# folders deep: 1 for its own files only) includes a path that FORBIDDEN
# matches, unless ALLOWED matches it too.
rule() {
  local folder=$1 forbidden=$2 allowed=$3 what=$4 depth=${5:-99}
  if [ ! -d "$folder" ]; then
    echo "$folder/: no such folder, but a layer rule names it; mend the rule with the README" >&2
    broken=1
    return
  fi
  local found
  found=$(find "$folder" -maxdepth "$depth" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) \
            -exec grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' {} + |
          sed -nE 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"].*/\1:\2\t\3\4\t\4/p' |
          forbidden="^($forbidden)" allowed="^($allowed)" what=$what awk -F'\t' \
            '$3 ~ ENVIRON["forbidden"] && !($3 ~ ENVIRON["allowed"]) {
               include = $2 (substr($2, 1, 1) == "<" ? ">" : "\"")
               printf "%s: includes %s, but %s\n", $1, include, ENVIRON["what"]
             }' | sort -t: -k1,1 -k2,2n) || true
  if [ -n "$found" ]; then
    echo "$found" >&2
    broken=1
  fi
}

never='^$'
for folder in engine reading; do
  rule "$folder" "$windows" "$never" "$folder/ uses nothing of the Windows layer"
  rule "$folder" "$dialogs" "$never" "$folder/ uses nothing of the dialogs"
done
# The reading library's own files come before the user's dictionaries, which
# are read and matched on its dictionary and text.
rule reading "reading/userdict/" "$never" "the files of reading/ itself use nothing of reading/userdict/, which is built on them" 1
for folder in cli convert/job; do
  rule "$folder" "$platform" "platform/base/" "$folder/ uses nothing of platform/ but platform/base/"
done
# The folders the README's table marks "no Qt", with the engine's and the
# reading library's folders that share their targets.
for folder in engine reading platform/base platform/com platform/afxcore platform/sapi res app/text \
              speech/service convert/log convert/job cli; do
  rule "$folder" "$qt" "$never" "$folder/ builds without Qt"
done

if [ "$broken" -ne 0 ]; then
  echo "the includes above break the layer rules of the README's layout" >&2
  exit 1
fi
echo "the includes follow the layer rules of the README's layout"
