# Proof that the deliverables work in a host: the built VST3 module and VST2
# library are loaded through JUCE's own plug-in hosting, each in its own
# process, and the VST2 entry point is driven directly under AddressSanitizer.
add_subdirectory("${CMAKE_SOURCE_DIR}/tests/host" "${CMAKE_BINARY_DIR}/tests/host")

set(tarsivo_vst3_file "$<GENEX_EVAL:$<TARGET_PROPERTY:Tarsivo_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(tarsivo_vst2_file "$<GENEX_EVAL:$<TARGET_PROPERTY:Tarsivo_VST,JUCE_PLUGIN_ARTEFACT_FILE>>")

# The plug-in keeps files in the user's settings folder: give every host
# process a home of its own so no test touches the user's files.
set(tarsivo_host_home "${CMAKE_BINARY_DIR}/host-home")

# JUCE's VST3 wrapper adds a program parameter and a bypass parameter to our 443.
add_test(NAME host_check_vst3
    COMMAND plugin_host_check --format VST3 --file "${tarsivo_vst3_file}"
            --expect-name "Mopho VST" --expect-params 445 --expect-programs 128)
add_test(NAME host_check_vst2
    COMMAND plugin_host_check --format VST --file "${tarsivo_vst2_file}"
            --expect-name "Mopho VST" --expect-params 184 --expect-programs 128)
set_tests_properties(host_check_vst3 host_check_vst2 PROPERTIES
    ENVIRONMENT "HOME=${tarsivo_host_home}"
    RUN_SERIAL TRUE)

# The VST2 library again, built with AddressSanitizer, so that a struct of our
# interface header that JUCE fills past its end is caught.
option(TARSIVO_ASAN_HOST_CHECK "Build an ASan copy of the VST2 library for the entry-point check" ON)
if(TARSIVO_ASAN_HOST_CHECK AND NOT TARSIVO_ASAN AND NOT MINGW)
    include(AsanPlugin)
endif()

# A real host: Ardour, headless, loads each format on a MIDI track, runs it,
# saves the session and reloads it in a new process with the state intact.
# Ardour counts JUCE's bypass parameter and hides the program-change one. The
# saved state is the preset bank; parameter edits stay in the edit buffer.
find_program(ARDOUR_LUA ardour7-lua)
if(ARDOUR_LUA)
    add_test(NAME ardour_host_check
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/host/ardour/ardour-check.sh"
                "${tarsivo_vst3_file}" "${tarsivo_vst2_file}" 444 184 128 program)
    set_tests_properties(ardour_host_check PROPERTIES RUN_SERIAL TRUE TIMEOUT 900)
endif()

# The real editor window, opened from the VST3 module under Xvfb with a window
# manager and written as PNGs into the build folder's screenshots/.
find_program(XVFB_RUN xvfb-run)
find_program(OPENBOX openbox)
if(XVFB_RUN AND OPENBOX)
    add_subdirectory("${CMAKE_SOURCE_DIR}/tests/editor/screenshot" "${CMAKE_BINARY_DIR}/tests/editor/screenshot")
    add_test(NAME editor_window_screenshots
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/editor/editor_screenshots.sh" "${CMAKE_BINARY_DIR}")
    set_tests_properties(editor_window_screenshots PROPERTIES
        ENVIRONMENT "EDITOR_SHOT_TOOL=$<TARGET_FILE:editor_window_shot>"
        RUN_SERIAL TRUE TIMEOUT 300)
endif()

# The editor as a user meets it in a host: a real window, clicks and typing
# through xdotool, the screen read back by pixels. Each script runs in a
# process of its own, which must end with 0 after the host has closed the
# editor and deleted the instance. Format-bound behaviour (closing the editor
# with an overlay or a menu open, keyboard focus inside the host's window) runs
# in both formats, JUCE's own file browser included (no zenity or kdialog
# here); stacking of the editor's own panels in one.
find_program(XDOTOOL xdotool)
find_program(XPROP xprop)
if(XVFB_RUN AND OPENBOX AND XDOTOOL AND XPROP)
    add_subdirectory("${CMAKE_SOURCE_DIR}/tests/editor/window" "${CMAKE_BINARY_DIR}/tests/editor/window")
    set(session_scripts "${CMAKE_SOURCE_DIR}/tests/editor/window/scripts")
    set(session_both_formats close_with_about transfer_offline close_with_message close_with_file_dialog
        library_save save_typed_name typing menus_first_click
        close_with_top_bar_menu close_with_bank_page_menu close_with_library_menu close_with_preset_page_menu
        close_with_parameter_menu close_with_midi_menu close_with_draw_mode_menu close_with_write_dialog
        save_host_focus save_typed_twenty)
    set(session_one_format dialog_over_bank_page dialog_after_sequencer)

    foreach(script IN LISTS session_both_formats session_one_format)
        set(formats VST3 VST)
        if(script IN_LIST session_one_format)
            set(formats VST3)
        endif()

        foreach(format IN LISTS formats)
            if(format STREQUAL "VST3")
                set(file "${tarsivo_vst3_file}")
            else()
                set(file "${tarsivo_vst2_file}")
            endif()

            string(TOLOWER "${format}" lower)
            set(name "editor_session_${lower}_${script}")
            add_test(NAME ${name}
                COMMAND bash "${CMAKE_SOURCE_DIR}/tests/editor/window/editor_session.sh"
                        "$<TARGET_FILE:editor_session>" ${format} "${file}"
                        "${session_scripts}/${script}.txt" "${CMAKE_BINARY_DIR}/editor-sessions/${name}")
            # Twenty saves take longer than one session's usual steps.
            set(timeout 120)
            if(script STREQUAL "save_typed_twenty")
                set(timeout 400)
            endif()
            set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE TIMEOUT ${timeout})
        endforeach()
    endforeach()
endif()
