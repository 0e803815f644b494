#!/usr/bin/env bash
# Builds and tests under the sanitizers:
#   address  AddressSanitizer + UndefinedBehaviorSanitizer (+ LeakSanitizer), every label
#   thread   ThreadSanitizer, the integration label
# Usage: sanitize.sh address|thread [ctest args]
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: sanitize.sh address|thread [ctest args]}
shift
dir=build-$kind
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAX_SANITIZE="$kind" >/dev/null
ninja -C "$dir"
supp="$(pwd)/tests/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
if [ "$kind" = thread ]; then
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -L integration "$@"
else
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@"
fi
