#!/usr/bin/env bash
# The layer check fails on an include the README's layout forbids, naming the
# file and the include: each case plants one include line into a copy of the
# source tree, which passes the check before it.
#   planted-includes.sh SOURCE_ROOT
set -euo pipefail
source_root=$1
check=$source_root/scripts/check-layers.sh
copy=$(mktemp -d /tmp/tembrix-layers-XXXXXX)
trap 'rm -rf "$copy"' EXIT
(cd "$source_root" && find engine reading cli convert app platform speech res \
   \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 cp --parents -t "$copy")
bash "$check" "$copy" > /dev/null || { echo "the copy of the source tree fails the check already" >&2; exit 1; }

failed=0
# FILE|INCLUDE LINE|WHAT THE MESSAGE NAMES
while IFS='|' read -r file line expected; do
  cp "$copy/$file" "$copy/$file.kept"
  sed -i "1a $line" "$copy/$file"
  if output=$(bash "$check" "$copy" 2>&1); then
    echo "not refused: $line in $file" >&2
    failed=1
  elif ! grep -qF "$file:2: includes $expected" <<<"$output"; then
    echo "refused without naming $file and its include $expected:" >&2
    echo "$output" >&2
    failed=1
  fi
  mv "$copy/$file.kept" "$copy/$file"
done <<'CASES'
engine/Result.h|#include <QString>|<QString>
engine/synthesis/worker/main.cpp|#include <QtCore/QCoreApplication>|<QtCore/QCoreApplication>
engine/voice/Voice.h|#include "platform/sapi/Status.h"|"platform/sapi/Status.h"
engine/files/AudioFile.cpp|#include "app/VelmoraDlg.h"|"app/VelmoraDlg.h"
reading/Reader.cpp|#include "platform/com/Guid.h"|"platform/com/Guid.h"
reading/Reader.h|#include "reading/userdict/UserDictionaryFiles.h"|"reading/userdict/UserDictionaryFiles.h"
reading/userdict/UserDictionaryFile.cpp|#include "platform/afx/Dialog.h"|"platform/afx/Dialog.h"
cli/FailureText.cpp|#include "platform/afxcore/File.h"|"platform/afxcore/File.h"
convert/job/SaveJob.cpp|#include "platform/com/Guid.h"|"platform/com/Guid.h"
convert/log/SaveLog.cpp|#include <QObject>|<QObject>
app/text/EpubText.cpp|#include <QtCore/QString>|<QtCore/QString>
platform/base/Utf.cpp|#include <QString>|<QString>
CASES
exit "$failed"
