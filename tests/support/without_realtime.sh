#!/usr/bin/env bash
# Runs a command as a user whom the system refuses real-time scheduling: an
# rtprio limit of 0 and, for root, without the capability that lifts it.
#
#   tests/support/without_realtime.sh [--nice-limit N] <command> [arguments...]
#
# --nice-limit N also gives the command a nice limit of N (RLIMIT_NICE: a
# thread may take nice values down to 20 - N), as the audio group often gives
# its users, so that a raise within the ordinary range can be seen. Past the
# hard limit only CAP_SYS_RESOURCE raises it (root, outside most containers);
# without it the command gets the hard limit, which may leave no room to raise
# at all (the command then sees that limit).
#
# Needs prlimit and setpriv (util-linux, part of every Debian system).
set -euo pipefail

limits=(--rtprio=0)
if [ "${1:-}" = "--nice-limit" ]; then
    wanted="${2:?--nice-limit needs a number}"
    shift 2
    if prlimit "--nice=$wanted" -- true 2> /dev/null; then
        limits+=("--nice=$wanted")
    else
        hard="$(ulimit -H -e)"
        [ "$hard" != unlimited ] && [ "$hard" -lt "$wanted" ] && wanted="$hard"
        limits+=("--nice=$wanted:")
    fi
fi

if [ "$(id -u)" = 0 ]; then
    exec prlimit "${limits[@]}" -- setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice -- "$@"
fi
exec prlimit "${limits[@]}" -- "$@"
