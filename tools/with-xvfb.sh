#!/usr/bin/env bash
# Runs a command with a virtual X display and Mesa's software OpenGL, so the
# tests and benchmarks that open a real window can run without a screen:
#   tools/with-xvfb.sh ctest --test-dir build
# An existing DISPLAY is replaced. LeakSanitizer is pointed at the driver's
# suppressions unless LSAN_OPTIONS is already set.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../tests/lsan.supp:print_suppressions=0}"
unset WAYLAND_DISPLAY
screen="1280x720x24"

if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 $screen -nolisten tcp" "$@"
fi

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb: neither xvfb-run nor Xvfb is installed (tools/install-deps.sh)" >&2
  exit 127
fi
# No xvfb-run: start Xvfb on the first free display number ourselves.
display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
Xvfb ":${display}" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done
export DISPLAY=":${display}"
"$@"
