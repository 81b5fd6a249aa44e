# The program's command line: the program itself run as a child process
# (help, version, errors, no display), and the window's load of the paths it
# names.
kelmora_add_test(ui_test_command_line ${CMAKE_CURRENT_LIST_DIR}/ui_command_line.cpp kelmora_ui)
target_compile_definitions(ui_test_command_line PRIVATE KELMORA_PROGRAM="$<TARGET_FILE:kelmora>"
  KELMORA_VERSION_TEXT="${PROJECT_VERSION}")
add_dependencies(ui_test_command_line kelmora)
