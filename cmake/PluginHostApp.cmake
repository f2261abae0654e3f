# tarsivo_add_plugin_host(NAME [VST2] SOURCES file... [LINK library...])
#
# A console program that loads the built plug-ins through JUCE's own plug-in
# hosting: the host checks and the real-window tests under tests/. Each of
# their projects also builds on its own (cmake -S), so this file is included
# by path rather than found on the module path. VST3 hosting is always on;
# VST2 hosting builds on our own interface header (no VST2 SDK exists here).
# LINK adds what the program needs beyond loading and running a plug-in.
set(tarsivo_root "${CMAKE_CURRENT_LIST_DIR}/..")

# On its own the project has not found JUCE yet; in the main build it has.
if(NOT COMMAND juce_add_console_app)
    find_package(JUCE CONFIG REQUIRED)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/JuceImageLibraries.cmake")

function(tarsivo_add_plugin_host name)
    cmake_parse_arguments(host "VST2" "" "SOURCES;LINK" ${ARGN})

    set(vst2 0)
    if(host_VST2)
        set(vst2 1)
        if(NOT TARGET juce_vst2_sdk)
            juce_set_vst2_sdk_path("${tarsivo_root}/core/vst2")
        endif()
    endif()

    juce_add_console_app(${name} PRODUCT_NAME "${name}" VERSION 0.1.0)
    target_sources(${name} PRIVATE ${host_SOURCES})
    target_compile_definitions(${name} PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=${vst2}
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0)
    target_link_libraries(${name}
        PRIVATE
            juce::juce_core
            juce::juce_events
            juce::juce_audio_basics
            juce::juce_audio_devices
            juce::juce_audio_processors
            ${host_LINK}
        PUBLIC
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)

    tarsivo_link_juce_image_libraries(${name})
endfunction()
