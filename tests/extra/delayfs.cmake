# A FUSE file system that delays every request as a share does, for the share
# benchmarks and tests (root with /dev/fuse; its test is skipped without).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(FUSE3 REQUIRED IMPORTED_TARGET fuse3)
add_executable(kelmora_delayfs ${PROJECT_SOURCE_DIR}/tests/delayfs/kelmora_delayfs.cpp)
target_link_libraries(kelmora_delayfs PRIVATE PkgConfig::FUSE3 Threads::Threads)

kelmora_add_test(extra_test_delayfs extra/test_delayfs.cpp)
add_dependencies(extra_test_delayfs kelmora_delayfs)
target_compile_definitions(extra_test_delayfs PRIVATE KELMORA_DELAYFS="$<TARGET_FILE:kelmora_delayfs>")
set_tests_properties(extra_test_delayfs PROPERTIES SKIP_RETURN_CODE 77)

# Loads and batches on the delaying mount agree with those on its source.
kelmora_add_test(extra_test_share extra/test_share.cpp kelmora_core)
add_dependencies(extra_test_share kelmora_delayfs)
target_compile_definitions(extra_test_share PRIVATE KELMORA_DELAYFS="$<TARGET_FILE:kelmora_delayfs>")
set_tests_properties(extra_test_share PROPERTIES SKIP_RETURN_CODE 77)

# The window keeps answering while a rename on the mount waits.
kelmora_add_test(ui_test_share_window extra/ui_share_window.cpp kelmora_ui)
add_dependencies(ui_test_share_window kelmora_delayfs)
target_compile_definitions(ui_test_share_window PRIVATE KELMORA_DELAYFS="$<TARGET_FILE:kelmora_delayfs>")
set_tests_properties(ui_test_share_window PROPERTIES SKIP_RETURN_CODE 77)
