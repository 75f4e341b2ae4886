#!/usr/bin/env bash
# Starts the window on a private X server with its own session bus and
# accessibility bus (at-spi2-core), as a screen reader would find it, and
# prints the accessibility tree of every control (tools/accessible-tree.py).
# A developer's check, not part of the tests:
#   tools/accessible-tree.sh [path/to/Tallybox]
# Installs at-spi2-core and python3-pyatspi when they are missing (and needs
# Xvfb, which the test set-up installs); the window runs in a private home and
# user setting, and ends when the dump is done.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../scripts/setup.sh" --packages tools
program=$(realpath "${1:-$here/../build/bin/Tallybox}")
for tool in dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || { echo "needs python3-pyatspi" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" "$work/config" "$work/data"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset XDG_CACHE_HOME
# On the bare X server of the window tests; one session bus for the program
# and the dump, with the accessibility bus started on it as a desktop does.
"$here/../tests/app/with-window-manager.sh" --none dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  sleep 0.5
  "$0" >/dev/null 2>&1 &
  window=$!
  /usr/bin/python3 "$1" Tallybox 15
  status=$?
  kill "$window" "$launcher" 2>/dev/null
  wait 2>/dev/null
  exit $status
' "$program" "$here/accessible-tree.py"
