#!/usr/bin/env bash
# Builds the fuzz targets (the clang build of `sanitize.sh address`) and
# runs each for a bounded time (FUZZ_SECONDS, default 60) on a seed corpus
# made by the seed script. Prints the number of inputs each target ran.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
dir=build-address
bash scripts/sanitize.sh address --build-only
targets=$(ninja -C "$dir" -t targets all | sed -n 's/^\(fuzz_[a-z_]*\): .*/\1/p' | sort -u)
corpus="$dir/corpus"
rm -rf "$corpus"
bash tests/fuzz/make_seeds.sh "$corpus"
# Leaks are checked by the sanitized test run, where the leak tracer is
# stable. Under libFuzzer it runs after inputs that allocate, and its
# tracer (ptrace of the whole process) has crashed on its own with
# "Tracer caught signal 11" while GStreamer threads run: the fuzzers run
# without it, so this step fails only on findings in our code.
export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
# Extra flags per target: the form reader needs long inputs and whole
# object lines (its dictionary) to reach deep nesting.
extra_flags() {
  case $1 in
    fuzz_form) echo "-max_len=65536 -dict=tests/fuzz/fuzz_form.dict" ;;
  esac
}
for t in $targets; do
  mkdir -p "$corpus/$t"
  log="$dir/$t.log"
  if "$dir/tests/fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -detect_leaks=0 $(extra_flags "$t") \
       -artifact_prefix="$dir/$t-" -print_final_stats=1 "$corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz $t: ${runs:-?} inputs, no failure"
  else
    echo "fuzz $t: FAILED"; tail -40 "$log"; status=1
  fi
done
exit $status
