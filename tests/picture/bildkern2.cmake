# tests of the image library
plauderwolke_gtest(test_bildkern2
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_dib.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_open.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_halftone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_filter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_jpeg_end.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_unwritten.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_tga.cpp
  LIBS bildkern2 Qt6::Gui PkgConfig::LIBJPEG)
# PNG and WebP through their own libraries; the test writes its PNGs with
# libpng, so that what it compares against never came from libspng.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB_PC REQUIRED IMPORTED_TARGET zlib)
plauderwolke_gtest(test_bildkern2_codecs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_bildkern2_codecs.cpp
  LIBS bildkern2 Qt6::Gui PkgConfig::LIBJPEG PkgConfig::LIBWEBP PkgConfig::LIBPNG PkgConfig::ZLIB_PC)
