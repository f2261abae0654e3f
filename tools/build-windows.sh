#!/usr/bin/env bash
# Cross-builds the Windows x64 deliverables (VST3 module and VST2 library) with
# Debian's MinGW-w64 and smoke-tests them under Wine with a Windows host of our
# own (JUCE's plug-in hosting), headless. Installs what it needs (apt-get only).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tools/lib/packages.sh
source tools/lib/packages.sh

install_packages \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
    libz-mingw-w64-dev wine wine64 dpkg-dev cmake ninja-build ccache juce-modules-source

BUILD_DIR="${TARSIVO_WIN_BUILD_DIR:-build-win}"
DEPS_DIR="$PWD/$BUILD_DIR/deps"
TOOLCHAIN="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake"
JOBS="${JOBS:-$(nproc)}"

JOBS="$JOBS" bash tools/windows/build-deps.sh "$DEPS_DIR"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DTARSIVO_WIN_DEPS_DIR="$DEPS_DIR"
cmake --build "$BUILD_DIR" --parallel "$JOBS"

cmake -S tests/host -B "$BUILD_DIR/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DTARSIVO_WIN_DEPS_DIR="$DEPS_DIR"
cmake --build "$BUILD_DIR/host" --parallel "$JOBS" --target plugin_host_check

host="$BUILD_DIR/host/plugin_host_check_artefacts/Release/plugin_host_check.exe"
vst3="$BUILD_DIR/Tarsivo_artefacts/Release/VST3/Mopho VST.vst3"
vst2="$BUILD_DIR/Tarsivo_artefacts/Release/VST/Mopho VST.dll"

bash tools/windows/wine-smoke.sh -b "$BUILD_DIR" "$host" "$vst3" -- \
    --expect-name "Mopho VST" --expect-params 2525 --expect-programs 128
bash tools/windows/wine-smoke.sh -b "$BUILD_DIR" "$host" "$vst2" -- \
    --expect-name "Mopho VST" --expect-params 184 --expect-programs 128

echo "Windows deliverables: $vst3 and $vst2"

# The editor window from the Windows VST3 module, opened under Wine on a
# virtual display and written as PNGs to $BUILD_DIR/screenshots/editor-win-*.png.
TARSIVO_WIN_DEPS_DIR="$DEPS_DIR" JOBS="$JOBS" bash tools/windows/wine-editor-shot.sh -b "$BUILD_DIR"

# Replacing a file and stacking a file dialog over the library window (owned
# by the editor's host window), as Windows does them, checked under Wine.
JOBS="$JOBS" bash tools/windows/wine-checks.sh -b "$BUILD_DIR"
