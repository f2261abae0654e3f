#!/usr/bin/env bash
# Opens the real editor window from the built VST3 module under a virtual X
# server with a window manager (JUCE needs one to map its windows) and writes
# PNGs of it at 1191 x 700 and 1012 x 595 into <build>/screenshots.
#
#   tests/editor/editor_screenshots.sh <build folder>
#
# Needs the packages xvfb, openbox and x11-utils; the VST3 target must be built.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?build folder}" && pwd)"

module="$(find "$build/Tarsivo_artefacts" -maxdepth 3 -type d -name 'Mopho VST.vst3' | head -n 1)"
if [ -z "$module" ]; then
    echo "no VST3 module under $build/Tarsivo_artefacts: build the Tarsivo_VST3 target first" >&2
    exit 1
fi

# The screenshot host: the main build's target when given, else built here.
if [ -n "${EDITOR_SHOT_TOOL:-}" ]; then
    tool="$EDITOR_SHOT_TOOL"
else
    tool_build="$build/editor-shot"
    cmake -S "$here/screenshot" -B "$tool_build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$tool_build.log" 2>&1 \
        || { cat "$tool_build.log"; exit 1; }
    cmake --build "$tool_build" --parallel 4 >> "$tool_build.log" 2>&1 || { cat "$tool_build.log"; exit 1; }
    tool="$(find "$tool_build" -type f -name editor_window_shot -perm -u+x | head -n 1)"
fi

# A home of its own: the plug-in writes its settings there, not into the
# user's. Removed after a run that passed; a failed run keeps it.
home="$build/editor-shot-home"
rm -rf "$home"
mkdir -p "$home"

out="$build/screenshots"
mkdir -p "$out"

status=0
HOME="$home" bash "$here/../support/on_screen.sh" "$tool" --file "$module" --out "$out" || status=$?
[ "$status" -ne 0 ] || rm -rf "$home"
exit "$status"
