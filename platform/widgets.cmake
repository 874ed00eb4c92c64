add_library(platform_widgets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TRxSpinEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TBitBtnXP.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TShape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFileDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TLocalFileColumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFontDialog.cpp
)
target_include_directories(platform_widgets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(platform_widgets PUBLIC platform_core Qt6::Widgets)
