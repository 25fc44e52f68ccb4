#!/usr/bin/env bash
# Makes the README's pictures in docs/ from one windowed level-runner run
# under a virtual display: the title once its logo has settled, a level while
# its forklifts drive, and that level's complete overlay with its stars; and
# from a second run, the first level's tutorial with its finger on the line.
#   tools/screenshots.sh [BUILD_DIR]    (default build/release; installs the packages and builds the game there)
# SCREENSHOT_LEVEL picks the level (default 3, three forklifts), and
# SCREENSHOT_AFTER the seconds after the forklifts set off (default 4).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${1:-build/release}"
level="${SCREENSHOT_LEVEL:-3}"
after="${SCREENSHOT_AFTER:-4}"
case "$level" in
  '' | *[!0-9]*) echo "screenshots: SCREENSHOT_LEVEL must be a level number" >&2; exit 2 ;;
esac
bash tools/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target warehouse

mkdir -p docs
# The OpenGL driver keeps allocations for the life of the process, which a
# leak check of a sanitized build would report.
LSAN_OPTIONS=detect_leaks=0 bash tools/with-xvfb.sh "$build/app/warehouse" --window --level "$level" \
  --solution "content/levels/ZerkLevel${level}.solution.json" \
  --title-screenshot docs/title.png \
  --screenshot docs/level-driving.png --screenshot-after "$after" \
  --end-screenshot docs/level-complete.png
# Level 1 on a first run: the tutorial's finger halfway along its demonstration.
LSAN_OPTIONS=detect_leaks=0 bash tools/with-xvfb.sh "$build/app/warehouse" --window --level 1 \
  --solution content/levels/ZerkLevel1.tutorial.solution.json --tutorial-screenshot docs/tutorial.png
for picture in docs/title.png docs/tutorial.png docs/level-driving.png docs/level-complete.png; do
  size=$(stat -c %s "$picture")
  echo "$picture: $((size / 1024)) KB"
done
