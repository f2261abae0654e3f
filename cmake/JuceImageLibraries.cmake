# Debian's JUCE compiles against the system's zlib, libjpeg and libpng but
# links them itself only on Linux; the Windows build links the static copies
# made by tools/windows/build-deps.sh. Included by path from the test hosts'
# own projects as well.
function(tarsivo_link_juce_image_libraries target)
    if(WIN32)
        find_package(ZLIB REQUIRED)
        find_package(JPEG REQUIRED)
        find_package(PNG REQUIRED)
        target_link_libraries(${target} PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
    endif()
endfunction()
