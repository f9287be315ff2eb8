#!/usr/bin/env bash
# Installs the build into a temporary prefix as a package would, validates the
# desktop entry and the AppStream metadata, checks the icons, and converts a
# text with the installed tembrix-cli (which must find its worker and the
# reading dictionary under the prefix).
#   check-install.sh BUILD-FOLDER APP-ID
set -euo pipefail
build=$1
id=$2
prefix=$(mktemp -d /tmp/tembrix-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml"
for size in 16 22 24 32 48 64 128; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file "$icon" | grep -q "PNG image data, $size x $size" || { echo "missing or wrong icon: $icon" >&2; exit 1; }
done
test -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
for program in Tembrix tembrix-cli; do
  test -x "$prefix/bin/$program" || { echo "not installed: $program" >&2; exit 1; }
done
# The synthesis worker is no command for users: it is installed apart from them.
test -x "$prefix/libexec/tembrix/tembrix-speech-worker" || { echo "not installed: the synthesis worker" >&2; exit 1; }
test ! -e "$prefix/bin/tembrix-speech-worker" || { echo "the synthesis worker is among the commands" >&2; exit 1; }

# The runtime of natural voices, when the build has it, is installed privately with its licences.
if [ -e "$build/lib/tembrix/libsherpa-onnx-c-api.so" ]; then
  for library in libsherpa-onnx-c-api.so libonnxruntime.so; do
    test -f "$prefix/lib/tembrix/$library" || { echo "not installed: $library" >&2; exit 1; }
  done
  grep -q 'License: Apache-2.0' "$prefix/share/doc/tembrix/copyright"
  grep -q 'License: MIT' "$prefix/share/doc/tembrix/copyright"
fi

printf '第1回，你好。%.0s' $(seq 1 60) > "$prefix/text.txt"
"$prefix/bin/tembrix-cli" convert --quiet "$prefix/text.txt" -o "$prefix/text.wav"
test -s "$prefix/text.wav"
echo "installed, validated and converting"
