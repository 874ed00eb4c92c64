# tests of the platform widgets
plauderwolke_qtest(test_spin_edit SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_spin_edit.cpp LIBS platform_widgets)
plauderwolke_qtest(test_widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_widgets.cpp LIBS platform_widgets)
