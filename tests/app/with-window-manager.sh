#!/usr/bin/env bash
# Runs a test program on a private X server (Xvfb) under the openbox window
# manager, so that windows get real frames; with --none, on the bare server:
#   with-window-manager.sh [--none] <program> [arguments]
# Exits 77 (skipped) when Xvfb or openbox is not installed.
set -euo pipefail
manager=openbox
[ "${1:-}" = --none ] && { manager=""; shift; }
for tool in Xvfb $manager; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
work=$(mktemp -d)
xvfb=""; wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it takes connections.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth /dev/null >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# openbox runs its start-up command once it manages the screen. Its own files
# go to a private home.
if [ -n "$manager" ]; then
  mkdir -p "$work/home"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_CACHE_HOME="$work/home" \
    openbox --startup "touch $work/managing" >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do [ -e "$work/managing" ] && break; sleep 0.1; done
  [ -e "$work/managing" ] || { echo "openbox did not start" >&2; exit 1; }
fi

QT_QPA_PLATFORM=xcb "$@"
