#!/usr/bin/env bash
# Opens the editor window from the cross-built Windows VST3 module under Wine
# on a virtual X display and writes PNGs of what the window shows:
#
#   tools/windows/wine-editor-shot.sh [-b BUILD_DIR]
#
# writes BUILD_DIR/screenshots/editor-win-1191x700.png and
# editor-win-1012x595.png. BUILD_DIR (default build-win) is the MinGW build of
# the plug-in (tools/build-windows.sh); the static libjpeg and libpng come
# from TARSIVO_WIN_DEPS_DIR (default BUILD_DIR/deps).
#
# The host, tests/editor/screenshot_win, is cross-built with the same toolchain
# into BUILD_DIR/editor-shot. It loads the module's inner DLL (JUCE 7.0.5's
# Windows VST3 hosting cannot load the bundle folder), shows the editor in a
# desktop window, copies the window's pixels and closes everything again.
#
# Wine needs an X display to make real windows: the run goes under xvfb-run,
# with openbox as window manager. Without one, Wine waits about 2 s for each
# window it hides to be taken off the screen, which adds 10 s to closing.
# It has a Wine prefix of its own, BUILD_DIR/editor-shot/wine-prefix (made on
# first use, about 11 s), so a smoke test running at the same time shares no
# Wine session with it, and the plug-in's settings folder in that prefix is
# removed before each run, so the editor opens as on a fresh install.
#
# Like wine-smoke.sh, a run fails when the host exits non-zero, when Wine
# reports an unhandled exception ("Unhandled", "err:seh"), or when it takes
# longer than TARSIVO_WINE_TIMEOUT seconds (default 120).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

# shellcheck source=tools/lib/wine.sh
source "$repo/tools/lib/wine.sh"
wine_build_dir_arg wine-editor-shot "$@"
deps_dir="${TARSIVO_WIN_DEPS_DIR:-$build_dir/deps}"

# shellcheck source=tools/lib/packages.sh
source "$repo/tools/lib/packages.sh"
install_packages wine wine64 xvfb xauth openbox x11-utils

module="$(find "$build_dir/Tarsivo_artefacts" -maxdepth 3 -type d -name 'Mopho VST.vst3' 2>/dev/null | head -n 1 || true)"
dll="$module/Contents/x86_64-win/Mopho VST.vst3"
if [ -z "$module" ] || [ ! -f "$dll" ]; then
    echo "wine-editor-shot: no Windows VST3 module under $build_dir/Tarsivo_artefacts: build the Tarsivo_VST3 target first" >&2
    exit 1
fi

# --- the host -----------------------------------------------------------------
shot_dir="$build_dir/editor-shot"
mkdir -p "$shot_dir"
build_log="$shot_dir/build.log"
start=$(date +%s%N)
{
    cmake -S "$repo/tests/editor/screenshot_win" -B "$shot_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/mingw-w64-x86_64.cmake" \
        -DTARSIVO_WIN_DEPS_DIR="$deps_dir" \
    && cmake --build "$shot_dir" --parallel "${JOBS:-4}"
} >"$build_log" 2>&1 || { cat "$build_log"; echo "wine-editor-shot: FAIL: the host did not build" >&2; exit 1; }
host_exe="$shot_dir/editor_window_shot_win_artefacts/Release/editor_window_shot_win.exe"
[ -f "$host_exe" ] || { echo "wine-editor-shot: FAIL: no $host_exe" >&2; exit 1; }
echo "wine-editor-shot: host ready in $(seconds_since "$start") s"

# --- Wine prefix ----------------------------------------------------------------
wine_use_prefix "$shot_dir/wine-prefix" wine-editor-shot

# --- the run ------------------------------------------------------------------
out="$build_dir/screenshots"
mkdir -p "$out"
sizes=(1191x700 1012x595)
size_args=()
for size in "${sizes[@]}"; do
    rm -f "$out/editor-win-$size.png"
    size_args+=(--size "$size")
done

log="$shot_dir/wine-editor-shot.log"
echo "wine-editor-shot: $(to_windows_path "$dll")"
start=$(date +%s%N)
rc=0
wine_on_display "$log" "$host_exe" --file "$(to_windows_path "$dll")" --out "$(to_windows_path "$out")" "${size_args[@]}" || rc=$?
elapsed="$(seconds_since "$start")"
# The host writes Windows line ends.
tr -d '\r' <"$log"

failures=0
fail() {
    echo "wine-editor-shot: FAIL: $*" >&2
    failures=$((failures + 1))
}

while IFS= read -r problem; do
    fail "$problem"
done < <(wine_run_problems "$rc" "$log")

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}
for size in "${sizes[@]}"; do
    png="$out/editor-win-$size.png"
    if [ ! -s "$png" ]; then
        fail "no $png"
    elif [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" != 89504e470d0a1a0a ]; then
        fail "$png is not a PNG"
    elif [ "$(png_size "$png")" != "$size" ]; then
        fail "$png is $(png_size "$png"), not $size"
    fi
done

echo "wine-editor-shot: run took $elapsed s"
if [ "$failures" -gt 0 ]; then
    exit 1
fi
for size in "${sizes[@]}"; do
    echo "wine-editor-shot: wrote $out/editor-win-$size.png"
done
