# Screenshots of the window and the standard dialogs (tools/grabs.sh runs it
# at several scale factors). A program, not a test.
add_executable(window_grabs ${CMAKE_CURRENT_LIST_DIR}/window_grabs.cpp)
target_link_libraries(window_grabs PRIVATE kelmora_testsupport kelmora_ui)
