#!/usr/bin/env bash
# Runs the test command several times in a row on a fresh clone while another
# full build keeps the machine busy, and fails when any run fails. This shows
# that no test depends on the machine's speed.
#
#   tools/test-under-load.sh [--runs N] [--ctest-only] [--jobs J] [--load-jobs L] [--keep]
#
#   --runs N       runs of the test command (default 3)
#   --ctest-only   build the release configuration once and run its CTest
#                  suites N times, instead of tools/test.sh (all three builds) N times
#   --jobs J       parallel jobs of the test builds and CTest (default: as tools/test.sh)
#   --load-jobs L  parallel jobs of the background build (default: the core count)
#   --keep         keep the work folder (clones and logs) afterwards
#
# The clones are of the commit checked out here (committed work only). The
# background build runs in its own clone with ccache off, so that it really
# compiles; it starts again from clean whenever it finishes, until the runs end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

runs=3
ctest_only=0
jobs=""
load_jobs="$(nproc)"
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --ctest-only) ctest_only=1; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    --load-jobs) load_jobs="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
case "$runs$load_jobs${jobs:-1}" in
  *[!0-9]*) echo "--runs, --jobs and --load-jobs take whole numbers" >&2; exit 2 ;;
esac

work="$(mktemp -d "${TMPDIR:-/tmp}/test-under-load.XXXXXX")"
logs="$work/logs"
mkdir -p "$logs"
load_pid=""

cleanup() {
  if [ -n "$load_pid" ] && kill -0 "$load_pid" 2>/dev/null; then
    # The background build's own session, started by this script.
    kill -TERM -- "-$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
  fi
  if [ "$keep" = 1 ]; then
    echo "work folder kept: $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

commit="$(git -C "$root" rev-parse HEAD)"
echo "commit $commit; work folder $work"
git clone --quiet --no-local "$root" "$work/tests"
git clone --quiet --no-local "$root" "$work/load"
git -C "$work/tests" checkout --quiet "$commit"
git -C "$work/load" checkout --quiet "$commit"

# The machine's other work: full builds from clean, one after another, in a
# session of their own so that they can be stopped whole (and nothing else).
cat >"$work/load.sh" <<'EOF'
cd "$1"
export CCACHE_DISABLE=1
while true; do
  rm -rf build/load
  cmake -S . -B build/load -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAREHOUSE_BENCH=ON >/dev/null
  cmake --build build/load -j "$2" >/dev/null 2>&1 || true
done
EOF
setsid bash "$work/load.sh" "$work/load" "$load_jobs" >"$logs/load.log" 2>&1 &
load_pid=$!
echo "background build running (pid $load_pid, -j $load_jobs)"
# Let it get going before the first run.
sleep 30

cd "$work/tests"
test_jobs="${jobs:-$(nproc)}"
[ -z "$jobs" ] && [ "$test_jobs" -gt 12 ] && test_jobs=12
if [ "$ctest_only" = 1 ]; then
  bash tools/install-deps.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAREHOUSE_BENCH=ON >"$logs/build.log"
  cmake --build build/release -j "$test_jobs" >>"$logs/build.log" 2>&1 || {
    echo "the release build failed; see $logs/build.log" >&2
    keep=1
    exit 1
  }
fi

failed=0
for run in $(seq 1 "$runs"); do
  echo "run $run of $runs: load average $(cut -d' ' -f1-3 /proc/loadavg)"
  log="$logs/run-$run.log"
  if [ "$ctest_only" = 1 ]; then
    command=(bash tools/with-xvfb.sh ctest --test-dir build/release --output-on-failure -j "$test_jobs" --timeout 600)
  else
    # A fresh clone each time would rebuild from nothing; tools/test.sh
    # reconfigures and rebuilds whatever changed, which here is nothing.
    command=(bash tools/test.sh)
  fi
  if "${command[@]}" >"$log" 2>&1; then
    echo "run $run passed"
  else
    echo "run $run FAILED; see $log"
    grep -E "^\s*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)\)" "$log" || true
    failed=1
    keep=1
  fi
done

if [ "$failed" = 0 ]; then
  echo "all $runs runs passed under load"
else
  echo "some runs failed under load" >&2
fi
exit "$failed"
