#!/usr/bin/env bash
# Sets everything up, builds, and runs the main job: the player on a sample
# clip it makes on first use (or on the file given as the first argument).
# With a display it opens a window (click Play); without one it plays the
# clip headless to its end, writes snapshots to out/, and prints every
# notification and what reached the outputs.
# File names are taken from the caller's folder.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$root/$BUILD_DIR" ;; esac
player="$BUILD_DIR/apps/player/pellax_player"
mkdir -p out
cd "$caller"
if [ -n "${DISPLAY:-}" ] && [ -z "${PELLAX_HEADLESS:-}" ]; then
  exec "$player" "$@"
fi
exec "$player" --headless --play \
  --snapshot "1000:$root/out/player-1s.png" --snapshot "3000:$root/out/player-3s.png" "$@"
