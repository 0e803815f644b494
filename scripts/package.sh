#!/usr/bin/env bash
# Builds the Debian packages pellax and pellax-dev from the build tree
# (BUILD_DIR, default build/; built first if need be) into
# BUILD_DIR/packages.
#
#   package.sh            build the packages
#   package.sh --check    then install them on this machine with apt-get
#                         (sudo when not root), build the audio example
#                         against the installed packages with CMake and
#                         with pkg-config, run both headless, and purge
#                         the packages again (only if they were not
#                         installed before)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
check=0
[ "${1:-}" = --check ] && check=1

[ -f "$BUILD_DIR/build.ninja" ] || bash scripts/setup.sh
ninja -C "$BUILD_DIR" ${NINJA_ARGS:-}
rm -f "$BUILD_DIR"/packages/*.deb
ninja -C "$BUILD_DIR" deb >/dev/null
runtime=$(ls "$BUILD_DIR"/packages/pellax_*_amd64.deb)
dev=$(ls "$BUILD_DIR"/packages/pellax-dev_*_amd64.deb)
for deb in "$runtime" "$dev"; do
  echo "$deb"
  dpkg-deb -f "$deb" Package Version Depends | sed 's/^/  /'
done
[ "$check" = 1 ] || exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
work=$(mktemp -d "${TMPDIR:-/tmp}/pellax-deb.XXXXXX")
installed_before=0
[ "$(dpkg-query -W -f '${Status}' pellax 2>/dev/null)" = "install ok installed" ] && installed_before=1
cleanup() {
  if [ "$installed_before" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq pellax pellax-dev >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
  "$(realpath "$runtime")" "$(realpath "$dev")" >/dev/null
echo "installed: $(dpkg-query -W -f '${Package} ${Version}, ' pellax pellax-dev)"

gst-launch-1.0 -q audiotestsrc num-buffers=130 freq=440 ! audioconvert ! wavenc ! filesink location="$work/tone.wav"
cp -r examples/audio_bar "$work/audio_bar"
cmake -S "$work/audio_bar" -B "$work/cmake" -G Ninja -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
grep -qx "Pellax_DIR:PATH=/usr/lib/cmake/Pellax" "$work/cmake/CMakeCache.txt" ||
  { echo "Pellax was not found in /usr" >&2; exit 1; }
ninja -C "$work/cmake" >/dev/null
"$work/cmake/audio_bar" --headless "$work/tone.wav"
# shellcheck disable=SC2046
c++ -std=c++20 "$work/audio_bar/main.cpp" -o "$work/audio_bar_pc" $(pkg-config --cflags --libs pellax)
"$work/audio_bar_pc" --headless "$work/tone.wav"
echo "the installed packages build and run the example"
