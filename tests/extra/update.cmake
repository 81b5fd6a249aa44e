# The update check against a small HTTP server of the test's own on 127.0.0.1.
kelmora_add_test(core_test_update ${CMAKE_CURRENT_SOURCE_DIR}/update/test_update.cpp kelmora_update Qt6::Network)
target_include_directories(core_test_update PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/update)
# The hanging name lookup's stand-in (slow_lookup.cmake), preloaded into a child run.
add_dependencies(core_test_update slow_lookup)
target_compile_definitions(core_test_update PRIVATE KELMORA_SLOW_LOOKUP_LIBRARY="$<TARGET_FILE:slow_lookup>")
