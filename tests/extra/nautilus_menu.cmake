# The Nautilus extension's menu entry, with stand-ins for Nautilus's Python
# bindings.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME nautilus_menu
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/nautilus_menu.py
  ${PROJECT_SOURCE_DIR}/data/filemanager/nautilus-kelmora.py)
