#!/usr/bin/env bash
# Runs a command on a virtual X screen with a window manager: JUCE needs one to
# map its windows (on a bare Xvfb it dies with X BadAtom).
#
#   tests/support/on_screen.sh <command> [arguments...]
#
# Needs the packages xvfb, openbox and x11-utils (tools/build.sh and the Wine
# scripts install them). Exits with the command's status.
#
# TARSIVO_WM=icewm starts icewm instead of openbox (package icewm): unlike
# openbox it leaves the X focus where a client put it, on the root window too.
#
# Runs started together (other worktrees' tests on the same machine) each get
# a screen of their own: a free number is taken and its server started one run
# at a time (xvfb-run -a only looks for a free number, so two runs could take
# the same one, and one of them then met the other's server, or none). The
# numbers start at 99, as xvfb-run's do: JUCE takes :0 when DISPLAY is unset,
# so a headless test running meanwhile must not find a screen there. And the
# server never resets (-noreset): by default it resets when its last client
# leaves, and the first look for the window manager (xprop) could leave just
# as the window manager connected, which then found no display.
set -euo pipefail

window_manager="${TARSIVO_WM:-openbox}"
case "$window_manager" in
    openbox | icewm) ;;
    *) echo "on_screen.sh: TARSIVO_WM must be openbox or icewm, not $window_manager" >&2; exit 1 ;;
esac

for tool in Xvfb:xvfb flock:util-linux "$window_manager:$window_manager" xprop:x11-utils xlsatoms:x11-utils; do
    command -v "${tool%%:*}" > /dev/null \
        || { echo "on_screen.sh: ${tool%%:*} is missing (install the package ${tool#*:})" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb=""
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2> /dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
    [ -n "$xvfb" ] && wait "$xvfb" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

exec 9> "/tmp/tarsivo-on-screen.lock"
flock 9
number=99
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
done
Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 9>&- &
xvfb=$!
for _ in $(seq 600); do
    [ -S "/tmp/.X11-unix/X$number" ] && break
    kill -0 "$xvfb" 2> /dev/null || { echo "on_screen.sh: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
flock -u 9
exec 9>&-
[ -S "/tmp/.X11-unix/X$number" ] || { echo "on_screen.sh: Xvfb did not start within 60 s" >&2; exit 1; }
export DISPLAY=":$number"

"$window_manager" > /dev/null 2>&1 &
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
    exit 1
fi

status=0
"$@" || status=$?
exit "$status"
