#!/usr/bin/env bash
# Installs what is missing, builds Tallybox and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Tallybox is a desktop program and needs a graphical session: no DISPLAY or WAYLAND_DISPLAY is set." >&2
  echo "Run this from a desktop terminal (or set QT_QPA_PLATFORM=offscreen to start it without a screen)." >&2
  exit 1
fi
exec "${BUILD_DIR:-build}/bin/Tallybox"
