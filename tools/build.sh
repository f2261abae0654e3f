#!/usr/bin/env bash
# Installs what the build needs (Debian packages only), builds both plug-ins and
# the tests, and installs the plug-ins into the user's plug-in folders
# (~/.vst3 and ~/.vst).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tools/lib/packages.sh
source tools/lib/packages.sh

install_packages \
    juce-modules-source cmake ninja-build g++ pkg-config ccache \
    libgtest-dev libgmock-dev libbenchmark-dev \
    fonts-liberation2 xvfb openbox icewm x11-utils xdotool ardour

BUILD_DIR="${TARSIVO_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

# Install the deliverables where hosts look for them.
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/Mopho VST.vst3"
cp -R "$BUILD_DIR/Tarsivo_artefacts/Release/VST3/Mopho VST.vst3" "$HOME/.vst3/"
# Builds before this one named the VST2 library "libMopho VST.so"; a host would
# list that copy beside the new one.
rm -f "$HOME/.vst/libMopho VST.so"
cp "$BUILD_DIR/Tarsivo_artefacts/Release/VST/Mopho VST.so" "$HOME/.vst/"
echo "Installed: $HOME/.vst3/Mopho VST.vst3 and $HOME/.vst/Mopho VST.so"
