#!/usr/bin/env bash
# Runs the whole test suite on the build made by tools/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${TARSIVO_BUILD_DIR:-build}"
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900
