#!/usr/bin/env bash
# The real-window scripts again, with the plug-ins and the host built Debug, so
# that JUCE's own checks run: each script must pass in both formats without a
# single "JUCE Assertion failure" line (a Debug JUCE writes one to stderr for
# every failed jassert; without a debugger attached it does not stop). Covers
# the whole life of an instance in a host: start, editor open and close, and
# the last instance's teardown, when JUCE shuts down.
#
#   tests/editor/window/debug_sessions.sh [build folder]      (default: build-debug)
#
# Configures and builds the folder (CMAKE_BUILD_TYPE=Debug) when needed.
set -euo pipefail
cd "$(dirname "$0")/../../.."
root="$PWD"
build="$(realpath -m "${1:-build-debug}")"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARSIVO_ASAN_HOST_CHECK=OFF > /dev/null
cmake --build "$build" --parallel "${TARSIVO_JOBS:-3}" --target Tarsivo_VST3 Tarsivo_VST editor_session

tool="$build/tests/editor/window/editor_session_artefacts/Debug/editor_session"
vst3="$build/Tarsivo_artefacts/Debug/VST3/Mopho VST.vst3"
vst2="$build/Tarsivo_artefacts/Debug/VST/Mopho VST.so"
passed=0
failed=0

for script in "$root"/tests/editor/window/scripts/*.txt; do
    name="$(basename "$script" .txt)"

    for format in VST3 VST; do
        file="$vst3"
        [ "$format" = VST ] && file="$vst2"
        out="$build/debug-sessions/${format}_$name"
        log="$build/debug-sessions/${format}_$name.log"
        mkdir -p "$build/debug-sessions"

        status=0
        bash "$root/tests/editor/window/editor_session.sh" "$tool" "$format" "$file" "$script" "$out" > "$log" 2>&1 || status=$?
        asserts="$(grep -c "JUCE Assertion failure" "$log" || true)"

        if [ "$status" -eq 0 ] && [ "$asserts" -eq 0 ]; then
            passed=$((passed + 1))
            echo "PASS $format $name"
        else
            failed=$((failed + 1))
            echo "FAIL $format $name (exit $status, $asserts JUCE assertions; log: $log)"
            grep "JUCE Assertion failure" "$log" | sort | uniq -c || true
        fi
    done
done

echo "debug-sessions: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
