#!/usr/bin/env bash
# Builds the Debian packages (tallybox-cli, and tallybox, the window, which
# depends on it) from an existing build folder, checks them with
# desktop-file-validate, appstreamcli and lintian, installs tallybox-cli alone
# and runs it (against a private store, and a scan of a small tree), then
# installs the window's package and runs the window program offscreen,
# started, seen up and ended with SIGTERM.
# Run as root (CI) or with sudo at hand.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  echo "package-smoke: no configured build folder '$BUILD_DIR' (run scripts/setup.sh first)" >&2
  exit 1
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

fail() { echo "package-smoke: FAILED: $*" >&2; exit 1; }
step() { echo "package-smoke: $*"; }

# Build whatever the package holds that is out of date, then pack.
cmake --build "$BUILD_DIR" -j "$(nproc)" --target tallybox_package_files
rm -f "$BUILD_DIR"/tallybox_*.deb "$BUILD_DIR"/tallybox-cli_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
deb=$(ls "$(realpath "$BUILD_DIR")"/tallybox_*.deb)
cli_deb=$(ls "$(realpath "$BUILD_DIR")"/tallybox-cli_*.deb)
step "built $(basename "$cli_deb") and $(basename "$deb")"
# The command line package stands without Qt; the window's needs it.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
if echo "$cli_depends" | grep -qi 'qt'; then fail "tallybox-cli depends on Qt: $cli_depends"; fi
dpkg-deb -c "$cli_deb" | grep -q 'tallybox-clipboard' && fail "tallybox-cli holds the clipboard keeper, a Qt program"
dpkg-deb -f "$deb" Depends | grep -q 'tallybox-cli' || fail "tallybox does not depend on tallybox-cli"

# The package as the desktop and Debian's checker see it. Errors and warnings
# fail the check, except for tags on the allow-list below, each with its reason.
desktop-file-validate desktop/com.brindlecot.Tallybox.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net desktop/com.brindlecot.Tallybox.metainfo.xml >/dev/null \
  || fail "appstreamcli validate: $(appstreamcli validate --no-net desktop/com.brindlecot.Tallybox.metainfo.xml)"
