#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, then runs every target for a fixed
# number of runs, all at once, each from a scratch copy of its checked-in seed
# corpus. Exits non-zero when any target crashes, hangs or breaks an invariant;
# the input that did it stays in build-fuzz/fuzz-crashes/<target>/.
#
# TARSIVO_FUZZ_RUNS=N runs every target N times instead (a quick local look).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tools/lib/packages.sh
source tools/lib/packages.sh

install_packages \
    juce-modules-source cmake ninja-build g++ pkg-config ccache clang libclang-rt-14-dev

BUILD_DIR="${TARSIVO_FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTARSIVO_FUZZ=ON -DTARSIVO_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --target tarsivo_fuzz --parallel "$(nproc)"

# Runs per target: about two and a half minutes each at the rates these
# targets reach on 8 cores with all of them running at once.
declare -A runs=(
    [midi_input]=400000
    [host_midi]=600000
    [state_chunks]=100000
    [program_file]=400000
    [bank_file]=40000
    [library_file]=200000
    [settings_file]=80000
    [port_file]=40000
    [data_file]=40000
    [timeline]=1800
)

# The engine's settings folders of the runs, in memory where the system has
# a folder for that: the engine writes its settings through fsync.
scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent="${TMPDIR:-/tmp}"
TARSIVO_FUZZ_TMP="$(mktemp -d "$scratch_parent/tarsivo-fuzz-run.XXXXXX")"
export TARSIVO_FUZZ_TMP
trap 'rm -rf "$TARSIVO_FUZZ_TMP"' EXIT

export UBSAN_OPTIONS="print_stacktrace=1"

corpus_dir="$BUILD_DIR/fuzz-corpus"
crash_dir="$BUILD_DIR/fuzz-crashes"
log_dir="$BUILD_DIR/fuzz-logs"
rm -rf "$corpus_dir" "$crash_dir" "$log_dir"
mkdir -p "$log_dir"

targets=()
pids=()
for seeds in tests/fuzz/corpus/*/; do
    target="$(basename "$seeds")"
    binary="$BUILD_DIR/fuzz_$target"
    if [ ! -x "$binary" ]; then
        echo "fuzz: no target built for the corpus $seeds" >&2
        exit 1
    fi

    mkdir -p "$corpus_dir/$target" "$crash_dir/$target"
    cp "$seeds"* "$corpus_dir/$target/"

    # A single input that takes 25 s counts as a hang; the time cap only
    # guards CI against a machine far slower than expected.
    "$binary" -runs="${TARSIVO_FUZZ_RUNS:-${runs[$target]:-20000}}" \
        -timeout=25 -max_total_time=600 -print_final_stats=1 \
        -artifact_prefix="$crash_dir/$target/" \
        "$corpus_dir/$target" > "$log_dir/$target.log" 2>&1 &
    targets+=("$target")
    pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    log="$log_dir/$target.log"
    status=0
    wait "${pids[$i]}" || status=$?

    executed="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        printf 'fuzz %-14s ok      %8s runs %6s exec/s\n' "$target" "${executed:-?}" "${rate:-?}"
    else
        failed=$((failed + 1))
        printf 'fuzz %-14s FAILED  (exit %d) after %s runs; the input is in %s\n' \
            "$target" "$status" "${executed:-?}" "$crash_dir/$target/"
        pattern="ERROR|invariant broken|runtime error|Sanitizer"
        if grep -q -E "$pattern" "$log"; then
            grep -E -A40 "$pattern" "$log" | head -60 || true
        else
            tail -40 "$log"
        fi
    fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
