#!/usr/bin/env bash
# Installs what Tallybox needs to build and test on Debian 12, then configures and
# builds it. Idempotent: when every package is present it installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config file
  qt6-base-dev libqt6svg6 libgl-dev
  uuid-dev libchm-dev fp-utils nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  fonts-dejavu-core fonts-wine fonts-liberation poppler-utils
  lintian desktop-file-utils appstream
  clang libclang-rt-14-dev
  zsh uuid-runtime
  xvfb  # the X server that the tests of tallybox-cli --copy start
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

echo "setup: packages in ${SECONDS} s"

BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
start=$SECONDS
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
echo "setup: configured and built in $((SECONDS - start)) s"
