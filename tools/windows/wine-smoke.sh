#!/usr/bin/env bash
# Smoke test of the cross-built Windows plug-ins under Wine.
#
#   tools/windows/wine-smoke.sh [-b BUILD_DIR] HOST_EXE PLUGIN... [-- HOST_ARG...]
#
# PLUGIN is a VST3 bundle folder ("X.vst3"), the DLL inside it
# (X.vst3/Contents/x86_64-win/X.vst3), or a VST2 .dll. HOST_EXE is a Windows
# console host built with the same toolchain (tests/host's plugin_host_check).
# It runs once per plug-in as
#   HOST_EXE --format VST3|VST --file <Windows path of the DLL> HOST_ARG...
# and must exit 0. A VST3 is always given as its inner DLL: JUCE 7.0.5's
# Windows VST3 hosting cannot load the bundle folder.
#
# Each plug-in DLL is first checked with objdump: a VST3 module must export
# GetPluginFactory, InitDll and ExitDll, a VST2 library VSTPluginMain, and
# neither may import a MinGW runtime DLL (libstdc++, libgcc_s, libwinpthread,
# zlib1), which a user's Windows does not have.
#
# The Wine prefix lives in BUILD_DIR/wine-prefix (default build-win), made on
# first use (about 11 s). Wine's own exit code can be 0 even when the program
# crashed (its debugger catches the exception), so a run also fails when Wine
# reports an unhandled exception ("Unhandled", "err:seh"). A run that hangs is
# stopped after TARSIVO_WINE_TIMEOUT seconds (default 120) and fails.
#
# Wine runs headless: a JUCE console host needs only hidden message windows,
# which Wine creates without a display. TARSIVO_WINE_XVFB=1 runs it under
# xvfb-run instead.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

usage() {
    echo "usage: $0 [-b BUILD_DIR] HOST_EXE PLUGIN... [-- HOST_ARG...]" >&2
    exit 2
}

build_dir="$repo/build-win"
if [ "${1:-}" = "-b" ]; then
    [ $# -ge 2 ] || usage
    build_dir="$2"
    shift 2
fi
[ $# -ge 2 ] || usage
[ -f "$1" ] || { echo "wine-smoke: no host program $1" >&2; exit 2; }
host_exe="$(realpath "$1")"
shift
plugins=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    plugins+=("$1")
    shift
done
[ "${1:-}" = "--" ] && shift
host_args=("$@")
[ ${#plugins[@]} -gt 0 ] || usage

objdump=x86_64-w64-mingw32-objdump

# `wine`, `wineboot` and `wineserver` come from the package wine; wine64 alone
# gives only the loader under /usr/lib/wine.
# shellcheck source=tools/lib/packages.sh
source "$repo/tools/lib/packages.sh"
install_packages wine wine64 binutils-mingw-w64-x86-64

# shellcheck source=tools/lib/wine.sh
source "$repo/tools/lib/wine.sh"

failures=0
fail() {
    echo "wine-smoke: FAIL: $*" >&2
    failures=$((failures + 1))
}

# --- the DLLs themselves ----------------------------------------------------
dlls=()
formats=()
for arg in "${plugins[@]}"; do
    path="$(realpath "$arg")"
    if [ -d "$path" ]; then
        inner="$path/Contents/x86_64-win/$(basename "$path")"
        if [ ! -f "$inner" ]; then
            fail "$arg: no $inner"
            continue
        fi
        path="$inner"
    fi
    if [ ! -f "$path" ]; then
        fail "$arg: no such file"
        continue
    fi

    case "$path" in
        *.vst3) format=VST3; wanted=(GetPluginFactory InitDll ExitDll) ;;
        *.dll)  format=VST;  wanted=(VSTPluginMain) ;;
        *)      fail "$arg: neither .vst3 nor .dll"; continue ;;
    esac

    failures_before=$failures
    dump="$("$objdump" -p "$path")" || { fail "$path: objdump cannot read it"; continue; }
    if ! grep -q '^Magic.*PE32+' <<<"$dump"; then
        fail "$path: not a 64-bit Windows DLL"
        continue
    fi
    exports="$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk '/^\t\[/ { print $NF }')"
    for symbol in "${wanted[@]}"; do
        grep -qx "$symbol" <<<"$exports" || fail "$path: does not export $symbol"
    done
    runtime="$(grep -ioE 'DLL Name: (lib[a-z0-9_+-]*|zlib1)\.dll' <<<"$dump" | sed 's/^DLL Name: //' | sort -u || true)"
    if [ -n "$runtime" ]; then
        fail "$path: needs MinGW runtime DLLs: $(tr '\n' ' ' <<<"$runtime")"
    fi
    [ "$failures" -eq "$failures_before" ] || continue
    echo "wine-smoke: $(basename "$path") ($format) exports: $(tr '\n' ' ' <<<"$exports")"
    dlls+=("$(to_windows_path "$path")")
    formats+=("$format")
done
if [ "$failures" -gt 0 ]; then
    exit 1
fi

# --- Wine prefix ------------------------------------------------------------
mkdir -p "$build_dir"
wine_use_prefix "$(realpath "$build_dir")/wine-prefix" wine-smoke

# --- the runs ---------------------------------------------------------------
runner=()
if [ "${TARSIVO_WINE_XVFB:-}" = 1 ]; then
    runner=(xvfb-run -a)
fi
timeout_s="${TARSIVO_WINE_TIMEOUT:-120}"
log="$build_dir/wine-smoke.log"
for i in "${!dlls[@]}"; do
    echo "wine-smoke: ${formats[$i]} ${dlls[$i]}"
    start=$(date +%s%N)
    set +e
    timeout --kill-after=10 "$timeout_s" "${runner[@]}" \
        wine "$host_exe" --format "${formats[$i]}" --file "${dlls[$i]}" "${host_args[@]}" >"$log" 2>&1
    rc=$?
    set -e
    elapsed="$(seconds_since "$start")"
    # The host writes Windows line ends.
    tr -d '\r' <"$log"

    while IFS= read -r problem; do
        fail "${formats[$i]}: $problem"
    done < <(wine_run_problems "$rc" "$log")
    echo "wine-smoke: ${formats[$i]} run took $elapsed s"
done
# Let this prefix's wineserver finish, so nothing is left running.
timeout 60 wineserver -w || true

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "wine-smoke: all ${#dlls[@]} plug-ins passed"
