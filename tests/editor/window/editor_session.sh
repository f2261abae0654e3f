#!/usr/bin/env bash
# Runs one editor_session script against a built plug-in in a real window:
# a virtual X server with a window manager (JUCE needs one to map its
# windows), a home folder of its own in <out>/home so the plug-in's settings
# and the files the script writes never reach the user's, and the
# screenshots of the run in <out>.
#
#   tests/editor/window/editor_session.sh <editor_session> <VST3|VST> <plug-in> <script> <out>
#
# Needs the packages xvfb, openbox, x11-utils and xdotool (and icewm for
# TARSIVO_WM=icewm, which on_screen.sh reads).
set -euo pipefail

command -v xdotool > /dev/null || { echo "editor_session.sh: xdotool is missing (install the package xdotool)" >&2; exit 1; }

tool="${1:?editor_session}"
format="${2:?VST3 or VST}"
plugin="${3:?plug-in}"
script="${4:?script}"
out="${5:?out folder}"

rm -rf "$out"
mkdir -p "$out/home"

# The home is made for the run and removed after a run that passed; a failed
# run keeps it beside its screenshots, with what the plug-in wrote there.
status=0
HOME="$out/home" bash "$(dirname "$0")/../../support/on_screen.sh" \
    "$tool" --format "$format" --file "$plugin" --script "$script" --out "$out" || status=$?
[ "$status" -ne 0 ] || rm -rf "${out:?}/home"
exit "$status"
