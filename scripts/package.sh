#!/usr/bin/env bash
# Builds the Debian packages (libpellax1, libpellax-dev, pellax-tools,
# libpellax-doc and the -dbgsym packages) from the build tree (BUILD_DIR,
# default build/; built first if need be) into BUILD_DIR/packages.
#
#   package.sh               build the packages
#   package.sh --check       then install libpellax1 and libpellax-dev on
#                            this machine with apt-get
#                            (sudo when not root), build the audio example
#                            against the installed packages with CMake and
#                            with pkg-config, run both headless, and purge
#                            the packages again (only if they were not
#                            installed before)
#   package.sh --clean-root  the same in a bare Debian 12 made by
#                            debootstrap (in ROOT_DIR, default
#                            BUILD_DIR/debian-root, kept for the next run;
#                            needs root), where apt-get also brings the
#                            compiler and CMake
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
mode=${1:-}
case "$mode" in ""|--check|--clean-root) ;; *) echo "usage: package.sh [--check|--clean-root]" >&2; exit 2 ;; esac

[ -f "$BUILD_DIR/build.ninja" ] || bash scripts/setup.sh
ninja -C "$BUILD_DIR" ${NINJA_ARGS:-}
ninja -C "$BUILD_DIR" deb >/dev/null
runtime=$(ls "$BUILD_DIR"/packages/libpellax1_*.deb | grep -v dbgsym)
dev=$(ls "$BUILD_DIR"/packages/libpellax-dev_*.deb | grep -v dbgsym)
for deb in "$BUILD_DIR"/packages/*.deb; do
  echo "$deb"
  dpkg-deb -f "$deb" Package Version Depends | sed 's/^/  /'
done
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$BUILD_DIR"/packages/*.deb
  echo "lintian: no errors or warnings"
fi
[ -n "$mode" ] || exit 0

# What the examples do once built against the installed packages: the
# audio bar plays the tone to its first sound, and the form of standard
# controls (compiled by pellax-formc) answers its buttons' clicks; each is
# built with CMake and with pkg-config.
example_script='
set -eu
gst-launch-1.0 -q audiotestsrc num-buffers=130 freq=440 ! audioconvert ! wavenc ! filesink location="$1/tone.wav"
cmake -S "$1/audio_bar" -B "$1/cmake" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$1/configure.log" ||
  { cat "$1/configure.log"; exit 1; }
grep -qx "Pellax_DIR:PATH=/usr/lib/$(gcc -print-multiarch)/cmake/Pellax" "$1/cmake/CMakeCache.txt" ||
  { echo "Pellax was not found in /usr" >&2; exit 1; }
cmake --build "$1/cmake" >/dev/null
"$1/cmake/audio_bar" --headless "$1/tone.wav"
c++ -std=c++20 "$1/audio_bar/main.cpp" -o "$1/audio_bar_pc" $(pkg-config --cflags --libs pellax)
"$1/audio_bar_pc" --headless "$1/tone.wav"
cmake -S "$1/controls_form" -B "$1/controls" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$1/configure.log" ||
  { cat "$1/configure.log"; exit 1; }
cmake --build "$1/controls" >/dev/null
"$1/controls/controls_form" --headless | tail -1
make -s -C "$1/controls_form" >/dev/null
"$1/controls_form/controls_form" --headless | tail -1
echo "the installed packages build and run the examples"
'
if [ "$mode" = --clean-root ]; then
  [ "$(id -u)" -eq 0 ] || { echo "package.sh --clean-root needs root (debootstrap, chroot)" >&2; exit 1; }
  bash scripts/install-packages.sh debootstrap
  root=${ROOT_DIR:-$BUILD_DIR/debian-root}
  if [ ! -x "$root/usr/bin/apt-get" ]; then
    rm -rf "$root"
    debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$BUILD_DIR/debootstrap.log" ||
      { tail -20 "$BUILD_DIR/debootstrap.log"; exit 1; }
    printf '%s\n' "deb http://deb.debian.org/debian bookworm main" \
      "deb http://deb.debian.org/debian bookworm-updates main" \
      "deb http://deb.debian.org/debian-security bookworm-security main" >"$root/etc/apt/sources.list"
  fi
  inside=/tmp/pellax-check
  rm -rf "$root$inside"
  mkdir -p "$root$inside"
  cp "$runtime" "$dev" "$root$inside/"
  cp -r examples/audio_bar examples/controls_form "$root$inside/"
  mount -t proc proc "$root/proc"
  trap 'umount "$root/proc"' EXIT
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive \
    sh -c "apt-get update -qq && apt-get install -y -qq --no-install-recommends \
      $inside/$(basename "$runtime") $inside/$(basename "$dev") cmake make g++ pkg-config gstreamer1.0-tools" \
    >"$BUILD_DIR/debian-root.log" 2>&1 || { tail -30 "$BUILD_DIR/debian-root.log"; exit 1; }
  echo "installed in $root: $(chroot "$root" dpkg-query -W -f '${Package} ${Version}, ' libpellax1 libpellax-dev)"
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root sh -c "$example_script" sh "$inside"
  # The packages go again, so the next run installs the new ones.
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    apt-get purge -y -qq libpellax1 libpellax-dev >>"$BUILD_DIR/debian-root.log" 2>&1
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
work=$(mktemp -d "${TMPDIR:-/tmp}/pellax-deb.XXXXXX")
installed_before=0
[ "$(dpkg-query -W -f '${Status}' libpellax1 2>/dev/null)" = "install ok installed" ] && installed_before=1
cleanup() {
  if [ "$installed_before" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq libpellax1 libpellax-dev >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
  "$(realpath "$runtime")" "$(realpath "$dev")" >/dev/null
echo "installed: $(dpkg-query -W -f '${Package} ${Version}, ' libpellax1 libpellax-dev)"

cp -r examples/audio_bar examples/controls_form "$work/"
sh -c "$example_script" sh "$work"
