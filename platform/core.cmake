add_library(platform_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Allocation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemMessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RasterTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RasterDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PixelTargets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RasterKernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RasterKernelsAvx512Vbmi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RasterPixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RasterTransfer.cpp
)
target_include_directories(platform_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(platform_core PUBLIC Qt6::Widgets hwy::hwy)
# AVX-512 with VBMI's byte permutes is one of the kernels' targets.
target_compile_definitions(platform_core PUBLIC HWY_WANT_AVX3_DL)
