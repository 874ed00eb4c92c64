# tests of the scaled drawing
plauderwolke_gtest(test_bildkern
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern_draw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern_clip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_bildkern_fallback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_column_map.cpp
  LIBS bildkern)
