#!/usr/bin/env bash
# Builds the player, our harness and the peers in Release, makes the clips,
# runs every comparison side by side and writes bench/RESULTS.md.
#   [taskset -c CORES] bash bench/run.sh [--runs N] [--quick] [--back-only]
# --quick: one run a row on 8 s clips, a few minutes, printed, nothing written.
# Exits non-zero only when something cannot be measured.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-bench"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

# What the project needs to build, plus the clip maker and floor (ffmpeg),
# the CPU pinning of the real-time rows (util-linux's taskset), the X
# server of the windowed rows and the peers that play into it
# (gst-play-1.0 with ximagesink, mpv).
PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  libbenchmark-dev libpng-dev libfreetype-dev fonts-dejavu-core libsdl2-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  gstreamer1.0-plugins-base-apps gstreamer1.0-x mpv xvfb
  ffmpeg util-linux
)
# The Qt peer; large, so only what it needs.
QT_PACKAGES=(qt6-multimedia-dev qt6-base-dev)

missing() {
  local out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || out+=("$p")
  done
  echo "${out[@]:-}"
}

need=$(missing "${PACKAGES[@]}")
needqt=$(missing "${QT_PACKAGES[@]}")
if [ -n "$need$needqt" ]; then
  # Fresh package lists first: without them the Qt packages have no
  # candidate on a new machine.
  echo "installing: $need $needqt"
  $SUDO apt-get update -qq
fi
if [ -n "$need" ]; then
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $need >/dev/null
fi
if [ -n "$needqt" ]; then
  # Package lists that predate the Qt 6 packages know no candidate: fetch
  # them once more before giving the peer up.
  if ! apt-cache policy qt6-multimedia-dev | grep -q "Candidate: [0-9]"; then $SUDO apt-get update -qq || true; fi
  if apt-cache policy qt6-multimedia-dev | grep -q "Candidate: [0-9]"; then
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $needqt >/dev/null ||
      echo "bench: the Qt peer's packages did not install; its column stays empty"
  else
    echo "bench: no Qt 6 multimedia package here; its column stays empty"
  fi
fi

echo "building in $BUILD"
mkdir -p "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLAX_TESTS=OFF >"$BUILD/bench-cmake.log" 2>&1 ||
  { cat "$BUILD/bench-cmake.log"; exit 1; }
targets=(pellax_player pellax_harness gst_peer bench_micro)
# (Not `ninja | grep -q`: under pipefail grep's early exit fails the pipe.)
all_targets=$(ninja -C "$BUILD" -t targets all 2>/dev/null || true)
if grep -q '^qt_peer:' <<<"$all_targets"; then targets+=(qt_peer); fi
ninja -C "$BUILD" "${targets[@]}" >"$BUILD/bench-ninja.log" 2>&1 || { tail -50 "$BUILD/bench-ninja.log"; exit 1; }

# The playback rows' clips: a moving test picture with a tone, in H.264 and
# AAC, 25 s so that start-up does not weigh (8 s for --quick).
seconds=25
for a in "$@"; do
  if [ "$a" = --quick ] || [ "$a" = --smoke ]; then seconds=8; fi
done
mkdir -p "$BUILD/clips"
for clip in 1920x1080:1080 3840x2160:2160; do
  size=${clip%%:*}
  name="$BUILD/clips/clip${clip##*:}p30s$seconds.mp4"
  if [ ! -s "$name" ]; then
    echo "making $name"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=$size:rate=30:duration=$seconds" \
      -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -c:a aac -b:a 128k -shortest "$name.part.mp4"
    mv "$name.part.mp4" "$name"
  fi
done

# For the step-back row: 720p and 1080p with a key frame every 30 and
# every 250 frames (no others: scene cuts do not add any).
for clip in 1280x720:720 1920x1080:1080; do
  size=${clip%%:*}
  for gop in 30 250; do
    name="$BUILD/clips/clip${clip##*:}p30g$gop.mp4"
    if [ ! -s "$name" ]; then
      echo "making $name"
      ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=$size:rate=30:duration=10" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -g $gop -keyint_min $gop -sc_threshold 0 \
        -c:a aac -b:a 128k -shortest "$name.part.mp4"
      mv "$name.part.mp4" "$name"
    fi
  done
done

# Every program runs on the cores this script was given: pin it with
# `taskset -c 10-14 bench/run.sh` on a shared machine.
exec python3 "$ROOT/bench/measure.py" --build "$BUILD" --out "$ROOT/bench/RESULTS.md" --seconds "$seconds" "$@"
