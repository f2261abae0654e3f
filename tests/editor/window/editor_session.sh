#!/usr/bin/env bash
# Runs one editor_session script against a built plug-in in a real window:
# a virtual X server with a window manager (JUCE needs one to map its
# windows), a home folder of its own so the plug-in's settings and the files
# the script writes stay in <out>, and the screenshots of the run in <out>.
#
#   tests/editor/window/editor_session.sh <editor_session> <VST3|VST> <plug-in> <script> <out>
#
# Needs the packages xvfb, openbox, x11-utils and xdotool.
set -euo pipefail

tool="${1:?editor_session}"
format="${2:?VST3 or VST}"
plugin="${3:?plug-in}"
script="${4:?script}"
out="${5:?out folder}"

rm -rf "$out"
mkdir -p "$out/home"

HOME="$out/home" xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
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
    for _ in $(seq 100); do
        wm_ready && break
        sleep 0.1
    done
    status=0
    "$0" --format "$1" --file "$2" --script "$3" --out "$4" || status=$?
    kill "$wm" 2> /dev/null || true
    exit "$status"
' "$tool" "$format" "$plugin" "$script" "$out"
