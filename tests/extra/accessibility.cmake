# The focus shown on the list and the log at scale factors 1.5 and 2 (the
# offscreen test runs at 1 in tests/CMakeLists.txt).
foreach(factor 1.5 2)
  string(REPLACE "." "_" suffix ${factor})
  add_test(NAME ui_test_accessibility_focus_x${suffix} COMMAND ui_test_accessibility focusShowsOnTheListAndTheLog)
  get_test_property(ui_test_accessibility ENVIRONMENT env)
  set_tests_properties(ui_test_accessibility_focus_x${suffix} PROPERTIES
    ENVIRONMENT "${env};QT_SCALE_FACTOR=${factor}" TIMEOUT 600)
endforeach()
# The window through AT-SPI, as a screen reader reads it, and driven by the
# keyboard alone: the real program under Xvfb with a private D-Bus session.
add_test(NAME ui_test_atspi COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/atspi_window.sh $<TARGET_FILE:kelmora>)
set_tests_properties(ui_test_atspi PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
