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
# - dialog_stacking_check (tests/librarian/dialog_stacking_win, a target of
#   the main MinGW build in BUILD_DIR, default build-win): the always-on-top
#   library window and the system's file dialog opened from it.
#
# The dialog needs real windows, so the run goes under xvfb-run with openbox
# as window manager. It uses the smoke test's Wine prefix, BUILD_DIR/wine-prefix.
# A program fails the run when it exits non-zero, when Wine reports an
# unhandled exception, or when the run takes longer than TARSIVO_WINE_TIMEOUT
# seconds (default 120).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

build_dir="$repo/build-win"
if [ "${1:-}" = "-b" ]; then
    [ $# -ge 2 ] || { echo "usage: $0 [-b BUILD_DIR]" >&2; exit 2; }
    build_dir="$2"
    shift 2
fi
[ $# -eq 0 ] || { echo "usage: $0 [-b BUILD_DIR]" >&2; exit 2; }
[ -d "$build_dir" ] || { echo "wine-checks: no build folder $build_dir" >&2; exit 2; }
build_dir="$(cd "$build_dir" && pwd)"

# shellcheck source=tools/lib/wine.sh
source "$repo/tools/lib/wine.sh"
# shellcheck source=tools/lib/packages.sh
source "$repo/tools/lib/packages.sh"
install_packages wine wine64 xvfb xauth openbox g++-mingw-w64-x86-64-posix cmake ninja-build juce-modules-source

# --- the programs -------------------------------------------------------------
work="$build_dir/file-replace"
mkdir -p "$work"
{
    cmake -S "$repo/tests/core/file_replace_win" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/mingw-w64-x86_64.cmake" \
    && cmake --build "$work" --parallel "${JOBS:-4}"
} >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "wine-checks: FAIL: file_replace_check did not build" >&2; exit 1; }

programs=(
    "$work/file_replace_check_artefacts/Release/file_replace_check.exe"
    "$build_dir/dialog_stacking_check.exe"
)
for exe in "${programs[@]}"; do
    [ -f "$exe" ] || { echo "wine-checks: FAIL: no $exe (build the main project's targets first)" >&2; exit 1; }
done

# --- the run ------------------------------------------------------------------
wine_use_prefix "$build_dir/wine-prefix" wine-checks

timeout_s="${TARSIVO_WINE_TIMEOUT:-120}"
log="$build_dir/wine-checks.log"
start=$(date +%s%N)
set +e
# Every program runs even when one fails; the wineserver is waited for inside
# the display's lifetime, so the Wine session ends before its X server goes.
# shellcheck disable=SC2016 # the inner script expands its own arguments
timeout --kill-after=10 "$timeout_s" xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    status=0
    for exe in "$@"; do
        wine "$exe" || status=1
    done
    timeout 60 wineserver -w || true
    kill "$wm" 2>/dev/null || true
    exit "$status"
' checks "${programs[@]}" >"$log" 2>&1
rc=$?
set -e
# The programs write Windows line ends.
tr -d '\r' <"$log" | grep -E '^(file-replace|dialog-stacking):' || true

failures=0
fail() {
    echo "wine-checks: FAIL: $*" >&2
    failures=$((failures + 1))
}
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    fail "the run did not finish within $timeout_s s"
elif [ "$rc" -ne 0 ]; then
    fail "a program failed (log: $log)"
fi
if grep -qE 'Unhandled|err:seh' "$log"; then
    fail "Wine reported an unhandled exception (log: $log)"
fi
for name in file-replace dialog-stacking; do
    grep -q "^$name: all checks passed" <(tr -d '\r' <"$log") || fail "$name did not finish its checks"
done

echo "wine-checks: run took $(seconds_since "$start") s"
[ "$failures" -eq 0 ] || exit 1
echo "wine-checks: all passed"
