# tests of the raster layer
plauderwolke_gtest(test_raster
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_raster_device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_raster_transfer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_frame_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_pixel_kernels.cpp
  LIBS platform_core Qt6::Gui)
