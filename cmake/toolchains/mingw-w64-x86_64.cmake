# Cross-build for 64-bit Windows with Debian's MinGW-w64 (posix thread model).
#
#   tools/windows/build-deps.sh build-win/deps
#   cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARSIVO_BUILD_TESTS=OFF \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
#
# (Debian has no MinGW GoogleTest or Google Benchmark, hence no tests here.)
#
# The posix compilers are used because JUCE relies on std::thread and
# std::mutex, which the win32 thread model of Debian's MinGW lacks.
#
# Libraries and headers come only from the MinGW sysroot and from the folder of
# cross-built libjpeg/libpng (TARSIVO_WIN_DEPS_DIR), never from the Linux /usr.
# CMake package files are searched in both trees: JUCE's CMake package is the
# Linux one, and the juceaide it imports runs on the build machine as it is.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARSIVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(TARSIVO_MINGW_SYSROOT /usr/${TARSIVO_MINGW_TRIPLE})

set(CMAKE_C_COMPILER   ${TARSIVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARSIVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TARSIVO_MINGW_TRIPLE}-windres)
# ar, ranlib, strip and objdump are found from the compilers' prefix.

# Where tools/windows/build-deps.sh put the static libjpeg and libpng. The
# default matches the script's default when the build folder is build-win.
if(NOT DEFINED TARSIVO_WIN_DEPS_DIR)
    if(DEFINED ENV{TARSIVO_WIN_DEPS_DIR})
        set(TARSIVO_WIN_DEPS_DIR "$ENV{TARSIVO_WIN_DEPS_DIR}")
    else()
        set(TARSIVO_WIN_DEPS_DIR "${CMAKE_BINARY_DIR}/deps")
    endif()
endif()
set(TARSIVO_WIN_DEPS_DIR "${TARSIVO_WIN_DEPS_DIR}" CACHE PATH
    "Prefix holding the cross-built static libjpeg and libpng")
# try_compile projects read this file again in their own folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARSIVO_WIN_DEPS_DIR)

set(CMAKE_FIND_ROOT_PATH "${TARSIVO_MINGW_SYSROOT}" "${TARSIVO_WIN_DEPS_DIR}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian's JUCE package lives in a multiarch folder that a Windows target does
# not search by itself.
if(NOT DEFINED JUCE_DIR AND EXISTS /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5)
    set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")
endif()

# A user's machine has no MinGW runtime DLLs (libstdc++, libgcc_s, winpthread):
# link them into every executable and DLL. (The -Wa,-mbig-obj that JUCE's big
# module units need comes with juce::juce_recommended_config_flags.)
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# -static cannot help when a find module hands over a full path to an import
# library: the sysroot has both libz.a and libz.dll.a, and the latter would make
# the plug-in need a zlib1.dll that no user has.
set(ZLIB_USE_STATIC_LIBS ON)

