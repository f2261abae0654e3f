#!/usr/bin/env bash
# Cross-builds static libjpeg and libpng for 64-bit Windows (MinGW-w64) into a
# prefix folder:   tools/windows/build-deps.sh [PREFIX]   (default build-win/deps)
#
# Why: Debian's JUCE always uses the system zlib, libjpeg and libpng (its
# bundled copies are removed). Debian ships a MinGW zlib (libz-mingw-w64-dev)
# but no MinGW libjpeg or libpng, so they are built here from Debian's own
# source packages with the project's toolchain file. The result is
#   PREFIX/include/{jpeglib.h,jconfig.h,jmorecfg.h,jerror.h,jpegint.h,png.h,...}
#   PREFIX/lib/{libjpeg.a,libpng16.a,libpng.a}
# which cmake/toolchains/mingw-w64-x86_64.cmake searches (TARSIVO_WIN_DEPS_DIR).
#
# Idempotent: when PREFIX holds a finished build made by this same script, it
# exits at once without touching apt. FORCE=1 rebuilds; JOBS=N sets the
# parallel compile jobs (default 4).
# Needs root (or sudo) only the first time, to add a deb-src entry and install
# the MinGW compilers.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
toolchain="$repo/cmake/toolchains/mingw-w64-x86_64.cmake"

prefix="${1:-$repo/build-win/deps}"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"

# The stamp names this script's and the toolchain's contents, so editing
# either rebuilds; a half-finished build never leaves a stamp.
stamp="$prefix/.built-$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"
if [ -z "${FORCE:-}" ] && [ -f "$stamp" ] \
    && [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/lib/libpng.a" ]; then
    echo "build-deps: up to date in $prefix"
    exit 0
fi

# shellcheck source=tools/lib/packages.sh
source "$repo/tools/lib/packages.sh"

# --- tools ------------------------------------------------------------------
install_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    mingw-w64-x86-64-dev libz-mingw-w64-dev cmake ninja-build dpkg-dev

# --- deb-src entry ----------------------------------------------------------
# `apt-get source` needs source indexes. Mirror the machine's own Debian entries
# as deb-src (deb822 .sources or one-line sources.list, whichever it uses).
have_src() {
    grep -Rqs -e '^[[:space:]]*deb-src[[:space:]]' -e '^Types:.*deb-src' \
        /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}
if ! have_src; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            | $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
        grep -h '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list \
            | sed -e 's/^\([[:space:]]*\)deb[[:space:]]/\1deb-src /' \
            | $SUDO tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
fi
if ! apt-cache showsrc libjpeg-turbo 2>/dev/null | grep '^Package:' >/dev/null; then
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

# --- sources ----------------------------------------------------------------
work="$prefix/.work"
rm -rf "$work"
mkdir -p "$work/src"
# A version that the index lists can be missing from its pool (seen here: the
# security suite's newest libpng1.6 answered 404), so each listed version is
# tried, newest first.
fetch_source() {
    local pkg="$1" v
    for v in $(apt-cache madison "$pkg" | awk -F'|' '/Sources/ { gsub(/ /, "", $2); print $2 }' | sort -r -V -u); do
        if (cd "$work/src" && apt-get source -qq "$pkg=$v" >"$work/fetch-$pkg.log" 2>&1); then
            return 0
        fi
        echo "build-deps: apt-get source $pkg=$v failed, trying an older version" >&2
        rm -rf "$work/src/$pkg"[-_]*
    done
    cat "$work/fetch-$pkg.log" >&2 2>/dev/null || true
    echo "build-deps: no source of $pkg could be fetched" >&2
    return 1
}
fetch_source libjpeg-turbo
fetch_source libpng1.6
jpeg_src="$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)"
png_src="$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)"
if [ -z "$jpeg_src" ] || [ -z "$png_src" ]; then
    echo "build-deps: apt-get source did not unpack libjpeg-turbo and libpng1.6" >&2
    exit 1
fi

cmake_common=(-G Ninja -Wno-dev
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_INSTALL_LIBDIR=lib
    -DTARSIVO_WIN_DEPS_DIR="$prefix")

# --- libjpeg-turbo ----------------------------------------------------------
# No SIMD (would need nasm; JUCE only decodes the odd image), no TurboJPEG API.
cmake -S "$jpeg_src" -B "$work/jpeg" "${cmake_common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF >"$work/jpeg.log" 2>&1 \
    || { cat "$work/jpeg.log" >&2; exit 1; }
# Only the static library: its install rule would also build the five command
# line programs.
cmake --build "$work/jpeg" --target jpeg-static --parallel "${JOBS:-4}" >>"$work/jpeg.log" 2>&1 \
    || { tail -n 50 "$work/jpeg.log" >&2; exit 1; }
mkdir -p "$prefix/lib" "$prefix/include"
cp "$work/jpeg/libjpeg.a" "$prefix/lib/"
cp "$work/jpeg/jconfig.h" "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" \
    "$prefix/include/"
# JUCE includes jpeglib.h with JPEG_INTERNALS set, which pulls in jpegint.h;
# the library does not install that header.
cp "$jpeg_src/jpegint.h" "$prefix/include/"
# JUCE includes jpeglib.h inside a namespace of its own and then refers to
# `jpeglibNamespace::boolean`. jconfig.h skips its `boolean` typedef when
# <windows.h> (rpcndr.h) has already declared one globally, which JUCE's Windows
# headers always have, so the name would be missing from that namespace. Make
# the typedef unconditional: it is the same type (unsigned char) the library
# was built with and the one rpcndr.h uses.
perl -0pi -e 's/#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif\n/$1\n/' \
    "$prefix/include/jconfig.h"
if ! grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h" \
    || grep -q '__RPCNDR_H__' "$prefix/include/jconfig.h"; then
    echo "build-deps: unexpected jconfig.h, cannot declare boolean" >&2
    exit 1
fi

# --- libpng -----------------------------------------------------------------
# Against the MinGW zlib from the sysroot (the same one JUCE links).
cmake -S "$png_src" -B "$work/png" "${cmake_common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >"$work/png.log" 2>&1 \
    || { cat "$work/png.log" >&2; exit 1; }
cmake --build "$work/png" --target install --parallel "${JOBS:-4}" >>"$work/png.log" 2>&1 \
    || { tail -n 50 "$work/png.log" >&2; exit 1; }
# Some CMake FindPNG lookups and pkg-config files expect plain libpng.a.
if [ ! -f "$prefix/lib/libpng.a" ]; then
    cp "$prefix/lib/libpng16.a" "$prefix/lib/libpng.a"
fi

rm -rf "$work"
rm -f "$prefix"/.built-*
touch "$stamp"
echo "build-deps: built libjpeg-turbo $(basename "$jpeg_src" | sed 's/^libjpeg-turbo-//') and libpng $(basename "$png_src" | sed 's/^libpng1.6-//') into $prefix"
