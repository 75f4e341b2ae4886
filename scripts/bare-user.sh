#!/usr/bin/env bash
# Runs a command (a test run) as a user with an empty home folder and no XDG
# folders set, and fails if anything appears in that home: every test program
# makes a private user of its own, so a file here is one a test wrote into its
# user's real folders. Temporary files go to a folder of their own too, which
# must be empty again at the end (no private user, file or mount left behind).
#   bash scripts/bare-user.sh COMMAND [ARGS...]
set -euo pipefail
home=$(mktemp -d)
tmp=$(mktemp -d)
trap 'rm -rf "$home" "$tmp"' EXIT
status=0
HOME=$home TMPDIR=$tmp env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
  "$@" || status=$?
# left FOLDER WHAT: fails when FOLDER is not empty.
left() {
  [ -z "$(ls -A "$1")" ] && return 0
  echo "bare-user: FAILED: the tests left $2:" >&2
  (cd "$1" && find . -mindepth 1 -maxdepth 3 | sed 's/^/  /') >&2
  return 1
}
left "$home" "files in the user's home folder" || exit 1
left "$tmp" "temporary files behind" || exit 1
exit "$status"
