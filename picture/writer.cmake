add_library(picturewriter STATIC ${CMAKE_CURRENT_LIST_DIR}/PictureWriter.cpp)
target_include_directories(picturewriter PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(picturewriter PUBLIC Qt6::Gui)
