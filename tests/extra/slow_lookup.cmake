# A resolver stand-in whose lookups hang, preloaded into the program that the
# update window test starts: the program must end without waiting for it.
add_library(slow_lookup MODULE ${CMAKE_CURRENT_SOURCE_DIR}/extra/slow_lookup.cpp)
target_link_libraries(slow_lookup PRIVATE ${CMAKE_DL_LIBS})
# No sanitizer runtime in a library that is preloaded before the program's own.
target_compile_options(slow_lookup PRIVATE -fno-sanitize=all)
target_link_options(slow_lookup PRIVATE -fno-sanitize=all)
add_dependencies(ui_test_update_window slow_lookup)
target_compile_definitions(ui_test_update_window PRIVATE
  KELMORA_SLOW_LOOKUP_LIBRARY="$<TARGET_FILE:slow_lookup>")
# The window test's page server is a Qt Network one; the program itself has no use for it.
target_link_libraries(ui_test_update_window PRIVATE Qt6::Network)
