# GoogleTest suite (one file per area under tests/) and Google Benchmark
# benchmarks (built, never run by ctest).
enable_testing()
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
include(GoogleTest)

file(GLOB_RECURSE tarsivo_test_sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/tests/*_test.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
add_executable(tarsivo_tests ${tarsivo_test_sources})
target_include_directories(tarsivo_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_compile_definitions(tarsivo_tests PRIVATE
    TARSIVO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARSIVO_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources"
    TARSIVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(tarsivo_tests PRIVATE Tarsivo GTest::gtest GTest::gmock)
# The tests that need a real window or menu would only skip headless, so they
# are not among the entries found below: each runs in an entry of its own on a
# virtual screen with a window manager, where a missing screen fails the test
# and a skipped or vanished (renamed) test fails the entry.
set(tarsivo_on_screen_tests
    LibraryWindowOnScreen.OpensSwitchesTabsAndCloses
    LibraryWindowOnScreen.KeepsOneWindowAboveTheEditorAndBelowNewerWindows
    MenuHelper.ShownMenuUsesThePopupLookAndDeliversTheResultLater
    MenuHelper.NoResultReachesAnOwnerDeletedWhileTheMenuWasOpen
    MenuHelper.MenusOpenInsideTheWindowOfTheirControl
    MenuHelper.ClosingTheMenusOfAWindowTakesThemOutAndAnswersNothing
    MenuHelper.ThePressThatClosesAButtonsMenuDoesNotOpenItAgain
    MenusOnScreen.AMenuOpenWhenTheHostClosesTheEditorIsNotDeletedWithTheHostsWrapper
    FileDialogOnScreen.TheNameBoxTakesTheFocusWithItsTextSelected
    ClicksOnScreen.EveryClickReachesItsPanelOrMenu
    XEventDrainOnScreen.AClickAlreadyReadFromTheDisplayIsHandled
    EmbedderFocusOnScreen.TypingReachesTheTextBoxOfTheEditorEmbeddedInAJuceHost
    FileDialogOnScreen.ReturnSavesOnlyWhereTheLettersOfTheNameGo)
list(JOIN tarsivo_on_screen_tests ":" tarsivo_on_screen_filter)

# No entry touches the user's home: each runs with the suite's own (HOME), which
# the first entry makes and the last removes, and those two entries fail the
# run if the user's settings folder changed meanwhile. The unit tests go
# further (tests/support/test_main.cpp): none of them reads or writes any
# settings folder but a temporary one.
set(tarsivo_test_home "${CMAKE_BINARY_DIR}/test-home")
set(tarsivo_user_settings_record "${CMAKE_BINARY_DIR}/user-settings-before.txt")
foreach(step IN ITEMS before after)
    add_test(NAME "user_settings_${step}"
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/support/user_settings.sh" ${step}
                "${tarsivo_user_settings_record}" "${tarsivo_test_home}")
endforeach()
set_tests_properties(user_settings_before PROPERTIES FIXTURES_SETUP user_settings)
set_tests_properties(user_settings_after PROPERTIES FIXTURES_CLEANUP user_settings)

# Gives every entry registered so far in the calling folder the suite's home,
# unless it has one of its own; each folder that registers entries calls it
# once they are all there.
function(tarsivo_keep_tests_out_of_home)
    get_property(tests DIRECTORY PROPERTY TESTS)
    list(REMOVE_ITEM tests user_settings_before user_settings_after)
    foreach(test IN LISTS tests)
        # An entry with a home of its own (its settings must not meet the
        # others') keeps it; it is still inside the build folder.
        get_property(environment TEST ${test} PROPERTY ENVIRONMENT)
        if(NOT environment MATCHES "(^|;)HOME=")
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "HOME=${tarsivo_test_home}")
        endif()
        set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED user_settings)
    endforeach()
endfunction()

gtest_discover_tests(tarsivo_tests
    DISCOVERY_TIMEOUT 120
    TEST_FILTER "-${tarsivo_on_screen_filter}"
    PROPERTIES ENVIRONMENT "TARSIVO_TEST_RUN=1"
               ENVIRONMENT_MODIFICATION "HOME=set:${tarsivo_test_home}"
               FIXTURES_REQUIRED user_settings)

foreach(name IN LISTS tarsivo_on_screen_tests)
    add_test(NAME "on_screen:${name}"
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/support/on_screen.sh"
                "$<TARGET_FILE:tarsivo_tests>" "--gtest_filter=${name}")
    set_tests_properties("on_screen:${name}" PROPERTIES
        ENVIRONMENT "TARSIVO_REQUIRE_DISPLAY=1"
        FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests;\\[  SKIPPED \\]"
        RESOURCE_LOCK virtual_screen
        TIMEOUT 300)
endforeach()

# The MIDI output's sender where the system refuses real-time scheduling: the
# suite's test of its scheduling, run again without that permission.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(tarsivo_sender_scheduling_test
        MidiSender.RunsRealTimeWhereTheSystemAllowsElseAtTheTopOfTheOrdinaryRange)
    # A nice limit with room to raise (nice -10 at best), where this system
    # lets the entry have one; where none is left the test says so and the
    # entry shows as skipped, not passed.
    add_test(NAME "without_realtime:${tarsivo_sender_scheduling_test}"
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/support/without_realtime.sh" --nice-limit 30
                "$<TARGET_FILE:tarsivo_tests>" "--gtest_filter=${tarsivo_sender_scheduling_test}")
    set_tests_properties("without_realtime:${tarsivo_sender_scheduling_test}" PROPERTIES
        ENVIRONMENT "TARSIVO_TEST_RUN=1;TARSIVO_EXPECT_NO_REALTIME=1"
        FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests;\\[  SKIPPED \\]"
        SKIP_REGULAR_EXPRESSION "the sender's fallback is not checked here")
endif()

file(GLOB_RECURSE tarsivo_bench_sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/tests/bench/*_bench.cpp")
if(tarsivo_bench_sources)
    add_executable(tarsivo_bench ${tarsivo_bench_sources} "${CMAKE_SOURCE_DIR}/tests/bench/bench_main.cpp")
    target_include_directories(tarsivo_bench PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries(tarsivo_bench PRIVATE Tarsivo benchmark::benchmark)
endif()

# The MIDI output's sender timed on the machine as it is (tools/sender-timing.sh
# runs it beside busy loops); built, never run by ctest.
add_executable(sender_timing "${CMAKE_SOURCE_DIR}/tests/bench/sender_timing.cpp")
target_include_directories(sender_timing PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(sender_timing PRIVATE Tarsivo)

# The latency the audio's time line adds, with a host calling on a fake clock
# (the same figures on any machine); built, never run by ctest.
add_executable(timeline_latency "${CMAKE_SOURCE_DIR}/tests/bench/timeline_latency.cpp")
target_include_directories(timeline_latency PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(timeline_latency PRIVATE Tarsivo)

include(HostChecks)
tarsivo_keep_tests_out_of_home()
