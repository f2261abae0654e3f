# Windows programs that check the plug-in's own code where Windows behaves
# unlike Linux; tools/windows/wine-checks.sh runs them under Wine.

# The library window and the system's file dialog: which one is on top.
add_executable(dialog_stacking_check
    "${CMAKE_SOURCE_DIR}/tests/librarian/dialog_stacking_win/dialog_stacking_check.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/MessagePump.cpp")
target_include_directories(dialog_stacking_check PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(dialog_stacking_check PRIVATE Tarsivo)
