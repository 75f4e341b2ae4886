#!/usr/bin/env bash
# Installs what is missing, builds Tallybox and runs every test: the data file
# library and the tool's import readers under AddressSanitizer and
# UndefinedBehaviorSanitizer with bounded fuzz runs, the Debian package built,
# installed and started, then the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
bash scripts/setup.sh
bash scripts/test-sanitizers.sh
bash scripts/package-smoke.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
