# The program's fonts against the fixed layout, and Qt's dialogs in Chinese,
# at scale factors 1, 1.5 and 2.
kelmora_add_test(ui_test_fonts ${CMAKE_CURRENT_LIST_DIR}/ui_fonts.cpp kelmora_ui)
foreach(factor 1.5 2)
  string(REPLACE "." "_" suffix ${factor})
  add_test(NAME ui_test_fonts_x${suffix} COMMAND ui_test_fonts)
  get_test_property(ui_test_fonts ENVIRONMENT env)
  set_tests_properties(ui_test_fonts_x${suffix} PROPERTIES
    ENVIRONMENT "${env};QT_SCALE_FACTOR=${factor}" TIMEOUT 600)
endforeach()
