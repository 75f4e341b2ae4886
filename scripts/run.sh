#!/usr/bin/env bash
# Starts Tallybox from the source tree: checks for a graphical session first,
# then installs what building and running need (nothing when it is there),
# builds the window, the CLI and the help file, and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tallybox is a desktop program and needs a graphical session: no DISPLAY or WAYLAND_DISPLAY is set." >&2
  echo "Run this from a terminal of your desktop session. Without one, build and use tallybox-cli:" >&2
  echo "  bash scripts/setup.sh --run && build/bin/tallybox-cli --help" >&2
  exit 1
fi
bash scripts/setup.sh --run
exec "${BUILD_DIR:-build}/bin/Tallybox"
