# tests of the image library
plauderwolke_gtest(test_bildkern2
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_dib.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_open.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_halftone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_filter.cpp
  LIBS bildkern2 Qt6::Gui PkgConfig::LIBJPEG)
