#!/usr/bin/env bash
# Pictures of the windows at a screen resolution, light or dark, for the README
# and for checking that no text is cut:
#   bash tools/screenshots.sh <folder> <dpi> [dark]
# Builds tallybox_screenshots in the build folder and runs it offscreen on a
# screen of that resolution (Qt's own scaling off, so the windows see it as is).
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath -m "$1"); dpi=$2; theme=${3:-light}
BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target tallybox_screenshots hhctrl tallybox_help >/dev/null
mkdir -p "$folder"
screen=$(mktemp --suffix=.json)
trap 'rm -f "$screen"' EXIT
printf '{ "screens": [ { "name": "S", "x": 0, "y": 0, "width": 2560, "height": 1600, "logicalDpi": %s, "logicalBaseDpi": 96, "dpr": 1 } ] }\n' "$dpi" >"$screen"
suffix="${dpi}dpi"; [ "$theme" = dark ] && suffix="$suffix-dark"
QT_QPA_PLATFORM="offscreen:configfile=$screen" QT_ENABLE_HIGHDPI_SCALING=0 \
  "$BUILD_DIR/bin/tallybox_screenshots" "$folder" "$suffix" "$theme"
