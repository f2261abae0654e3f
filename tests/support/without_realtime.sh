#!/usr/bin/env bash
# Runs a command as a user whom the system refuses real-time scheduling: an
# rtprio limit of 0 and, for root, without the capability that lifts it.
#
#   tests/support/without_realtime.sh <command> [arguments...]
#
# Needs prlimit and setpriv (util-linux, part of every Debian system).
set -euo pipefail

if [ "$(id -u)" = 0 ]; then
    exec prlimit --rtprio=0 -- setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice -- "$@"
fi
exec prlimit --rtprio=0 -- "$@"
