#!/usr/bin/env bash
# Runs a command on a virtual X screen with a window manager: JUCE needs one to
# map its windows (on a bare Xvfb it dies with X BadAtom).
#
#   tests/support/on_screen.sh <command> [arguments...]
#
# Needs the packages xvfb, openbox and x11-utils (tools/build.sh and the Wine
# scripts install them). Exits with the command's status.
set -euo pipefail

for tool in xvfb-run openbox xprop xlsatoms; do
    command -v "$tool" > /dev/null || { echo "on_screen.sh: $tool is missing (install xvfb, openbox and x11-utils)" >&2; exit 1; }
done

exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    openbox > /dev/null 2>&1 &
    wm=$!
    # The window manager owns the screen once it has set its check window;
    # JUCE reads the atoms it interns once, when it opens the display, and
    # writes a property named by one that was missing then.
    wm_ready() {
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" || return 1
        for atom in WM_PROTOCOLS WM_STATE _NET_WM_WINDOW_TYPE _NET_WM_STATE; do
            xlsatoms -name "$atom" 2>&1 | grep -q "no atom" && return 1
        done
        return 0
    }
    # A loaded machine can take many seconds to start it; without it JUCE
    # dies with BadAtom, which would blame the test.
    ready=0
    for _ in $(seq 600); do
        wm_ready && { ready=1; break; }
        sleep 0.1
    done
    if [ "$ready" -ne 1 ]; then
        echo "on_screen.sh: the window manager did not start within 60 s" >&2
        kill "$wm" 2> /dev/null || true
        exit 1
    fi
    status=0
    "$@" || status=$?
    kill "$wm" 2> /dev/null || true
    exit "$status"
' on-screen "$@"
