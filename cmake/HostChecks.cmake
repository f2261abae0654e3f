# Proof that the deliverables work in a host: the built VST3 module and VST2
# library are loaded through JUCE's own plug-in hosting, each in its own
# process, and the VST2 entry point is driven directly under AddressSanitizer.
add_subdirectory("${CMAKE_SOURCE_DIR}/tests/host" "${CMAKE_BINARY_DIR}/tests/host")

set(tarsivo_vst3_file "$<GENEX_EVAL:$<TARGET_PROPERTY:Tarsivo_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(tarsivo_vst2_file "$<GENEX_EVAL:$<TARGET_PROPERTY:Tarsivo_VST,JUCE_PLUGIN_ARTEFACT_FILE>>")

# The plug-in keeps files in the user's settings folder: every host process
# here runs with the suite's home (see Tests.cmake), the Ardour check, the
# screenshots and the editor sessions each with a home of their own.

# JUCE's VST3 wrapper adds a bypass parameter and a program parameter to our
# 443, then its 2080 MIDI controller parameters (16 channels of 130).
add_test(NAME host_check_vst3
    COMMAND plugin_host_check --format VST3 --file "${tarsivo_vst3_file}"
            --expect-name "Mopho VST" --expect-params 2525 --expect-programs 128)
add_test(NAME host_check_vst2
    COMMAND plugin_host_check --format VST --file "${tarsivo_vst2_file}"
            --expect-name "Mopho VST" --expect-params 184 --expect-programs 128)
set_tests_properties(host_check_vst3 host_check_vst2 PROPERTIES RUN_SERIAL TRUE)

# What the host's MIDI makes the synth hear, in each format: the plug-in's
# MIDI output is a log file (its TARSIVO_MIDI_LOG seam) chosen in the port
# file of a home of the check's own.
foreach(format VST3 VST)
    string(TOLOWER "${format}" lower)
    if(format STREQUAL "VST3")
        set(file "${tarsivo_vst3_file}")
    else()
        set(file "${tarsivo_vst2_file}")
    endif()
    add_test(NAME host_midi_${lower}
        COMMAND plugin_host_check --format ${format} --file "${file}"
                --midi-log "${CMAKE_BINARY_DIR}/host-midi/${lower}.log")
    set_tests_properties(host_midi_${lower} PROPERTIES
        ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/host-midi/home-${lower}")
endforeach()

# The VST2 library again, built with AddressSanitizer, so that a struct of our
# interface header that JUCE fills past its end is caught.
option(TARSIVO_ASAN_HOST_CHECK "Build an ASan copy of the VST2 library for the entry-point check" ON)
if(TARSIVO_ASAN_HOST_CHECK AND NOT TARSIVO_ASAN AND NOT MINGW)
    include(AsanPlugin)
endif()

# The entries below need programs from Debian's packages, which tools/build.sh
# installs. They are registered whatever this machine has: a missing program
# fails its entry, naming the package to install, rather than leaving the
# suite shorter and green.

# A real host: Ardour, headless, loads each format on a MIDI track, runs it,
# saves the session and reloads it in a new process with the state intact.
# Ardour counts JUCE's bypass parameter and hides the program-change one. The
# saved state is the preset bank; parameter edits stay in the edit buffer.
add_test(NAME ardour_host_check
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/host/ardour/ardour-check.sh"
            "${tarsivo_vst3_file}" "${tarsivo_vst2_file}" 444 184 128 program)
set_tests_properties(ardour_host_check PROPERTIES RUN_SERIAL TRUE TIMEOUT 900)

# The real editor window, opened from the VST3 module under Xvfb with a window
# manager and written as PNGs into the build folder's screenshots/.
add_subdirectory("${CMAKE_SOURCE_DIR}/tests/editor/screenshot" "${CMAKE_BINARY_DIR}/tests/editor/screenshot")
add_test(NAME editor_window_screenshots
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/editor/editor_screenshots.sh" "${CMAKE_BINARY_DIR}")
set_tests_properties(editor_window_screenshots PROPERTIES
    ENVIRONMENT "EDITOR_SHOT_TOOL=$<TARGET_FILE:editor_window_shot>"
    RUN_SERIAL TRUE TIMEOUT 300)

# The editor as a user meets it in a host: a real window, clicks and typing
# through xdotool, the screen read back by pixels. Each script runs in a
# process of its own, which must end with 0 after the host has closed the
# editor and deleted the instance. Format-bound behaviour (closing the editor
# with an overlay or a menu open, keyboard focus inside the host's window,
# two instances in one host) runs in both formats, JUCE's own file browser
# included (no zenity or kdialog here); stacking of the editor's own panels in
# one. What depends on where the window manager leaves the X focus runs under
# icewm as well, which leaves it where a client put it (openbox moves it back
# to a window).
add_subdirectory("${CMAKE_SOURCE_DIR}/tests/editor/window" "${CMAKE_BINARY_DIR}/tests/editor/window")
set(session_scripts "${CMAKE_SOURCE_DIR}/tests/editor/window/scripts")
set(session_both_formats close_with_about transfer_offline close_with_message close_with_file_dialog
    library_save save_typed_name typing menus_first_click
    close_with_top_bar_menu close_with_bank_page_menu close_with_library_menu close_with_preset_page_menu
    close_with_parameter_menu close_with_midi_menu close_with_draw_mode_menu close_with_write_dialog
    save_host_focus save_typed_twenty two_instances_save library_hidden other_editor_focus focus_root_typed)
set(session_one_format dialog_over_bank_page dialog_after_sequencer)
set(session_icewm_too focus_root_typed)

foreach(script IN LISTS session_both_formats session_one_format)
    set(formats VST3 VST)
    if(script IN_LIST session_one_format)
        set(formats VST3)
    endif()
    set(window_managers openbox)
    if(script IN_LIST session_icewm_too)
        list(APPEND window_managers icewm)
    endif()

    foreach(format IN LISTS formats)
        if(format STREQUAL "VST3")
            set(file "${tarsivo_vst3_file}")
        else()
            set(file "${tarsivo_vst2_file}")
        endif()

        foreach(wm IN LISTS window_managers)
            string(TOLOWER "${format}" lower)
            set(name "editor_session_${lower}_${script}")
            if(NOT wm STREQUAL "openbox")
                string(APPEND name "_${wm}")
            endif()
            add_test(NAME ${name}
                COMMAND bash "${CMAKE_SOURCE_DIR}/tests/editor/window/editor_session.sh"
                        "$<TARGET_FILE:editor_session>" ${format} "${file}"
                        "${session_scripts}/${script}.txt" "${CMAKE_BINARY_DIR}/editor-sessions/${name}")
            # Twenty saves take longer than one session's usual steps.
            set(timeout 120)
            if(script STREQUAL "save_typed_twenty")
                set(timeout 400)
            endif()
            set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE TIMEOUT ${timeout} ENVIRONMENT "TARSIVO_WM=${wm}")
        endforeach()
    endforeach()
endforeach()
