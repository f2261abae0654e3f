#!/usr/bin/env bash
# Checks of the plug-in's own code where Windows behaves unlike Linux, run
# under Wine on a virtual X display:
#
#   tools/windows/wine-checks.sh [-b BUILD_DIR]
#
# - file_replace_check (tests/core/file_replace_win, its own small project
#   built here into BUILD_DIR/file-replace; only core/SettingsFiles.cpp and
#   juce_core): the settings-file writer over a target that another program
#   holds open without sharing delete, and over a read-only target.
# - midi_sender_check (tests/core/midi_sender_win, its own small project built
#   here into BUILD_DIR/midi-sender; only core/MidiOutputSender.cpp and
#   core/WakeSemaphore.cpp with juce_core and juce_audio_basics): the MIDI
#   output's sender thread and its Win32 wake-up semaphore, on Windows' clock.
# - dialog_stacking_check (tests/librarian/dialog_stacking_win, a target of
#   the main MinGW build in BUILD_DIR, default build-win): the library window,
#   owned by the host's window that holds the editor, and the system's file
#   dialog opened from it.
#
# Each program prints "NAME: PASS|FAIL: ..." lines and last "NAME: all checks
# passed". It fails the run when it exits non-zero, when Wine reports an
# unhandled exception, when it never prints that last line, or when it takes
# longer than TARSIVO_WINE_TIMEOUT seconds (default 120). The runs use the
# smoke test's Wine prefix, BUILD_DIR/wine-prefix.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

# shellcheck source=tools/lib/wine.sh
source "$repo/tools/lib/wine.sh"
wine_build_dir_arg wine-checks "$@"

# shellcheck source=tools/lib/packages.sh
source "$repo/tools/lib/packages.sh"
install_packages wine wine64 xvfb xauth openbox x11-utils g++-mingw-w64-x86-64-posix cmake ninja-build juce-modules-source

# --- the programs -------------------------------------------------------------
# Builds one of the small check programs of tests/ into $build_dir/<name>.
build_check() {
    local source="$2" program="$3" work="$build_dir/$1"
    mkdir -p "$work"
    {
        cmake -S "$repo/$source" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/mingw-w64-x86_64.cmake" \
        && cmake --build "$work" --parallel "${JOBS:-4}"
    } >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "wine-checks: FAIL: $program did not build" >&2; exit 1; }
}
build_check file-replace tests/core/file_replace_win file_replace_check
build_check midi-sender tests/core/midi_sender_win midi_sender_check

declare -A programs=(
    [file-replace]="$build_dir/file-replace/file_replace_check_artefacts/Release/file_replace_check.exe"
    [midi-sender]="$build_dir/midi-sender/midi_sender_check_artefacts/Release/midi_sender_check.exe"
    [dialog-stacking]="$build_dir/dialog_stacking_check.exe"
)
for exe in "${programs[@]}"; do
    [ -f "$exe" ] || { echo "wine-checks: FAIL: no $exe (build the main project first)" >&2; exit 1; }
done

# --- the runs -----------------------------------------------------------------
wine_use_prefix "$build_dir/wine-prefix" wine-checks

failures=0
for name in file-replace midi-sender dialog-stacking; do
    log="$build_dir/wine-checks-$name.log"
    start=$(date +%s%N)
    rc=0
    wine_on_display "$log" "${programs[$name]}" || rc=$?
    # The programs write Windows line ends; Wine's own messages go too.
    tr -d '\r' <"$log" | grep -E "^$name:" || true

    problems="$(wine_run_problems "$rc" "$log")"
    tr -d '\r' <"$log" | grep -q "^$name: all checks passed" || problems+=$'\n'"did not finish its checks"
    while IFS= read -r problem; do
        [ -n "$problem" ] || continue
        echo "wine-checks: FAIL: $name: $problem (log: $log)" >&2
        failures=$((failures + 1))
    done <<<"$problems"
    # What else the run printed (the screen's or Wine's own messages) is the
    # only trace of a failure on a machine whose files are gone afterwards.
    if [ -n "$problems" ]; then
        echo "wine-checks: the end of $name's log:" >&2
        tr -d '\r' <"$log" | grep -vE "^$name:" | tail -n 30 >&2 || true
    fi
    echo "wine-checks: $name took $(seconds_since "$start") s"
done

[ "$failures" -eq 0 ] || exit 1
echo "wine-checks: all passed"
