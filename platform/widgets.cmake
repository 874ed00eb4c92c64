add_library(platform_widgets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TRxSpinEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TBitBtnXP.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TShape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFileDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TLocalFileColumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFontDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowPlacement.cpp
)
target_include_directories(platform_widgets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(platform_widgets PUBLIC platform_core Qt6::Widgets)

# Asking an X11 window manager for a window's frame before it is shown.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PLAUDERWOLKE_XCB QUIET IMPORTED_TARGET xcb)
endif()
if(PLAUDERWOLKE_XCB_FOUND)
  target_link_libraries(platform_widgets PRIVATE PkgConfig::PLAUDERWOLKE_XCB)
  target_compile_definitions(platform_widgets PRIVATE PLAUDERWOLKE_HAVE_XCB)
endif()
