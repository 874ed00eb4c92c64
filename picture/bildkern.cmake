# bildkern: measuring pictures and drawing them scaled into a device context.
add_library(bildkern STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Bildkern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TColumnMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TColumnMapAvx512Vbmi.cpp
)
target_include_directories(bildkern PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bildkern PUBLIC bildkern2 platform_core)
