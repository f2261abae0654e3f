#!/usr/bin/env bash
# Loads the plug-in in a real host, Ardour 7, headless: for VST3 and for VST2
# it scans the plug-in, puts it on a MIDI track, lists its parameters and
# programs, changes its state, rolls the transport, saves the session and
# reopens it in a new ardour7-lua process to see the state come back.
#
# usage: ardour-check.sh VST3_BUNDLE VST2_SO VST3_PARAMS VST2_PARAMS [PROGRAMS] [EDITS]
#   VST3_PARAMS / VST2_PARAMS: parameters Ardour should show for each format
#   PROGRAMS: programs each format should list (default 128)
#   EDITS: "state" (default) when parameter edits are part of the saved state,
#          "program" when the state is a program bank and edits live in an
#          edit buffer outside it
# Set ARDOUR_CHECK_KEEP=1 to keep the work folder (sessions and logs).
# Needs the Debian packages ardour and coreutils (timeout, stdbuf).
set -uo pipefail

if [ $# -lt 4 ] || [ $# -gt 6 ]; then
	sed -n '7,12p' "$0" >&2
	exit 2
fi
vst3_bundle=$(realpath -e "$1") || exit 2
vst2_so=$(realpath -e "$2") || exit 2
vst3_params=$3
vst2_params=$4
programs=${5:-128}
edits=${6:-state}
[[ $edits == state || $edits == program ]] || { echo "EDITS must be state or program: $edits" >&2; exit 2; }
for n in "$vst3_params" "$vst2_params" "$programs"; do
	[[ $n =~ ^[0-9]+$ ]] || { echo "not a count: $n" >&2; exit 2; }
done

plugin_name="Mopho VST"
script_dir=$(cd "$(dirname "$0")" && pwd)
ardour_lib=${ARDOUR_LIB_DIR:-/usr/lib/ardour7}
ardour_lua=${ARDOUR_LUA:-ardour7-lua}
# one step may take long on a loaded machine, but never hangs CI
step_timeout=${ARDOUR_CHECK_TIMEOUT:-180}

passed=0
failed=0
verdict() { # verdict OK|BAD text
	if [ "$1" = OK ]; then
		passed=$((passed + 1))
		echo "PASS $2"
	else
		failed=$((failed + 1))
		echo "FAIL $2"
	fi
}
show_log() { # the end of a step's log, for a failure
	echo "  --- last lines of $1"
	tail -n 40 "$1" | sed 's/^/  | /'
}

work=$(mktemp -d "${TMPDIR:-/tmp}/ardour-check.XXXXXX")
if [ "${ARDOUR_CHECK_KEEP:-0}" = 1 ]; then
	echo "work folder kept: $work"
else
	trap 'rm -rf "$work"' EXIT
fi

# Nothing of the user's Ardour setup is read or written.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$work/vst3" "$work/vst" "$work/sessions"
unset DISPLAY WAYLAND_DISPLAY

if ! command -v "$ardour_lua" >/dev/null || [ ! -x "$ardour_lib/ardour-vst3-scanner" ] || [ ! -x "$ardour_lib/ardour-vst-scanner" ]; then
	verdict BAD "Ardour 7 found ($ardour_lua, scanners in $ardour_lib): install the package ardour"
	echo "0 passed, 1 failed"
	exit 1
fi

# Ardour ignores a plug-in unless its binary is strictly older than its scan
# cache entry, so the copies are made a little older than the scan.
cp -a "$vst3_bundle" "$work/vst3/"
cp -a "$vst2_so" "$work/vst/"
find "$work/vst3" "$work/vst" -exec touch -h -d '-2 seconds' {} +
vst3_copy="$work/vst3/$(basename "$vst3_bundle")"
vst2_copy="$work/vst/$(basename "$vst2_so")"
export VST3_PATH="$work/vst3" LXVST_PATH="$work/vst"

# ardour7-lua never scans, so Ardour's own scanners fill the cache first.
scan() { # scan FORMAT SCANNER PLUGIN CACHE-SUFFIX
	local log="$work/scan-$1.log"
	LD_LIBRARY_PATH="$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
		timeout -k 10 60 "$ardour_lib/$2" -v "$3" >"$log" 2>&1
	local rc=$?
	if [ $rc = 0 ] && ls "$XDG_CACHE_HOME"/ardour7/vst/*"$4" >/dev/null 2>&1; then
		verdict OK "$1 scanned by Ardour's $2"
		return 0
	fi
	verdict BAD "$1 scanned by Ardour's $2 (exit $rc)"
	show_log "$log"
	return 1
}

session_step() { # session_step FORMAT create|reload PARAMS
	local format=$1 mode=$2 log="$work/$1-$2.log"
	local start=$SECONDS
	timeout -k 10 "$step_timeout" stdbuf -oL -eL "$ardour_lua" "$script_dir/check-session.lua" \
		"$mode" "$format" "$work/sessions/$format" tarsivo-check "$plugin_name" "$3" "$programs" "$edits" \
		>"$log" 2>&1 </dev/null
	local rc=$?
	local before=$failed
	while IFS= read -r line; do
		case $line in
			"PASS "*) verdict OK "${line#PASS }" ;;
			"FAIL "*) verdict BAD "${line#FAIL }" ;;
			"INFO "*) echo "     ${line#INFO }" ;;
		esac
	done < <(grep -a -E '^(PASS|FAIL|INFO) ' "$log")
	local finished=BAD
	grep -a -q -x DONE "$log" && finished=OK
	verdict $finished "$format $mode step ran to the end"
	if [ $rc = 0 ]; then
		verdict OK "$format $mode: ardour7-lua exited cleanly ($((SECONDS - start)) s)"
	else
		verdict BAD "$format $mode: ardour7-lua exited cleanly (exit $rc$([ $rc = 124 ] && echo ', timed out'))"
	fi
	[ "$failed" = "$before" ] || show_log "$log"
	# a failed check still leaves a session worth reloading
	[ $rc = 0 ] && grep -a -q -x DONE "$log"
}

run_format() { # run_format FORMAT SCANNER PLUGIN CACHE-SUFFIX PARAMS
	scan "$1" "$2" "$3" "$4" || return
	session_step "$1" create "$5" || return
	session_step "$1" reload "$5"
}

run_format VST3 ardour-vst3-scanner "$vst3_copy" .v3i "$vst3_params"
run_format VST2 ardour-vst-scanner "$vst2_copy" .v2i "$vst2_params"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
