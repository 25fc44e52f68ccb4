#!/usr/bin/env bash
# Builds in release mode and runs every benchmark; prints one goal line per
# goal at the end. Fails when a goal line is missing (a benchmark that did
# not get to report, or one that reports fewer goals than it lists).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWAREHOUSE_BENCH=ON -DWAREHOUSE_TESTS=OFF
cmake --build build/bench
out="$(mktemp)"
expected="$(mktemp)"
trap 'rm -f "$out" "$expected"' EXIT
unlisted=0
for exe in build/bench/bench/bench_*; do
  [ -x "$exe" ] || continue
  # The goal names, one a line, and nothing else.
  if goals="$("$exe" --list_goals 2>&1)" && [ -n "$goals" ] && ! printf '%s\n' "$goals" | grep -qvxE '[a-z0-9_]+'; then
    printf '%s\n' "$goals" >>"$expected"
  else
    echo "bench: $(basename "$exe") does not list its goals (--list_goals)" >&2
    unlisted=$((unlisted + 1))
  fi
  echo "== $(basename "$exe")"
  # A benchmark that fails still leaves its goals missing, which is caught below.
  bash tools/with-xvfb.sh "$exe" --benchmark_color=false | tee -a "$out" || true
done
echo
echo "Goals:"
grep '^goal ' "$out" || echo "(no goal lines)"
missing=0
while read -r goal; do
  [ -n "$goal" ] || continue
  if [ "$(grep -c "^goal ${goal}: " "$out" || true)" -ne 1 ]; then
    echo "bench: no single goal line for '${goal}'" >&2
    missing=$((missing + 1))
  fi
done <"$expected"
printed="$(grep -c '^goal ' "$out" || true)"
listed="$(grep -c . "$expected" || true)"
if [ "$missing" -gt 0 ] || [ "$unlisted" -gt 0 ] || [ "$printed" -ne "$listed" ]; then
  echo "bench: ${printed} goal lines printed for ${listed} goals" >&2
  exit 1
fi
