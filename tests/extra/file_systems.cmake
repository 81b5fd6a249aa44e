# The forecast and the no-loss guarantee on file-system images mounted
# through their real drivers (root, /dev/fuse and loop devices; skipped
# without them). The images and mounts live below one folder of the build
# tree; a cleanup fixture undoes whatever a test that died left mounted there.
kelmora_add_test(extra_test_file_systems extra/test_file_systems.cpp kelmora_core)
set(KELMORA_FS_TEST_DIR ${CMAKE_CURRENT_BINARY_DIR}/file-systems)
set_property(TEST extra_test_file_systems APPEND PROPERTY ENVIRONMENT "KELMORA_FS_TEST_DIR=${KELMORA_FS_TEST_DIR}")
add_test(NAME extra_file_systems_cleanup
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/extra/file_systems_cleanup.sh ${KELMORA_FS_TEST_DIR})
set_tests_properties(extra_file_systems_cleanup PROPERTIES FIXTURES_CLEANUP file_system_images)
set_tests_properties(extra_test_file_systems PROPERTIES FIXTURES_REQUIRED file_system_images)
