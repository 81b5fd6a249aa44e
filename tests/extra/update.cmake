# The update check against a small HTTP server of the test's own on 127.0.0.1.
kelmora_add_test(core_test_update ${CMAKE_CURRENT_SOURCE_DIR}/update/test_update.cpp kelmora_update Qt6::Network)
target_include_directories(core_test_update PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/update)
