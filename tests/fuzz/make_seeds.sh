#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets into $1 (one folder each).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out=${1:?usage: make_seeds.sh OUTDIR}
mkdir -p "$out/fuzz_dib"
cp "$root"/resources/*.bmp "$out/fuzz_dib/"
for extra in "$root"/tests/fuzz/seeds_*.sh; do
  [ -f "$extra" ] && bash "$extra" "$out"
done
exit 0
