#!/usr/bin/env bash
# The long soak (not part of CI): the soak test's random run for
# SOAK_STEPS steps (1,000,000, about two hours) with a seed that is printed
# first, so that a failure can be replayed with SOAK_SEED. The run prints
# the time, the steps by kind, and the process's memory (rss and its peak),
# threads and descriptors at its start, ten times on the way and at its
# end. Uses the build in BUILD_DIR (build), building the soak if needed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
steps=${SOAK_STEPS:-1000000}
seed=${SOAK_SEED:-$(( $(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 2147483647 ))}
echo "soak-long: $steps steps, seed $seed (SOAK_SEED=$seed to replay)"
ninja -C "$build" soak_tests >/dev/null
started=$SECONDS
status=0
PELLAX_SOAK_STEPS="$steps" PELLAX_SOAK_SEED="$seed" PELLAX_SOAK_REPORTS=10 \
  "$build/tests/soak/soak_tests" --gtest_filter='Soak.RandomCommands*' || status=$?
echo "soak-long: exit $status after $((SECONDS - started)) s (seed $seed)"
exit $status
