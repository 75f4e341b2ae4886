#!/usr/bin/env bash
# Runs a command (a test run) as a user with an empty home folder and no XDG
# folders set, and fails if anything appears in that home: every test program
# makes a private user of its own, so a file here is one a test wrote into its
# user's real folders.
#   bash scripts/bare-user.sh COMMAND [ARGS...]
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
status=0
HOME=$home env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
  "$@" || status=$?
if [ -n "$(ls -A "$home")" ]; then
  echo "bare-user: FAILED: the tests wrote into the user's home folder:" >&2
  (cd "$home" && find . -mindepth 1 | sed 's/^/  /') >&2
  exit 1
fi
exit "$status"
