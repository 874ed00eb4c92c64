plauderwolke_gtest(test_picture_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_picture_writer.cpp LIBS picturewriter)
