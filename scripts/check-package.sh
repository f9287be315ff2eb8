#!/usr/bin/env bash
# Builds the Debian package, installs it with apt into a fresh Debian 12 root
# (made by debootstrap from Debian's own mirror), starts the installed program
# there on a virtual display and saves a screenshot: the package's
# dependencies are complete when the program starts with nothing else
# installed. Needs root (debootstrap, chroot, mounts) and a few minutes.
#
#   bash scripts/check-package.sh [SCREENSHOT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
shot=$(realpath -m "${1:-build/package-check.png}")
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh: run as root" >&2; exit 1; }

bash scripts/install-deps.sh
# The checker's own tools: a Debian root, a virtual display, and turning its
# frame buffer (XWD) into PNG.
DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap xvfb netpbm > /dev/null
bash scripts/build.sh
rm -f build/tembrix_*.deb
(cd build && cpack > /dev/null)
deb=$(ls build/tembrix_*.deb)

root=$(mktemp -d /tmp/tembrix-root-XXXXXX)
frames=$(mktemp -d /tmp/tembrix-frames-XXXXXX)
cleanup() {
  kill "${xvfb_pid:-}" 2>/dev/null || true
  for m in tmp/.X11-unix proc dev; do umount -l "$root/$m" 2>/dev/null || true; done
  rm -rf "$root" "$frames"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$root" > /dev/null
cp "$deb" "$root/tmp/"
chroot "$root" apt-get update -q > /dev/null
DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get install -y -q "/tmp/$(basename "$deb")" > /dev/null
echo "installed $(basename "$deb") and its dependencies into a fresh root"

# The display runs outside the root; the program inside reaches it through
# the X socket folder.
Xvfb :73 -screen 0 800x600x24 -fbdir "$frames" -nolisten tcp &
xvfb_pid=$!
for _ in $(seq 100); do [ -S /tmp/.X11-unix/X73 ] && break; sleep 0.1; done
mkdir -p "$root/tmp/.X11-unix" "$root/proc" "$root/dev"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mount --bind /proc "$root/proc"
mount --bind /dev "$root/dev"
chroot "$root" env DISPLAY=:73 QT_QPA_PLATFORM=xcb HOME=/tmp /usr/bin/Tembrix > "$frames/log" 2>&1 &
app_pid=$!
# The window is up once the frame buffer holds more than the black background.
for _ in $(seq 300); do
  xwdtopnm "$frames/Xvfb_screen0" 2> /dev/null | pnmtopng > "$shot" 2> /dev/null || true
  [ "$(stat -c %s "$shot" 2>/dev/null || echo 0)" -gt 20000 ] && break
  sleep 0.2
done
sleep 2
xwdtopnm "$frames/Xvfb_screen0" 2> /dev/null | pnmtopng > "$shot"
kill "$app_pid" 2>/dev/null || true
pkill -f "$root/usr/bin/Tembrix" 2>/dev/null || true
echo "the installed program's window: $shot"
