#!/usr/bin/env bash
# The reliability run of CI, after the normal build and tests:
#   1. AddressSanitizer + UndefinedBehaviorSanitizer (+ LeakSanitizer) over
#      every test label, soak included, in a clang build that also holds
#      the fuzz targets;
#   2. the fuzz targets from that build, FUZZ_SECONDS each (60);
#   3. ThreadSanitizer over the integration label.
# Needs what scripts/setup.sh installs plus clang's runtimes.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(clang libclang-rt-14-dev)
bash scripts/install-packages.sh "${PACKAGES[@]}"

step() {
  local started=$SECONDS
  echo "== $1"
  shift
  "$@"
  echo "== done in $((SECONDS - started)) s"
}

step "address and undefined-behaviour sanitizers, every label" bash scripts/sanitize.sh address
step "fuzzing" bash scripts/fuzz.sh
step "thread sanitizer, integration label" bash scripts/sanitize.sh thread
