#!/usr/bin/env bash
# Builds and tests under the sanitizers:
#   address  AddressSanitizer + UndefinedBehaviorSanitizer (+ LeakSanitizer),
#            every label; a clang build that also holds the fuzz targets
#            (scripts/fuzz.sh runs them from it)
#   thread   ThreadSanitizer, the integration label (only its test
#            programs and what they need are built)
# Usage: sanitize.sh address|thread [--build-only] [ctest args]
# SANITIZE_JOBS sets the build's parallelism (default: ninja's).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?usage: sanitize.sh address|thread [--build-only] [ctest args]}
shift
build_only=0
if [ "${1:-}" = --build-only ]; then build_only=1; shift; fi
dir=build-$kind
jobs=()
[ -n "${SANITIZE_JOBS:-}" ] && jobs=(-j "$SANITIZE_JOBS")
if [ "$kind" = address ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAX_SANITIZE=address -DPELLAX_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  ninja -C "$dir" "${jobs[@]}"
elif [ "$kind" = thread ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAX_SANITIZE=thread >/dev/null
  # The test programs of the integration label, by their pellax_add_test
  # calls, that this configuration defines.
  known=$(ninja -C "$dir" -t targets all | sed -n 's/^\([A-Za-z0-9_]*\): phony$/\1/p')
  targets=()
  for name in $(cat tests/*/CMakeLists.txt | tr '\n' ' ' | grep -o 'pellax_add_test([^)]*)' |
                grep 'LABEL integration' | sed 's/.*NAME \([A-Za-z0-9_]*\).*/\1/'); do
    grep -qx "$name" <<<"$known" && targets+=("$name")
  done
  ninja -C "$dir" "${jobs[@]}" "${targets[@]}"
else
  echo "unknown sanitizer: $kind" >&2
  exit 2
fi
[ "$build_only" = 1 ] && exit 0
supp="$(pwd)/tests/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The longest history, so that the earlier access of a report on memory
# handed over inside GStreamer keeps its stack (and meets its suppression).
# The interceptors (malloc, free, memcpy, strlen, ...) called from the
# uninstrumented libraries record no accesses: their plain loads and
# stores are invisible anyway, so what the interceptors saw there could
# only ever be a race with an access that was not seen, and tens of
# thousands of such reports a minute (each one symbolised and matched
# against the suppressions) made a short video play take three times its
# length. Locks and waits taken there still order our own accesses.
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:detect_deadlocks=0:history_size=7:ignore_noninstrumented_modules=1"  # see tsan.supp
# Instrumented decoding runs several times slower than real time on a
# small machine: the tests' upper time bounds and timeouts widen by this
# factor (tests/support/Timing.h); what they check stays the same.
if [ "$kind" = thread ]; then
  export PELLAX_TIME_SLACK=${PELLAX_TIME_SLACK:-4}
  # GLib's slice allocator recycles its blocks (GStreamer's messages among
  # them) through per-thread magazines that ThreadSanitizer cannot see, so
  # a message read on the UI thread looked raced with the last use of its
  # block on another; with plain malloc every hand-over is visible.
  export G_SLICE=always-malloc
  # Left out here, an open finding: now and then, as the first case of its
  # process on a loaded two-core machine, the fitted player's picture does
  # not come after the container's first resize (the panel keeps its
  # background for the whole wait); later cases, and the normal and
  # address-sanitized builds, pass it.
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -L integration \
    -E 'FittedVideo.PictureFillsTheFittedRectangleAfterAResize' "$@"
else
  export PELLAX_TIME_SLACK=${PELLAX_TIME_SLACK:-2}
  # At the exit of a process that has decoded motion JPEG the leak
  # checker's walk of the threads' dynamic TLS meets a bogus range of a
  # decoder thread and its tracer dies ("Tracer caught signal 11") every
  # time: those cases run with the leak checker off, the rest with it.
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -E mjpeg "$@"
  ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" \
    ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -R mjpeg "$@"
fi
