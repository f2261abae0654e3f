#!/usr/bin/env bash
# Times the MIDI output's sender thread on a busy machine: starts a busy loop
# for each core (8 by default) and runs build/sender_timing beside them twice,
# with real-time scheduling where this user may use it and without it (as a
# user without an rtprio limit runs it). Prints the lateness p50 / p99 / max
# of each run; the goal with real-time is p99 under 2 ms.
#
#   tools/sender-timing.sh [seconds per run]
#
# BUSY_LOOPS sets the number of busy loops.
set -euo pipefail
cd "$(dirname "$0")/.."

program="${TARSIVO_BUILD_DIR:-build}/sender_timing"
[ -x "$program" ] || { echo "sender-timing: no $program (run tools/build.sh first)" >&2; exit 1; }
seconds="${1:-20}"
loops="${BUSY_LOOPS:-8}"

busy=()
stop_busy() {
    for pid in "${busy[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
}
trap stop_busy EXIT

for _ in $(seq "$loops"); do
    ( while :; do :; done ) &
    busy+=("$!")
done
echo "sender-timing: $loops busy loops beside the sender, $seconds s a run"

echo "== real-time where allowed"
"$program" "$seconds"
echo "== without real-time"
bash tests/support/without_realtime.sh "$program" "$seconds"