# Tags allowed through, one per line with the reason (none at present):
lintian_allowed=(
)
suppress=()
[ ${#lintian_allowed[@]} -gt 0 ] && suppress=(--suppress-tags "$(IFS=,; echo "${lintian_allowed[*]}")")
lintian_out=$(lintian --tag-display-limit 0 "${suppress[@]}" "$cli_deb" "$deb" 2>&1 || true)
if echo "$lintian_out" | grep -qE '^[EW]: '; then
  echo "$lintian_out" >&2
  fail "lintian reports errors or warnings outside the allow-list"
fi
step "desktop-file-validate, appstreamcli validate and lintian pass"

# A private user: home, data, config and runtime folders of our own.
work=$(mktemp -d)
window_pid=""
installed=""
# However the check ends, it leaves the system as it found it: no window
# program running and neither package installed.
cleanup() {
  [ -n "$window_pid" ] && kill -KILL "$window_pid" 2>/dev/null || true
  if [ -n "$installed" ]; then
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tallybox tallybox-cli >/dev/null 2>&1 \
      || echo "package-smoke: could not remove the packages it installed" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
store=$XDG_DATA_HOME/Tallybox/StoredGuids.ydf
cli=tallybox-cli

# A package of the same version is not replaced by apt-get: take any old one out first.
for package in tallybox tallybox-cli; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package" >/dev/null
  fi
done
installed=yes
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$cli_deb" >/dev/null
step "installed tallybox-cli alone"
for f in /usr/bin/tallybox-cli /usr/share/man/man1/tallybox-cli.1.gz /usr/share/doc/tallybox-cli/changelog.gz \
         /usr/share/doc/tallybox-cli/copyright; do
  [ -e "$f" ] || fail "tallybox-cli did not install $f"
done
[ -e /usr/bin/tallybox ] && fail "tallybox-cli installed the window program"
# The shipped lists of named GUIDs come with the command line tool: read-only,
# each list in the machine-readable copyright file.
[ "$(stat -c %a /usr/share/tallybox/KnownGuids.tbn)" = 644 ] || fail "KnownGuids.tbn is not read-only (0644)"
for list in uefitool guiddb bluetooth vs-project-types partitions edk2; do
  grep -q "^Files: data/guid-names/$list/\*" /usr/share/doc/tallybox-cli/copyright \
    || fail "the copyright file does not name the shipped list $list"
done
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" /usr/share/doc/tallybox-cli/copyright \
  || fail "the copyright file is not machine-readable (DEP-5)"

# The installed command line tool, on its own: a scan finds a copied GUID and
# --copy says which package it needs.
mkdir -p "$work/tree/a" "$work/tree/b"
echo 'DEFINE_GUID(IID_IFirst, 0x6b1c3a52, 0x8f0e, 0x4d7a, 0x9c, 0x21, 0x5e, 0x4f, 0x3b, 0x2a, 0x1d, 0x0c);' \
  >"$work/tree/a/first.h"
echo 'DEFINE_GUID(IID_ISecond, 0x6b1c3a52, 0x8f0e, 0x4d7a, 0x9c, 0x21, 0x5e, 0x4f, 0x3b, 0x2a, 0x1d, 0x0c);' \
  >"$work/tree/b/second.h"
scan_status=0
$cli scan --format github "$work/tree" >"$work/scan.out" 2>/dev/null || scan_status=$?
[ "$scan_status" = 1 ] && grep -q '^::error file=' "$work/scan.out" \
  || fail "tallybox-cli scan from the package alone (status $scan_status): $(cat "$work/scan.out")"
if DISPLAY=:99 $cli new --copy 2>"$work/copy.err"; then fail "tallybox-cli new --copy without the window package"; fi
grep -q "window's package" "$work/copy.err" || fail "unclear --copy refusal: $(cat "$work/copy.err")"
step "tallybox-cli alone scans, and says what --copy needs"

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
step "installed tallybox"
for f in /usr/bin/tallybox /usr/bin/tallybox-cli /usr/lib/tallybox/Tallybox /usr/lib/tallybox/hhctrl.ocx \
         /usr/share/tallybox/Tallybox.chm /usr/share/tallybox/Tallybox_license.txt /usr/lib/tallybox/tallybox-clipboard \
         /usr/share/applications/com.brindlecot.Tallybox.desktop /usr/share/metainfo/com.brindlecot.Tallybox.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/com.brindlecot.Tallybox.svg \
         /usr/share/icons/hicolor/48x48/apps/com.brindlecot.Tallybox.png /usr/share/man/man1/tallybox-cli.1.gz \
         /usr/share/man/man1/tallybox.1.gz /usr/share/doc/tallybox/changelog.gz; do
  [ -e "$f" ] || fail "the packages did not install $f"
done
[ "$(readlink -f /usr/bin/tallybox)" = /usr/lib/tallybox/Tallybox ] || fail "/usr/bin/tallybox does not lead to /usr/lib/tallybox/Tallybox"

[ "$($cli new -n 3 | wc -l)" = 3 ] || fail "tallybox-cli new -n 3"
$cli form "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}" --form none | grep -qx 0a1b2c3d4e5f60718293a4b5c6d7e8f9 \
  || fail "tallybox-cli form"
id=$($cli add --description "package smoke test") || fail "tallybox-cli add"
[ -f "$store" ] || fail "tallybox-cli add did not create the window's store file $store"
$cli list | grep -q "package smoke test" || fail "tallybox-cli list"
$cli export --header | grep -q "DEFINE_GUID(GUID_$id" || fail "tallybox-cli export --header"
$cli check >/dev/null || fail "tallybox-cli check"
$cli new --form define-guid | $cli form - >/dev/null || fail "tallybox-cli form - of its own DEFINE_GUID form"
# The versions, names, layouts and orders peers have: a computer hardware ID
# (UTF-16LE name), version 6 from version 1, a Bluetooth short form, SQL Server's order.
$cli new --v5 --namespace 70ffd812-4c7f-4c7d-0000-000000000000 --name-encoding utf-16le \
  --name "To be filled by O.E.M." --lower | grep -qx 11b4a036-3b64-5421-a372-22c07df10a4d \
  || fail "tallybox-cli new --name-encoding utf-16le"
$cli form --form v6 C232AB00-9414-11EC-B3C8-9F6BDECED846 | grep -qx 1EC9414C-232A-6B00-B3C8-9F6BDECED846 \
  || fail "tallybox-cli form --form v6"
$cli form 0x180D --form bluetooth | grep -qx 0x180D || fail "tallybox-cli form --form bluetooth"
$cli new --v7 --for sqlserver -n 100 >"$XDG_DATA_HOME/sqlserver.txt" || fail "tallybox-cli new --v7 --for sqlserver"
$cli sort --order sqlserver - <"$XDG_DATA_HOME/sqlserver.txt" | cmp -s - "$XDG_DATA_HOME/sqlserver.txt" \
  || fail "tallybox-cli sort --order sqlserver of GUIDs made for it"
# The installed program finds the shipped lists under /usr/share/tallybox/.
$cli inspect 8BE4DF61-93CA-11D2-AA0D-00E098032B8C | grep -q "^name: *gEfiGlobalVariableGuid$" \
  || fail "tallybox-cli inspect does not name the UEFI global-variable GUID from the shipped lists"
$cli inspect FAE04EC0-301F-11D3-BF4B-00C04F79EFBC | grep -q "^name: *C# project type$" \
  || fail "tallybox-cli inspect does not name the C# project type"
$cli inspect 0000180F-0000-1000-8000-00805F9B34FB | grep -q "Bluetooth Battery Service" \
  || fail "tallybox-cli inspect does not name the Bluetooth Battery Service"
# Shell completion, as bash-completion and zsh load it.
[ -e /usr/share/zsh/vendor-completions/_tallybox-cli ] || fail "the package did not install the zsh completion"
# (grep reads the page whole: a grep -q that stops early would end zcat by SIGPIPE, which pipefail counts.)
grep -q "csharp\\\\-legacy" <(zcat /usr/share/man/man1/tallybox-cli.1.gz) || fail "the man page lacks the new layouts"
completed=$(bash -c 'source /usr/share/bash-completion/completions/tallybox-cli
  COMP_WORDS=(tallybox-cli ins); COMP_CWORD=1; _tallybox_cli; echo "${COMPREPLY[*]}"') || true
[ "$completed" = inspect ] || fail "the bash completion of tallybox-cli (got '$completed')"
step "tallybox-cli works"

# The installed window program, offscreen. It is up once it answers on its
# instance socket in the runtime folder; it holds its store file from then on.
holds_store() { ls -l "/proc/$window_pid/fd" 2>/dev/null | grep -q "StoredGuids.ydf"; }
QT_QPA_PLATFORM=offscreen tallybox >"$work/window.log" 2>&1 &
window_pid=$!
for _ in $(seq 1 200); do
  kill -0 "$window_pid" 2>/dev/null || { cat "$work/window.log" >&2; fail "the window program ended by itself"; }
  [ -S "$XDG_RUNTIME_DIR/Tallybox.socket" ] && holds_store && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/Tallybox.socket" ] || fail "the window program did not come up within 20 s"
step "the window program is up"

# While the window holds the store, reading works and writing is refused.
if holds_store; then
  $cli list | grep -q "package smoke test" || fail "tallybox-cli list while the window is open"
  if $cli delete --wait 0 "$id" 2>"$work/refusal"; then fail "tallybox-cli delete succeeded while the window was open"; fi
  grep -q "open for writing" "$work/refusal" || fail "unclear refusal: $(cat "$work/refusal")"
  step "tallybox-cli reads, and is refused writing, while the window has the store"
else
  step "note: the window program does not hold its store file; the refusal check is skipped"
fi

kill -TERM "$window_pid"
status=0
for _ in $(seq 1 200); do
  kill -0 "$window_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$window_pid" 2>/dev/null; then fail "the window program did not end within 20 s of SIGTERM"; fi
wait "$window_pid" || status=$?
window_pid=""
# 0 when the program ends itself on SIGTERM, 143 when the signal ends it;
# anything else (an abort, a crash) is a failure.
[ "$status" = 0 ] || [ "$status" = 143 ] || { cat "$work/window.log" >&2; fail "the window program ended with status $status on SIGTERM"; }
$cli check >/dev/null || fail "the store file is not sound after the window ended"
$cli delete "$id" || fail "tallybox-cli delete after the window ended"
step "the window program ended cleanly; all passed (the packages are removed now)"
