find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
pkg_check_modules(LIBSPNG REQUIRED IMPORTED_TARGET GLOBAL spng)
pkg_check_modules(LIBWEBP REQUIRED IMPORTED_TARGET GLOBAL libwebp)

add_library(bildkern2 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Dib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Jpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2PngRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2WebpRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Gif.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Bmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Icns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Halftone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2File.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Sniff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern2Tga.cpp
)
target_include_directories(bildkern2 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bildkern2 PUBLIC platform_core Qt6::Gui PRIVATE PkgConfig::LIBJPEG PkgConfig::LIBSPNG PkgConfig::LIBWEBP)
