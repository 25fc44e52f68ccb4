#!/usr/bin/env bash
# Builds in release mode and runs every benchmark; prints one goal line per
# goal at the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWAREHOUSE_BENCH=ON -DWAREHOUSE_TESTS=OFF
cmake --build build/bench
out="$(mktemp)"
for exe in build/bench/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  bash tools/with-xvfb.sh "$exe" --benchmark_color=false | tee -a "$out"
done
echo
echo "Goals:"
grep '^goal ' "$out" || echo "(no goal lines)"
rm -f "$out"
