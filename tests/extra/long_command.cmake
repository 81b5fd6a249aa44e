# A long command's progress, input and closing, with input delivered through
# the window system interface (a private Qt header).
kelmora_add_test(ui_test_long_command ${CMAKE_CURRENT_LIST_DIR}/ui_long_command.cpp kelmora_ui Qt6::GuiPrivate)
