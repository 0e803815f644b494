#!/usr/bin/env bash
# Sets everything up, builds, and runs every test label (unit, integration,
# ui). Extra arguments go to ctest (e.g. -L unit).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
jobs=$(nproc)
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$jobs" "$@"
