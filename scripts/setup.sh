#!/usr/bin/env bash
# Installs what Tallybox needs to build and test on Debian 12, then configures and
# builds it. Idempotent: when every package is present it installs nothing.
#   setup.sh          everything: programs, tests, benchmarks, tools
#   setup.sh --run    only what building and running the programs need
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running the window, the CLI and the help file.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6svg6 libgl-dev
  uuid-dev libchm-dev libfontconfig-dev fp-utils nlohmann-json3-dev
  fonts-dejavu-core fonts-wine fonts-liberation
)
# Tests, benchmarks, the package checks and the sanitizer builds.
TEST_PACKAGES=(
  file
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  poppler-utils
  lintian desktop-file-utils appstream
  clang libclang-rt-14-dev
  zsh uuid-runtime ripgrep
  xvfb xauth openbox  # X servers for the clipboard tests and a window manager for the window's
  at-spi2-core python3-pyatspi  # tools/accessible-tree.sh: the window's accessibility tree
)
RUN_ONLY=false
[ "${1:-}" = --run ] && RUN_ONLY=true
$RUN_ONLY || PACKAGES+=("${TEST_PACKAGES[@]}")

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
if $RUN_ONLY; then
  # A build folder set up for the tests keeps them; a new one leaves them out.
  [ -f "$BUILD_DIR/CMakeCache.txt" ] ||
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DTALLYBOX_TESTS=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target Tallybox tallybox-cli tallybox-clipboard tallybox_help hhctrl
else
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DTALLYBOX_TESTS=ON >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)"
fi
echo "setup: configured and built in $((SECONDS - start)) s"
