# Project-wide compiler settings shared by every target.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# Sanitizers apply to every target, JUCE included: a sanitizer only sees what
# was compiled with it, and ThreadSanitizer reports false races on any lock or
# atomic it did not see.
option(TARSIVO_ASAN "Build with AddressSanitizer" OFF)
option(TARSIVO_UBSAN "Build with UndefinedBehaviorSanitizer" OFF)
option(TARSIVO_TSAN "Build with ThreadSanitizer" OFF)

if(TARSIVO_TSAN AND TARSIVO_ASAN)
    message(FATAL_ERROR "TARSIVO_TSAN cannot be combined with TARSIVO_ASAN")
endif()

if(TARSIVO_ASAN)
    add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address)
endif()

if(TARSIVO_UBSAN)
    add_compile_options(-fsanitize=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=undefined)
endif()

if(TARSIVO_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
