# libFuzzer targets for everything that reaches the plug-in from outside: the
# MIDI input, the host's state chunks and every file it reads. Each target in
# tests/fuzz/<name>_fuzz.cpp becomes the executable fuzz_<name>; `tarsivo_fuzz`
# builds them all. Needs clang (with its runtime, libclang-rt-14-dev on Debian);
# tools/fuzz.sh configures, builds and runs them.
include_guard(GLOBAL)

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARSIVO_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()

# Any undefined behaviour stops the run like a crash, so a fuzzer reports it.
set(tarsivo_fuzz_sanitizers address,undefined)
set(tarsivo_fuzz_compile_flags
    -fsanitize=${tarsivo_fuzz_sanitizers}
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer
    -gline-tables-only)

# The shared code gets coverage instrumentation as well as the sanitizers: the
# fuzzers steer by what the engine's own code does. Anything else that links
# it (the plug-ins, should they be built here) gets the sanitizer runtime.
target_compile_options(Tarsivo PRIVATE ${tarsivo_fuzz_compile_flags} -fsanitize=fuzzer-no-link)
target_link_options(Tarsivo INTERFACE -fsanitize=${tarsivo_fuzz_sanitizers})

file(GLOB tarsivo_fuzz_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp")

add_custom_target(tarsivo_fuzz)

foreach(source IN LISTS tarsivo_fuzz_sources)
    get_filename_component(name "${source}" NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name "${name}")
    set(target fuzz_${name})

    # The allocation counter: the time line's target proves that
    # processBlock makes no heap call.
    add_executable(${target} "${source}" "${CMAKE_SOURCE_DIR}/tests/support/AllocationCounter.cpp")
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_compile_options(${target} PRIVATE ${tarsivo_fuzz_compile_flags} -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,${tarsivo_fuzz_sanitizers})
    target_link_libraries(${target} PRIVATE Tarsivo)
    add_dependencies(tarsivo_fuzz ${target})
endforeach()
