#!/usr/bin/env bash
# Runs a command on a virtual X screen with a window manager: JUCE needs one to
# map its windows (on a bare Xvfb it dies with X BadAtom).
#
#   tests/support/on_screen.sh <command> [arguments...]
#
# Needs the packages xvfb and openbox (tools/build.sh installs them). Exits
# with the command's status.
set -euo pipefail

for tool in xvfb-run openbox; do
    command -v "$tool" > /dev/null || { echo "on_screen.sh: $tool is missing (install xvfb and openbox)" >&2; exit 1; }
done

exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    openbox > /dev/null 2>&1 &
    wm=$!
    sleep 1
    status=0
    "$@" || status=$?
    kill "$wm" 2> /dev/null || true
    exit "$status"
' on-screen "$@"
