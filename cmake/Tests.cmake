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
gtest_discover_tests(tarsivo_tests
    DISCOVERY_TIMEOUT 120
    TEST_FILTER "-${tarsivo_on_screen_filter}"
    PROPERTIES ENVIRONMENT "TARSIVO_TEST_RUN=1")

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
    add_test(NAME "without_realtime:${tarsivo_sender_scheduling_test}"
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/support/without_realtime.sh"
                "$<TARGET_FILE:tarsivo_tests>" "--gtest_filter=${tarsivo_sender_scheduling_test}")
    set_tests_properties("without_realtime:${tarsivo_sender_scheduling_test}" PROPERTIES
        ENVIRONMENT "TARSIVO_TEST_RUN=1;TARSIVO_EXPECT_NO_REALTIME=1"
        FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests;\\[  SKIPPED \\]")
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

include(HostChecks)
