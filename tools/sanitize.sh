#!/usr/bin/env bash
# Runs the GoogleTest suite (tarsivo_tests) under the compilers' sanitizers:
#
#   build-asan  AddressSanitizer with leak checking, and UndefinedBehaviorSanitizer
#   build-tsan  ThreadSanitizer
#
# Both builds compile JUCE along with our code, so the sanitizers see every
# allocation, lock and atomic. Each runs the whole suite: the MIDI input, audio
# and message threads meet in the editor and transfer tests as much as in the
# engine's own thread tests. A report fails the test it came from; both builds
# run either way, and the script exits non-zero when any test failed.
#
# TARSIVO_SANITIZE_JOBS=N builds and runs with N jobs instead of one per core.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tools/lib/packages.sh
source tools/lib/packages.sh

# g++ brings the sanitizer runtimes; the fonts are what the painting tests draw with.
install_packages \
    juce-modules-source cmake ninja-build g++ pkg-config ccache \
    libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2

jobs="${TARSIVO_SANITIZE_JOBS:-$(nproc)}"

# GoogleTest cases are named Suite.Case. The suite's other tests load the
# built plug-ins into hosts or run the generators; neither is built here.
gtest_cases='\.'

# Debug: the sanitizer builds compile faster than optimised ones and the whole
# suite still runs in well under a minute; the stack traces keep every frame.
build() {
    local dir="$1"; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARSIVO_ASAN_HOST_CHECK=OFF "$@"
    cmake --build "$dir" --target tarsivo_tests --parallel "$jobs"
}

# The on_screen: entries run some of those cases again on a virtual screen,
# whose packages this script does not install.
run_suite() {
    ctest --test-dir "$1" -R "$gtest_cases" -E '^on_screen:' --output-on-failure --parallel "$jobs" --timeout 900
}

failed=()

start=$SECONDS
build build-asan -DTARSIVO_ASAN=ON -DTARSIVO_UBSAN=ON -DTARSIVO_TSAN=OFF
if ! ASAN_OPTIONS="detect_leaks=1:halt_on_error=1" \
     UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
     run_suite build-asan; then
    failed+=("AddressSanitizer/UndefinedBehaviorSanitizer")
fi
echo "sanitize: build-asan done in $((SECONDS - start)) s"

start=$SECONDS
build build-tsan -DTARSIVO_TSAN=ON -DTARSIVO_ASAN=OFF -DTARSIVO_UBSAN=OFF
if ! TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
     run_suite build-tsan; then
    failed+=("ThreadSanitizer")
fi
echo "sanitize: build-tsan done in $((SECONDS - start)) s"

if [ ${#failed[@]} -gt 0 ]; then
    echo "sanitize: tests failed under ${failed[*]}" >&2
    exit 1
fi
echo "sanitize: the suite is clean under every sanitizer"
