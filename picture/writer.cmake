add_library(picturewriter STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PictureWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureWriterPng.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureWriterWebp.cpp
)
target_include_directories(picturewriter PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(picturewriter PUBLIC Qt6::Gui PRIVATE PkgConfig::LIBSPNG PkgConfig::LIBWEBP)
