#!/usr/bin/env bash
# Installs the packages, builds the game and plays it: in a window when a
# display is there, headless otherwise. Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release --target warehouse
exec build/release/app/warehouse "$@"
