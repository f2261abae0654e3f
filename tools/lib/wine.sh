# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine.

# "/a/b c" -> "Z:\a\b c": Wine maps the Unix root to drive Z:.
to_windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# Seconds since a `date +%s%N` stamp, to a tenth.
seconds_since() {
    local ms=$(( ($(date +%s%N) - $1) / 1000000 ))
    printf '%d.%d' $((ms / 1000)) $(((ms % 1000) / 100))
}

# wine_use_prefix FOLDER NAME: exports the Wine settings every run here uses
# and makes the prefix on first use (about 11 s); NAME prefixes the message.
# The plug-in's settings folder in the prefix (the roaming application-data
# folder's Ormvale, the last editor size among them) is removed, so every run
# starts as on a fresh install and reads nothing an earlier run left.
wine_use_prefix() {
    export WINEPREFIX="$1"
    rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Ormvale
    # Only error reports about exceptions; the rest of Wine's chatter hides the
    # program's output. (Starting with -all also silences the wrapper's hint
    # that the 32-bit Wine is missing; only 64-bit programs run here.)
    export WINEDEBUG="-all,err+seh"
    # No Mono/Gecko install prompts, no desktop menu entries, and no ALSA
    # driver: a machine without sound cards only gets ALSA's complaints from
    # it, and WinMM then lists no MIDI devices either way.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv=d"

    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        local start
        start=$(date +%s%N)
        mkdir -p "$(dirname "$WINEPREFIX")"
        wineboot --init >/dev/null 2>&1
        timeout 60 wineserver -w
        echo "$2: created Wine prefix $WINEPREFIX in $(seconds_since "$start") s"
    fi
}

# wine_build_dir_arg NAME ARG...: reads the script's arguments "[-b BUILD_DIR]"
# (default build-win in the repository) into build_dir as a full path; the
# folder must exist.
wine_build_dir_arg() {
    local name=$1
    shift
    build_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build-win"
    if [ "${1:-}" = "-b" ]; then
        [ $# -ge 2 ] || { echo "usage: $name [-b BUILD_DIR]" >&2; exit 2; }
        build_dir="$2"
        shift 2
    fi
    [ $# -eq 0 ] || { echo "usage: $name [-b BUILD_DIR]" >&2; exit 2; }
    [ -d "$build_dir" ] || { echo "$name: no build folder $build_dir" >&2; exit 2; }
    build_dir="$(cd "$build_dir" && pwd)"
}

# wine_on_display LOG PROGRAM [ARG...]: runs `wine PROGRAM ARG...` with its
# output in LOG, on the tests' virtual X screen with its window manager (Wine
# needs a display for real windows; without a window manager it waits about
# 2 s for each window it hides). Stopped after TARSIVO_WINE_TIMEOUT seconds
# (default 120). Returns the run's exit code, 124 or 137 when it was stopped.
wine_on_display() {
    local log=$1 rc=0 screen
    shift
    screen="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tests/support/on_screen.sh"
    # The wineserver is waited for inside the display's lifetime, so the Wine
    # session ends before its X server goes away.
    # shellcheck disable=SC2016 # the inner script expands its own arguments
    timeout --kill-after=10 "${TARSIVO_WINE_TIMEOUT:-120}" bash "$screen" bash -c '
        status=0
        wine "$@" || status=$?
        timeout 60 wineserver -w || true
        exit "$status"
    ' wine-on-display "$@" >"$log" 2>&1 || rc=$?
    return "$rc"
}

# wine_run_problems RC LOG: one line for each reason a run failed: stopped by
# the time limit, a non-zero exit code, or an unhandled exception in the log
# (Wine's own exit code can be 0 even when the program crashed, since its
# debugger catches the exception).
wine_run_problems() {
    local rc=$1 log=$2
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
        echo "did not finish within ${TARSIVO_WINE_TIMEOUT:-120} s"
    elif [ "$rc" -ne 0 ]; then
        echo "exited with code $rc"
    fi
    if grep -qE 'Unhandled|err:seh' "$log"; then
        echo "Wine reported an unhandled exception"
    fi
}
