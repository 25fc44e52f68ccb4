#!/usr/bin/env bash
# Installs the packages, builds, and runs every test: once in a normal build
# and once under AddressSanitizer and UndefinedBehaviorSanitizer. The
# benchmarks are built (not run) so that they keep compiling.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/install-deps.sh

jobs="$(nproc)"
[ "$jobs" -gt 12 ] && jobs=12

run_suite() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  # Tests that need a display get one from a private Xvfb server.
  bash tools/with-xvfb.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAREHOUSE_BENCH=ON

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
[ -f tests/lsan.supp ] && export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DWAREHOUSE_SANITIZE=ON -DWAREHOUSE_BENCH=OFF

# Fuzz targets: clang with libFuzzer, each run for a bounded time on its seed corpus.
unset ASAN_OPTIONS UBSAN_OPTIONS
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAREHOUSE_FUZZ=ON \
  -DWAREHOUSE_BENCH=OFF
cmake --build build/fuzz -j "$jobs" --target fuzz_targets
ctest --test-dir build/fuzz -L fuzz --output-on-failure -j 4
