# The character routines against the script library run in a real
# JavaScript engine (Qt's QJSEngine). The engine is needed by this test only.
find_package(Qt6 REQUIRED COMPONENTS Qml)
kelmora_add_test(js_test_script_library ${CMAKE_CURRENT_LIST_DIR}/../js/test_script_library.cpp
  kelmora_core Qt6::Qml)
