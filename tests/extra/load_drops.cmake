# Drops delivered the way the platform delivers them, through the window
# system interface (a private Qt header), so that the window's own choice of
# drop target is part of the test.
kelmora_add_test(ui_test_load_drops ${CMAKE_CURRENT_LIST_DIR}/ui_load_drops.cpp kelmora_ui Qt6::GuiPrivate)
