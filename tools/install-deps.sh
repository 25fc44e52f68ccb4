#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev libopenal-dev libimgui-dev
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libpugixml-dev libstb-dev
  libcpp-httplib-dev libzip-dev rapidjson-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri sqlite3
  libvorbis-dev fluidsynth fluid-soundfont-gm vorbis-tools openssl python3 curl
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
