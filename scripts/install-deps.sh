#!/usr/bin/env bash
# Installs the Debian 12 packages Tembrix needs to build, run and test.
# Safe to run again: packages already present are left alone, and the
# package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config
  # user interface: Qt 6 Widgets, its Chinese texts, Chinese glyphs
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n fonts-noto-cjk
  # Qt on Wayland desktops (without it the program runs through XWayland)
  qt6-wayland
  # checking the desktop entry and the AppStream metadata; the Debian package
  desktop-file-utils appstream dpkg-dev file
  # speech synthesis
  libespeak-ng-dev espeak-ng-data espeak-ng
  # sound output, and a sound server for the tests
  libpulse-dev pulseaudio pulseaudio-utils
  # audio files: WAV (libsndfile), MP3 (LAME, with ID3 tags from TagLib), Ogg
  # Opus (libopus, in Ogg by libogg), Ogg Vorbis (libvorbis, libogg), FLAC (libFLAC);
  # sample-rate conversion
  libsndfile1-dev libmp3lame-dev libtag1-dev libopus-dev libvorbis-dev libogg-dev libflac-dev
  libsoxr-dev sndfile-programs sox
  # M4B audiobooks (AAC in MP4, FFmpeg's libraries), and ffprobe, which the
  # tests read chapter marks with
  libavformat-dev libavcodec-dev libavutil-dev ffmpeg
  # language names for the voice list
  libicu-dev
  # reading Traditional Chinese as Simplified: OpenCC and its dictionaries
  libopencc-dev libopencc-data opencc
  # EPUB books: their archive and their markup
  libzip-dev libxml2-dev
  # natural voices added from their published archives
  libarchive-dev
  # command-line parsing for tembrix-cli
  libcli11-dev
  # tests; tiny models of natural voices made by the tests
  libgtest-dev googletest python3-onnx
  # character sets (iconv comes with the C library)
  libc-bin
)

# The runtime of natural voices comes as an npm package: npm fetches it below.
# Debian's npm, unless an npm is there already (Node.js's own packages bring one).
if ! command -v npm > /dev/null 2>&1; then
  packages+=(npm)
fi

# Natural voices need a runtime that Debian does not package (see
# fetch-neural-runtime.sh). Without it the build goes on, with eSpeak NG's
# voices only.
fetch_runtime() {
  bash "$(dirname "$0")/fetch-neural-runtime.sh" > /dev/null ||
    echo "Tembrix: the runtime of natural voices was not fetched; only eSpeak NG's voices will be offered" >&2
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  fetch_runtime
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "Tembrix: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "Tembrix: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fetch_runtime
